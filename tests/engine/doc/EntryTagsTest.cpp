/*
 * Checks how the attribute text of an entry's mark-up is read and what is made of it. EntrReadTag
 * turns UTF-16 text into name and value pairs, and the later steps work from those pairs:
 * DocResolveLinkTarget finds an entry id, MorfFilterFromTag builds a tab filter. Link resolving
 * also depends on the context, namely the open set and the current entry. The last test calls the
 * attribute and tab tables directly, without a tag.
 */
#include "engine/doc/EntryTags.h"

#include "engine/doc/ResultTabs.h"
#include "engine/morph/MorphTables.h"
#include "tests/engine/search/SearchFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(EntryTags, ReadsPairsUpToTheEndCode)
{
    struct Case {
        const char* what;
        // A string object rather than a pointer, so that a case can hold a NUL inside its text;
        // that case has to pass its length, 11, itself.
        std::u16string text;
        Pairs pairs;
        // Index just past the end code, or where reading stopped without one: the text's length,
        // or the NUL itself. In "plain" the code 5 stands at index 14, so the end is 15 and "rest"
        // stays unread.
        std::size_t end;
    };
    const Case cases[] = {
        {"plain", u"\x02num=12;dic=+1\x05rest", {{"num", "12"}, {"dic", "+1"}}, 15},
        {"commas and quotes", u"ent=\"a;b,c\",wrd=x\x05", {{"ent", "a;b,c"}, {"wrd", "x"}}, 18},
        {"backslash and accent", u"ent=C:\\\u00e9\x05", {{"ent", "C:\\\\\\'e"}}, 9},
        {"no end code", u"\x02num=3;ent=house", {{"num", "3"}, {"ent", "house"}}, 16},
        {"stops at a NUL", std::u16string(u"num=3\0ent=x", 11), {{"num", "3"}}, 5},
        {"unclosed quote", u"ent=\"open", {{"ent", "open"}}, 9},
        // Inside quotes a doubled quote is one; unquoted values keep their quotes.
        {"doubled quotes", u"ent=\"\"\"yes\"\", he said\";t=link\x05",
            {{"ent", "\"yes\", he said"}, {"t", "link"}}, 30},
        {"doubled quote last", u"ent=\"a\"\"\"\x05", {{"ent", "a\""}}, 10},
        {"empty quoted value", u"ent=\"\";t=x\x05", {{"ent", ""}, {"t", "x"}}, 11},
        {"quote in an unquoted value", u"ent=jammer\",t=x\x05", {{"ent", "jammer\""}, {"t", "x"}},
            16},
        {"unclosed after a doubled quote", u"ent=\"a\"\"", {{"ent", "a\""}}, 8},
        {"name without value", u"flag;num=1\x05", {{"flag", ""}, {"num", "1"}}, 11},
        {"empty", u"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryTag tag;
        EXPECT_EQ(EntrReadTag(c.text, tag), c.end);
        EXPECT_EQ(tag.pairs, c.pairs);
    }
    EntryTag tag;
    std::u16string many;
    // Names repeat after 26 pairs, but all values are equal, so the lookup of "na" below gives the
    // same text whichever pair it finds.
    for (int i = 0; i < 40; ++i)
        many += u"n" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"="
            + std::u16string(400, u'v') + u";";
    // The end returned still covers the whole text, although pairs and value characters beyond the
    // limits are not stored.
    EXPECT_EQ(EntrReadTag(many, tag), many.size());
    EXPECT_EQ(tag.pairs.size(), kTagPairsMax);
    EXPECT_EQ(tag.pairs[0].second.size(), kTagValueMax);
    EXPECT_STREQ(EntrTagAttr(tag, "na"), std::string(kTagValueMax, 'v').c_str());
    EXPECT_EQ(EntrTagAttr(tag, "zz"), nullptr);
}

TEST(EntryTags, ResolvesLinkTargets)
{
    testsupport::TempDir folder;
    DictContext context;
    searchfixtures::OpenSampleSet(folder, context);
    // Direction 0, slot 1, entry 2: "num" is resolved in this entry's dictionary, and the sign of
    // "dic" is relative to its direction. So "-0" means slot 0 of direction 1, which takes the
    // sign from the text, as the number alone would lose it.
    context.currentEntry = EntryIdMake(0, 1, 2);
    struct Case {
        const char* what;
        std::u16string text;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"number of the current dictionary", u"num=3\x05", EntryIdMake(0, 1, 3)},
        {"number past its end", u"num=99\x05", 0},
        {"number that is no number", u"num=x\x05", 0},
        {"dictionary of the other direction", u"dic=-0\x05", EntryIdMake(1, 0, 0x7FFFFF)},
        {"dictionary of this direction", u"dic=2\x05", EntryIdMake(0, 2, 0x7FFFFF)},
        {"empty slot", u"dic=+7\x05", 0},
        {"slot above 31", u"dic=+40\x05", 0},
        {"slot far above 31", u"dic=99999999999\x05", 0},
        {"headword", u"ent=red tape\x05", EntryIdMake(0, 1, 3)},
        {"headword not found", u"ent=nothing", 0},
        {"nothing to resolve", u"wrd=x\x05", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryTag tag;
        EntrReadTag(c.text, tag);
        EXPECT_EQ(DocResolveLinkTarget(tag, context), c.id);
    }
    // Without an opened set even a well-formed number resolves to 0.
    DictContext closed;
    EntryTag tag;
    EntrReadTag(u"num=1", tag);
    EXPECT_EQ(DocResolveLinkTarget(tag, closed), 0u);

    // A morphology query turns its attributes into the filter of the word's tabs, each attribute
    // in its own field (the values of "pos" and "aux" share bits).
    EntrReadTag(u"wrd=gehen;pos=m;aux=ea;sep=1;ref=0;xyz=1\x05", tag);
    TableContext tables;
    EXPECT_EQ(MorfQueryFromTag(tag, context, 1, tables), 0); // no morphology loaded
    const TabFilter filter = MorfFilterFromTag(tag);
    // Packs three fields into one number, a byte apart: "pos=m" gives 2, "aux=ea" gives 4, and
    // "sep=1" with "ref=0" gives 64 | 32. The unknown "xyz" adds nothing.
    EXPECT_EQ(filter.classMask | filter.third << 8 | filter.options << 16, 2 | 4 << 8 | (64 | 32) << 16);
    EntrReadTag(u"pos=m", tag);
    EXPECT_EQ(MorfQueryFromTag(tag, context, 1, tables), 0);
}

TEST(EntryTags, MorphologyAttributesAndResultTabs)
{
    EXPECT_EQ(MorfAttrCode("wrd"), 1);
    EXPECT_EQ(MorfAttrCode("sep"), 5);
    EXPECT_EQ(MorfAttrCode("xyz"), 0);
    EXPECT_EQ(MorfAttrValueBits(2, "f"), 4u);
    EXPECT_EQ(MorfAttrValueBits(3, "ea"), 4u);
    EXPECT_EQ(MorfAttrValueBits(4, "1"), 16u);
    EXPECT_EQ(MorfAttrValueBits(5, "1"), 64u);
    // Value codes belong to their attribute: "1" has bits under 4 and 5 but none under 2.
    EXPECT_EQ(MorfAttrValueBits(2, "1"), 0u);

    std::array<std::uint16_t, 8> titles {};
    std::array<int, 8> kinds {};
    // Fourteen option characters give only five tabs, so the count returned, not the string's
    // length, tells how many array elements to read.
    EXPECT_EQ(DocTabsForOptions(u"satuefgmopcnz?", titles, kinds), 5);
    EXPECT_EQ(
        std::vector<int>(kinds.begin(), kinds.begin() + 5), (std::vector<int> {33, 34, 4, 5, 3}));
    EXPECT_EQ(titles[4], 61415);
    EXPECT_EQ(DocTabsForOptions(u"cs", titles, kinds), 2);
    EXPECT_EQ(kinds[0], 4);
    EXPECT_EQ(titles[1], 61411);
    std::array<std::uint16_t, 1> oneTitle {};
    std::array<int, 1> oneKind {};
    // The count stays within the arrays passed, here one element each.
    EXPECT_EQ(DocTabsForOptions(u"nz", oneTitle, oneKind), 1);
}

} // namespace
