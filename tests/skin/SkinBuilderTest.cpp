// The skin builder's dispatch: the element tables, "os" skips, elements without handlers, element
// listeners, long names, recording of "components", frames built on request, "reference", the
// frame attributes, the screen factor, the loaded flag and texts that fail.

#include "framework/base/CKvXMLNode.h"
#include "platform/gdi/SurfaceDc.h"
#include "skin/loader/SkinElementTables.h"
#include "tests/skin/SkinFixture.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/windows/CKvPanel.h"

namespace skintest {
namespace {

// Feeds small skin texts to the builder and checks what its handlers stored, built or reported.
// Elements are looked up in a start and an end table, and an element listener sees an element
// first and may take it from its handler. Content of "components" is only recorded while parsing;
// GetFrame later builds a frame from its record, running the factory and the frame's creation
// event. Tests therefore parse first and ask for frames afterwards. The configuration, the screen
// factor and the loaded flag are reached from outside the builder, and the tests read them there.
class SkinBuilder : public SkinTest { };

TEST_F(SkinBuilder, TablesHoldTheirRowsInOrder)
{
    const auto start = SkinStartTable();
    const auto end = SkinEndTable();
    // The sizes and the few fixed positions pin the layout of the tables, so adding, removing or
    // moving a row means updating these numbers too.
    ASSERT_EQ(start.size(), 67u);
    ASSERT_EQ(end.size(), 29u);
    EXPECT_EQ(start.front().name, u"skin");
    EXPECT_EQ(start[22].name, u"iconImage");
    EXPECT_EQ(start[62].name, u"action");
    EXPECT_EQ(start.back().name, u"accelerator");
    EXPECT_EQ(end.front().name, u"frame");
    EXPECT_EQ(end.back().name, u"components");
    // No element name in the start table may be longer than 15 characters.
    for (const KvSkinStartRow& row : start)
        EXPECT_LE(row.name.size(), 15u);
    // Names are unique within each table.
    for (size_t i = 0; i < start.size(); ++i)
        for (size_t j = i + 1; j < start.size(); ++j)
            EXPECT_NE(start[i].name, start[j].name);
}

// Records the starts and ends it sees; answers handled for the names it is told.
class RecordingElementListener : public CKvSkinElementListener {
public:
    // The event is noted whatever the answer. A return of 0 lets the builder's own handler run,
    // and 1 keeps the element from it.
    INT StartElement(const WCHAR* name, CKvMapStringToString*) override
    {
        events.push_back(u"+" + std::u16string(name));
        return handles;
    }
    INT EndElement(const WCHAR* name) override
    {
        events.push_back(u"-" + std::u16string(name));
        return handles;
    }
    std::vector<std::u16string> events;
    // Starts at 0, so a listener only watches unless a test sets this.
    INT handles = 0;
};

TEST_F(SkinBuilder, OsSkipsWholeSubtreesAndDispatchesAgainAfter)
{
    // Listening on "define" makes each dispatched start and end visible, including any that slip
    // out of a skipped subtree.
    RecordingElementListener defines;
    m_builder->SetElementListener(u"define", &defines);
    // Elements a, b and c share one name, so the skip must count nesting: it ends at a's closing
    // tag, not at the first closing define. The accepted "Mac|Windows" and the refused "Linux|Mac"
    // show that the test runs as Windows.
    EXPECT_EQ(Parse("<skin><configuration><section name=\"s\">"
                    "<define name=\"a\" value=\"1\" os=\"Linux|Mac\">"
                    "<define name=\"b\" value=\"2\"><define name=\"c\" value=\"3\"/></define>"
                    "</define>"
                    "<define name=\"d\" value=\"4\" os=\"Mac|Windows\"/>"
                    "<define name=\"e\" value=\"5\" os=\"All\"/>"
                    "<define name=\"f\" value=\"6\"/>"
                    "</section></configuration></skin>"),
        0);
    // The three pairs belong to d, e and f. Skipped elements reach the listener neither at their
    // start nor at their end.
    EXPECT_EQ(defines.events,
        (std::vector<std::u16string> {
            u"+define", u"-define", u"+define", u"-define", u"+define", u"-define"}));
    CKvConfigFile* config = GetConfigFile();
    EXPECT_EQ(config->Lookup(u"s", u"a"), nullptr);
    // Looks for b under "s/a", where it would be if the nested defines had been stored although a
    // was skipped.
    EXPECT_EQ(config->Lookup(u"s/a", u"b"), nullptr);
    EXPECT_STREQ(config->Lookup(u"s", u"d"), "4");
    EXPECT_STREQ(config->Lookup(u"s", u"e"), "5");
    EXPECT_STREQ(config->Lookup(u"s", u"f"), "6");
}

TEST_F(SkinBuilder, ElementListenersTakeElementsOrLetHandlersRun)
{
    RecordingElementListener taking;
    // Set before parsing, so the section is taken from its handler; the listener for "define"
    // keeps answering 0.
    taking.handles = 1;
    RecordingElementListener passing;
    m_builder->SetElementListener(u"section", &taking);
    m_builder->SetElementListener(u"define", &passing);
    // An unknown element's children are still dispatched.
    EXPECT_EQ(Parse("<skin><unknownThing><configuration><section name=\"s\">"
                    "<define name=\"x\" value=\"1\"/></section></configuration></unknownThing>"
                    "</skin>"),
        0);
    EXPECT_EQ(taking.events, (std::vector<std::u16string> {u"+section", u"-section"}));
    // Taking an element does not take its children: the define inside the section is still
    // dispatched.
    EXPECT_EQ(passing.events, (std::vector<std::u16string> {u"+define", u"-define"}));
    // The section handler did not run, so the define had no section to store under.
    EXPECT_EQ(GetConfigFile()->Lookup(u"s", u"x"), nullptr);
    EXPECT_EQ(m_listener.events, (std::vector<std::string> {"localize"}));
}

TEST_F(SkinBuilder, LongElementNamesKeepTheStackBalanced)
{
    RecordingElementListener defines;
    m_builder->SetElementListener(u"define", &defines);
    // 40 characters is well beyond the 15 allowed for table names, so this element can match no
    // row.
    const std::string longName(40, 'x');
    EXPECT_EQ(Parse("<skin><configuration><section name=\"s\"><" + longName
                  + ">"
                    "<define name=\"a\" value=\"1\"/></"
                  + longName
                  + ">"
                    "<define name=\"b\" value=\"2\"/></section></configuration></skin>"),
        0);
    // The long name has to be pushed at its start and popped at its end like any other, or the
    // stack would not come out empty.
    EXPECT_TRUE(m_builder->ElementStack().empty());
    // Element a lies inside the unknown element and b after it, yet both are stored directly under
    // "s": an element without a handler adds no level to the section path.
    EXPECT_STREQ(GetConfigFile()->Lookup(u"s", u"a"), "1");
    EXPECT_STREQ(GetConfigFile()->Lookup(u"s", u"b"), "2");
}

// Main carries an action to be fired on its creation and four border numbers, Other a single one.
// The unnamed panel and the label are records that must not build as frames.
constexpr const char* kTwoFrames = "<skin name=\"mine\"><components>"
                                   "<frame name=\"Main\" type=\"main\" resizingBorder=\"1,2,3,4\">"
                                   "<action trigger=\"onFrameCreated\" action=\"Record\">"
                                   "<actionParam name=\"tag\" value=\"created\"/></action>"
                                   "</frame>"
                                   "<frame name=\"Other\" resizingBorder=\"7\" escClose=\"true\"/>"
                                   "<panel/>"
                                   "<label name=\"NotAFrame\"/>"
                                   "</components></skin>";

TEST_F(SkinBuilder, RecordsComponentsAndBuildsFramesOnce)
{
    EXPECT_EQ(Parse(kTwoFrames), 0);
    // Parsing alone sets the skin name and the loaded flag, with no frame built yet.
    EXPECT_EQ(m_script.GetSkinName(), u"mine");
    EXPECT_TRUE(IsSkinLoaded());
    ASSERT_NE(m_builder->FindRecord(u"Main"), nullptr);
    ASSERT_NE(m_builder->FindRecord(u"Other"), nullptr);
    ASSERT_NE(m_builder->FindRecord(u"panel"), nullptr); // unnamed: by element name
    EXPECT_TRUE(m_factory.types.empty()); // nothing built while parsing

    // The first request builds the frame from its record; the next returns the same pointer, and
    // the factory's list shows a single build.
    CKvFrame* main = m_builder->GetFrame(u"Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(m_builder->GetFrame(u"Main"), main);
    EXPECT_EQ(m_factory.types, (std::vector<std::u16string> {u"main"}));
    // The action was recorded along with its frame, so it is registered during the build and fires
    // then, with this_wnd naming the new frame.
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"created");
    EXPECT_EQ(m_recorder.calls[0].variables[u"this_wnd"], u"Main");
    EXPECT_EQ(m_builder->GetMainFrame(), main);
    EXPECT_EQ(m_listener.events, (std::vector<std::string> {"bind"}));
    // Found by name through the application's registry.
    EXPECT_EQ(dynamic_cast<CKvContainer*>(m_script.FindComponent(u"Main")), main);
    // Building sends the recorded elements through the builder again, and this too has to leave
    // the stack empty.
    EXPECT_TRUE(m_builder->ElementStack().empty());

    CKvFrame* other = m_builder->GetFrame(u"Other");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->IsCloseOnEsc());
    // Still 1, the "bind" event of Main: building Other, which has no type "main", does not add
    // one.
    EXPECT_EQ(m_listener.events.size(), 1u); // not the main frame
    EXPECT_EQ(m_builder->GetLastFrame(), other);

