// "include" splices files of the skin container in place and "extern" splices recorded trees;
// neither loops, and each refusal is reported once.

#include "tests/skin/SkinFixture.h"

namespace skintest {
namespace {

// Finds out which pieces of skin text were really parsed. Each piece carries a define, and after
// parsing the test looks in the configuration to see which defines arrived. Includes take their
// text from a container, which UseContainer must set before Parse, while extern takes trees
// recorded from the same skin. Counted diagnostics show that a refusal is reported once, and an
// empty element stack shows that nothing was left open.
class IncludeExtern : public SkinTest { };

// Yields a complete element, so it can stand inside a skin or be a container file by itself.
std::string Define(const std::string& name)
{
    return "<configuration><section name=\"inc\"><define name=\"" + name
        + "\" value=\"1\"/></section></configuration>";
}

bool Defined(const char16_t* name)
{
    // Only presence matters; the value is not compared.
    return GetConfigFile()->Lookup(u"inc", name) != nullptr;
}

TEST_F(IncludeExtern, IncludesReadFilesOfTheContainerWithoutLooping)
{
    // In the looping files the include comes before the define, so a define that arrives proves
    // that parsing went on after the refusal. "ring3" asks for "RING1" in capitals, so the loop
    // check must ignore case.
    std::vector<skinfixture::SkinFile> files = {
        {"second", Define("second"), nullptr},
        {"self", "<a include=\"self\"/>" + Define("self"), nullptr},
        {"ring1", "<a include=\"ring2\"/>" + Define("ring1"), nullptr},
        {"ring2", "<a include=\"ring3\"/>" + Define("ring2"), nullptr},
        {"ring3", "<a include=\"RING1\"/>" + Define("ring3"), nullptr},
        {"big", Define("big") + "<!--" + std::string(2048000, 'x') + "-->", nullptr},
        {"open", "<configuration><section name=\"inc\"><define name=\"open\" value=\"1\"/>",
            nullptr},
        {"skipping", "<q os=\"Mac\"><r/>", nullptr},
    };
    // chain1 includes chain2 ... includes chain9: nine deep.
    std::vector<std::string> names;
    // The names are complete before a c_str() is taken, since growing the vector moves its strings
    // and could leave an earlier pointer dangling.
    for (int level = 1; level <= 9; ++level)
        names.push_back("chain" + std::to_string(level));
    for (size_t level = 0; level < names.size(); ++level) {
        const std::string next
            = level + 1 < names.size() ? "<a include=\"" + names[level + 1] + "\"/>" : "";
        files.push_back({names[level].c_str(), next + Define(names[level]), nullptr});
    }
    UseContainer(files);

    // A file that cannot be read is no parse failure: the result stays 0 and only a diagnostic
    // tells of it.
    EXPECT_EQ(Parse("<skin><x include=\"second\"/><y include=\"missing\"/></skin>"), 0);
    EXPECT_TRUE(Defined(u"second"));
    EXPECT_EQ(CountDiagnostics("include \"missing\": cannot be read"), 1u);

    EXPECT_EQ(Parse("<skin><x include=\"self\"/></skin>"), 0);
    EXPECT_TRUE(Defined(u"self"));
    EXPECT_EQ(CountDiagnostics("include \"self\""), 1u);

    EXPECT_EQ(Parse("<skin><x include=\"ring1\"/></skin>"), 0);
    EXPECT_TRUE(Defined(u"ring1") && Defined(u"ring2") && Defined(u"ring3"));
    EXPECT_EQ(CountDiagnostics("include \"RING1\""), 1u);

    EXPECT_EQ(Parse("<skin><x include=\"chain1\"/></skin>"), 0);
    // "chain1" is the first level, so "chain8" is the eighth and last allowed, and "chain9" is
    // refused.
    EXPECT_TRUE(Defined(u"chain8"));
    EXPECT_FALSE(Defined(u"chain9"));
    EXPECT_EQ(CountDiagnostics("include \"chain9\""), 1u);
    EXPECT_EQ(CountDiagnostics("nested more than 8"), 1u);

    // What an included file leaves open is closed at its end; the including text goes on.
    EXPECT_EQ(
        Parse("<skin><x include=\"open\"/><y include=\"skipping\"/>" + Define("next") + "</skin>"),
        0);
    EXPECT_TRUE(Defined(u"open"));
    // Stands after both includes in the outer text, so neither the open elements of the first file
    // nor those of the second may swallow it.
    EXPECT_TRUE(Defined(u"next"));
    EXPECT_EQ(CountDiagnostics("file \"open\": ends with element \"section\" still open"), 1u);
    EXPECT_EQ(CountDiagnostics("file \"skipping\""), 1u);

    EXPECT_EQ(Parse("<skin><x include=\"big\"/></skin>"), 0);
    // The define stands at the very start of the oversized file, so its absence shows that the
    // file was refused whole and not cut short.
    EXPECT_FALSE(Defined(u"big"));
    EXPECT_EQ(CountDiagnostics("include \"big\""), 1u);
    EXPECT_TRUE(m_builder->ElementStack().empty());
}

TEST_F(IncludeExtern, IncludeWithoutAContainerParsesNothing)
{
    // No UseContainer here, so the include has nowhere to read from; the text after it must still
    // be parsed.
    EXPECT_EQ(Parse("<skin><x include=\"second\"/>" + Define("after") + "</skin>"), 0);
    EXPECT_TRUE(Defined(u"after"));
    EXPECT_EQ(CountDiagnostics("include \"second\""), 1u);
}

TEST_F(IncludeExtern, ExternSplicesARecordedTreeAndSkipsLoops)
{
    RecordingFrame* frame = BuildF("<skin><components>"
                                   "<bits name=\"Bits\">"
        + Define("fromBits")
        + "</bits>"
          "<loop name=\"Self\"><x extern=\"Self\"/>"
        + Define("self")
        + "</loop>"
          "<ring name=\"A\"><x extern=\"B\"/>"
        + Define("a")
        + "</ring>"
          "<ring name=\"B\"><x extern=\"A\"/>"
        + Define("b")
        + "</ring>"
          "<frame name=\"F\">"
          "<here extern=\"Bits\">"
        + Define("skippedContent")
        + "</here>"
          "<gone extern=\"NotRecorded\">"
        + Define("skippedToo")
        + "</gone>"
          "<s1 extern=\"Self\"/><s2 extern=\"A\"/>"
        + Define("afterwards") + "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Defined(u"fromBits"));
    // An element with extern has its own content dropped, both when the tree is found, as for
    // "Bits", and when the name is unknown, as for "NotRecorded".
    EXPECT_FALSE(Defined(u"skippedContent"));
    EXPECT_FALSE(Defined(u"skippedToo"));
    EXPECT_TRUE(Defined(u"self"));
    // Splicing "A" splices "B" first, and the way back from "B" to "A" is refused with one
    // diagnostic. Then the define of "B" and that of "A" are still read.
    EXPECT_TRUE(Defined(u"a"));
    EXPECT_TRUE(Defined(u"b"));
    EXPECT_TRUE(Defined(u"afterwards"));
    EXPECT_EQ(CountDiagnostics("extern \"Self\""), 1u);
    EXPECT_EQ(CountDiagnostics("extern \"A\""), 1u);
    EXPECT_TRUE(m_builder->ElementStack().empty());
}

} // namespace
} // namespace skintest