    // Unknown names and records that are not frames build nothing and fire nothing.
    EXPECT_EQ(m_builder->BuildFrame(u"Nowhere"), nullptr);
    EXPECT_EQ(m_builder->BuildFrame(u"NotAFrame"), nullptr);
    EXPECT_EQ(m_builder->BuildFrame(u"panel"), nullptr);
    // Both counts are unchanged from the two successful builds, so a refused name reaches neither
    // the factory nor the creation event.
    EXPECT_EQ(m_factory.types.size(), 2u);
    EXPECT_EQ(m_recorder.calls.size(), 1u);
}

TEST_F(SkinBuilder, ResizingBordersTakeOneOrFourNumbers)
{
    EXPECT_EQ(Parse(kTwoFrames), 0);
    // Four numbers reach top, bottom, left, right as the third, fourth, first and second.
    CKvFrame* main = m_builder->GetFrame(u"Main");
    ASSERT_NE(main, nullptr);
    // The window's place on the screen is needed because the hit test is asked in screen
    // coordinates; the lambda below adds the window's corner to each offset.
    RECT window {};
    GetWindowRect(main->GetSafeHwnd(), &window);
    // The probes use half of the width or height for the other axis, to stay clear of the corners
    // where two borders meet.
    const INT width = window.right - window.left;
    const INT height = window.bottom - window.top;
    // The hit test finds the left border 1 wide (from "1"), the top one 3 high (from "3").
    auto at
        = [&](INT x, INT y) { return main->HitTestBorder(window.left + x, window.top + y, -5); };
    EXPECT_EQ(at(0, height / 2), HTLEFT);
    EXPECT_NE(at(2, height / 2), HTLEFT);
    EXPECT_EQ(at(width / 2, 2), HTTOP);
    EXPECT_NE(at(width / 2, 3), HTTOP);
    // With a bottom border of 4 the last row inside it is height - 4, and height - 5 is just
    // outside. The right border of 2 is probed the same way at width - 2 and width - 3.
    EXPECT_EQ(at(width / 2, height - 4), HTBOTTOM);
    EXPECT_NE(at(width / 2, height - 5), HTBOTTOM);
    EXPECT_EQ(at(width - 2, height / 2), HTRIGHT);
    EXPECT_NE(at(width - 3, height / 2), HTRIGHT);
}

TEST_F(SkinBuilder, SecondComponentsAddsToTheRecords)
{
    EXPECT_EQ(Parse("<skin><components><frame name=\"A\"/><panel name=\"P\" width=\"1\"/>"
                    "</components>"
                    "<components><frame name=\"B\"/><panel name=\"P\" width=\"2\"/></components>"
                    "</skin>"),
        0);
    // Frame A comes from the first "components" block, so finding it shows that the second block
    // did not empty the records.
    EXPECT_NE(m_builder->GetFrame(u"A"), nullptr);
    EXPECT_NE(m_builder->GetFrame(u"B"), nullptr);
    // A later top-level record of the same name replaces the earlier one.
    const CKvXMLNode* panel = m_builder->FindRecord(u"P");
    ASSERT_NE(panel, nullptr);
    // FindRecord hands out a const node, and the cast is needed only to read the attribute; the
    // record is not changed.
    EXPECT_EQ(std::u16string(const_cast<CKvXMLNode*>(panel)->GetAttribute(u"width", false)), u"2");
}

TEST_F(SkinBuilder, ReferenceAddsABuiltComponentAgain)
{
    // P does not exist yet at this point. That is fine because F is only recorded here, and its
    // references are looked up when F is built.
    EXPECT_EQ(Parse("<skin><components>"
                    "<frame name=\"F\" testFlowLayout=\"1\"><reference name=\"P\"/>"
                    "<reference name=\"Unknown\"/></frame>"
                    "<frame name=\"G\"/></components></skin>"),
        0);
    // G is built first to give the panel a parent window. The panel must then be registered before
    // F is requested, or the reference to P would find nothing.
    CKvFrame* g = m_builder->GetFrame(u"G");
    ASSERT_NE(g, nullptr);
    auto* panel = new CKvPanel(4);
    panel->Create(RECT {0, 0, 10, 10}, g, u"", u"panel", WS_CHILD | WS_VISIBLE);
    m_builder->RegisterComponent(u"P", panel);
    EXPECT_EQ(m_builder->FindComponent(u"P"), panel);
    CKvFrame* f = m_builder->GetFrame(u"F");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetLayout(), nullptr);
    EXPECT_TRUE(f->GetLayout()->Contains(panel));
    // A count of 1 shows that the reference to "Unknown" was passed over without adding an entry
    // or stopping the build.
    EXPECT_EQ(f->GetLayout()->GetComponentCount(), 1);
}

TEST_F(SkinBuilder, ScreenFactorScalesSizesButNotUnsetOnes)
{
    // The factor is whole: 120 dpi is 1.25 times 96 but still leaves 100 as 100, while 192 doubles
    // it to 200. A default is scaled too, 10 becoming 20, but -1 stays -1 because it marks a size
    // as not given.
    struct Case {
        int dpi;
        INT given;
        INT unset;
        INT defaulted;
    };
    for (const Case test :
        {Case {96, 100, -1, 10}, Case {120, 100, -1, 10}, Case {192, 200, -1, 20}}) {
        SCOPED_TRACE(test.dpi);
        SetScreenConfig(ScreenConfig {1024, 768, test.dpi});
        // Follows the new screen setting so that the next ScaledInt works with this row's dpi.
        ResetScreenLogPixelsY();
        CKvMapStringToString attributes(5);
        attributes.SetAt(u"width", KvDuplicateWide(u"100"));
        EXPECT_EQ(CKvSkinBuilder::ScaledInt(&attributes, u"width", -1), test.given);
        EXPECT_EQ(CKvSkinBuilder::ScaledInt(&attributes, u"height", -1), test.unset);
        EXPECT_EQ(CKvSkinBuilder::ScaledInt(&attributes, u"height", 10), test.defaulted);
    }
    SetScreenConfig(ScreenConfig {1024, 768, 96});
    ResetScreenLogPixelsY();
}

TEST_F(SkinBuilder, FailedTextsAnswerFailureWithOneDiagnostic)
{
    // Three elements are left open, yet the text fails with a single diagnostic, which names the
    // section.
    EXPECT_EQ(Parse("<skin><configuration><section name=\"s\">"), -1);
    EXPECT_EQ(CountDiagnostics("still open"), 1u);
    EXPECT_EQ(CountDiagnostics("\"section\""), 1u);
    // A failed text must clear the stack itself, since the missing closing tags will never pop it.
    EXPECT_TRUE(m_builder->ElementStack().empty());
    // The next text starts from empty stacks.
    EXPECT_EQ(Parse("<skin/>"), 0);

    // An unreadable file answers -1 just as a broken text does, and the loader can be used again
    // for the good file below.
    EXPECT_EQ(m_loader->ParseFile(m_temp.WideFile("missing.xml").c_str()), -1);
    EXPECT_EQ(CountDiagnostics("cannot be read"), 1u);
    skinfixture::WriteFile(m_temp.File("good.xml"),
        "<skin><configuration><section name=\"f\"><define name=\"k\" value=\"v\"/>"
        "</section></configuration></skin>\n");
    EXPECT_EQ(m_loader->ParseFile(m_temp.WideFile("good.xml").c_str()), 0);
    EXPECT_STREQ(GetConfigFile()->Lookup(u"f", u"k"), "v");
    // Neither this file nor the texts before it contain a frame, so successful parsing alone must
    // not produce a main frame.
    EXPECT_FALSE(m_builder->HasMainFrame());
}

TEST_F(SkinBuilder, LoadedFlagIsClearedWithTheBuilder)
{
    EXPECT_FALSE(IsSkinLoaded());
    // Even an empty skin element counts as a loaded skin.
    EXPECT_EQ(Parse("<skin/>"), 0);
    EXPECT_TRUE(IsSkinLoaded());
    // Loader and builder are destroyed here by hand instead of being left to the fixture, so that
    // the flag and Get can be checked once the builder is gone.
    m_loader.reset();
    m_builder.reset();
    EXPECT_FALSE(IsSkinLoaded());
    EXPECT_EQ(CKvSkinBuilder::Get(), nullptr);
}

} // namespace
} // namespace skintest
