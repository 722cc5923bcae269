// Objects, icons, links and overlay marks; word and object items, restart points, hit-testing
// with its selection grouping and copy trimming, highlight ranges and small buffers.

#include "tests/entryview/LayoutFixture.h"

#include <gtest/gtest.h>

namespace {

using layouttest::LayoutTest;
using layouttest::Markup;
using layouttest::Narrow;

std::u16string Hit(EntryLayoutState& state, std::int32_t x, std::int32_t y, std::uint32_t flags,
    int* result, std::uint32_t* data = nullptr)
{
    WCHAR word[kLayoutHitWordUnits];
    std::uint32_t ignored = 0;
    *result = LayoutHitTest(&state, x, y, flags, word, kLayoutHitWordUnits, data ? data : &ignored);
    return word;
}

TEST_F(LayoutTest, EmbeddedObjects)
{
    struct Case {
        const char16_t* text;
        std::string call;
        std::int32_t after; // x of the run after it
    };
    const Case cases[] = {
        {u"|D{t=appl;id=calc}z", "object 1 calc x 20 bottom 20 count 1", 32},
        {u"|D{t=symb;id=s}z", "object 2 s x 20 bottom 20 count 1", 32},
        {u"|D{t=data;id=d}z", "object 3 d x 20 bottom 20 count 1", 32},
        {u"|D{t=help;id=h}z", "object 4 h x 20 bottom 20 count 1", 32},
        {u"|D{t=pict;id=p}z", "object 5 p x 20 bottom 20 count 1", 32},
        {u"|D{t=pict;num=7;rpt=3}z", "object 6 7 x 20 bottom 20 count 3", 56},
    };
    for (const Case& c : cases) {
        Lay(c.text);
        EXPECT_EQ(m_backend.Only("object "), std::vector<std::string> {c.call}) << Narrow(c.text);
        EXPECT_EQ(Runs().at(0).substr(0, 12), "run 'z' x " + std::to_string(c.after));
        EXPECT_EQ(m_state.buffers->objectCount, 0); // embedded objects are no items
    }
    Lay(u"|D{t=film;id=x}z"); // an unknown kind takes no room
    EXPECT_TRUE(m_backend.Only("object ").empty());
    EXPECT_EQ(Runs().at(0).substr(0, 12), "run 'z' x 20");
}

TEST_F(LayoutTest, IconsAreItemsAndPronunciationOnlyWide)
{
    Lay(u"|A{t=pron;num=3}|A{t=morf;ico=mm}|A{t=morf}|A{t=song}z");
    EXPECT_EQ(m_backend.Only("object "),
        (std::vector<std::string> {"object 1 pron x 20 bottom 20 count 1",
            "object 1 mm x 32 bottom 20 count 1", "object 1 morf x 44 bottom 20 count 1"}));
    ASSERT_EQ(m_state.buffers->objectCount, 2); // "pron" without "w=1" is drawn, not recorded
    EXPECT_EQ(m_state.buffers->objects[0].kind, kObjectMorphology);
    EXPECT_EQ(Runs().at(0).substr(0, 12), "run 'z' x 56");

    Lay(u"|I{w=1}|A{t=pron;num=3}z");
    ASSERT_EQ(m_state.buffers->objectCount, 1);
    const LayoutObjectItem& item = m_state.buffers->objects[0];
    EXPECT_EQ(item.kind, kObjectPronunciation);
    EXPECT_EQ(item.data, 7u); // the offset of its code after the 7-character header
    EXPECT_EQ(item.x, 20);
    EXPECT_EQ(item.width, 12);
    int result = 0;
    std::uint32_t data = 0;
    Hit(m_state, 25, 5, 0, &result, &data);
    EXPECT_EQ(result, kObjectPronunciation);
    EXPECT_EQ(data, 7u);
}

TEST_F(LayoutTest, LinksSpanningLines)
{
    m_state.width = 200;
    // The right limit is 195: "aaaa bbbb cccc" wraps after "bbbb".
    Lay(u"|d1|l1x|l. |A{t=link;ent=go}aaaa bbbb cccc|A. |l1y|l.");
    const EntryLayoutBuffers& b = *m_state.buffers;
    ASSERT_EQ(b.objectCount, 2);
    EXPECT_EQ(b.objects[0].kind, kObjectLink);
    EXPECT_EQ(b.objects[0].data, 11u);
    EXPECT_EQ(b.objects[1].data, 11u);
    // On the first line the link item grows over both of its words (and the space between).
    EXPECT_EQ(b.objects[0].x, 60);
    EXPECT_EQ(b.objects[0].width, 135);
    EXPECT_EQ(b.objects[1].y, 20);
    EXPECT_EQ(b.objects[1].width, 60);
    // The words of the link are not word items; "x" and "y" are.
    EXPECT_EQ(b.wordCount, 2);
    int result = 0;
    std::uint32_t data = 0;
    Hit(m_state, 60, 25, 0, &result, &data);
    EXPECT_EQ(result, kObjectLink);
    EXPECT_EQ(data, 11u);
}

TEST_F(LayoutTest, OverlayMarkOverTheNextRun)
{
    Lay(u"a|a{a=~}|s8xyz");
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].substr(0, 12), "run 'xyz' x ");
    // The mark is drawn in the run's style, centred over its first character.
    EXPECT_EQ(runs[2].substr(0, 13), "run '~' x 35 ");
    EXPECT_NE(runs[2].find("font 2"), std::string::npos);
}

TEST_F(LayoutTest, WordItemsAndHitTesting)
{
    // Class "0" text is no item; a lone space is none.
    Lay(u"free |l1(word),|l. |l2two words|l.");
    const EntryLayoutBuffers& b = *m_state.buffers;
    ASSERT_EQ(b.wordCount, 3);
    EXPECT_EQ(b.words[0].x, 95);
    EXPECT_EQ(b.words[0].length, 7);
    EXPECT_EQ(b.words[1].style >> kStylePhraseShift, 1u); // after the comma
    int result = 0;
    EXPECT_EQ(Hit(m_state, 100, 5, kHitSingleWord, &result), u"word");
    EXPECT_EQ(result, kHitWordOfClass1);
    EXPECT_EQ(Hit(m_state, 230, 5, 0, &result), u"two words");
    EXPECT_EQ(result, kHitWord);
    EXPECT_EQ(Hit(m_state, 30, 5, 0, &result), u"");
    EXPECT_EQ(result, kHitNothing);
    EXPECT_EQ(Hit(m_state, 100, 25, 0, &result), u""); // below the line
    // Without flag 4 nothing is recorded.
    Lay(u"|l1word|l.", 0);
    EXPECT_EQ(b.wordCount, 0);
}

TEST_F(LayoutTest, SelectionGrouping)
{
    struct Case {
        const char16_t* text;
        std::uint32_t flags;
        const char16_t* copied;
    };
    const Case cases[] = {
        {u"|l1|kAone two three four|l.", 0, u"one two three four"},
        {u"|l1|kMone two three|l.", 0, u"one two three"},
        {u"|l1|kMone two three four|l.", 0, u"one"}, // more than 3: the word alone
        {u"|l1|k1one two|l.", 0, u"one"},
        {u"|l1|kAone two|l.", kHitSingleWord, u"one"},
        {u"|l1|kAone two, three|l.", 0, u"one two"}, // a comma ends the group
        {u"|l1|kAone |b+two|b.|l.", 0, u"one"},       // so does a change of style
    };
    for (const Case& c : cases) {
        Lay(c.text);
        int result = 0;
        EXPECT_EQ(Hit(m_state, 25, 5, c.flags, &result), c.copied) << Narrow(c.text);
    }
}

TEST_F(LayoutTest, CopyTrimming)
{
    struct Case {
        const char16_t* word;
        const char16_t* copied;
    };
    const Case cases[] = {
        {u"(word),", u"word"},
        {u"`word'", u"word"},
        {u"'word`", u"word"},
        {u"word/", u"word"},
        {u"wo(r)d", u"word"},
        {u"wo\\srd", u"word"},
        {u"wo|x1rd", u"word"},
        {u"((a))", u"a"},
    };
    for (const Case& c : cases) {
        Lay(u"|l1|kA" + std::u16string(c.word) + u"|l.");
        int result = 0;
        EXPECT_EQ(Hit(m_state, 25, 5, 0, &result), c.copied) << Narrow(c.word);
    }
}

TEST_F(LayoutTest, SelectionRedraws)
{
    Lay(u"|l1one two|l.");
    m_backend.calls.clear();
    int result = 0;
    Hit(m_state, 25, 5, kHitSingleWord, &result);
    EXPECT_EQ(Runs(), (std::vector<std::string> {"run 'one' x 20 y 0 base 15 mode 4 font 1"}));
    m_backend.calls.clear();
    Hit(m_state, 85, 5, kHitSingleWord, &result);
    EXPECT_EQ(Runs(),
        (std::vector<std::string> {"run 'one' x 20 y 0 base 15 mode 5 font 1",
            "run 'two' x 80 y 0 base 15 mode 4 font 1"}));
    // Objects only: the selection stays.
    m_backend.calls.clear();
    Hit(m_state, 25, 5, kHitObjectsOnly, &result);
    EXPECT_EQ(result, kHitNothing);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(LayoutTest, HighlightRangesSplitRuns)
{
    m_text = Markup(u"abcdef");
    m_state.buffers->highlights[0] = LayoutHighlightRange {2, 2};
    m_state.buffers->highlightCount = 1;
    LayoutReadEntryHeader(&m_state, m_text.c_str());
    m_backend.calls.clear();
    LayoutEntry(&m_state, m_text.c_str(), 0, 0);
    EXPECT_EQ(Runs(),
        (std::vector<std::string> {"run 'ab' x 20 y 0 base 15 mode 0 font 1",
            "run 'cd' x 50 y 0 base 15 mode 6 font 1", "run 'ef' x 80 y 0 base 15 mode 0 font 1"}));
}

TEST_F(LayoutTest, ScrolledRepaintStartsAtARestartPoint)
{
    std::u16string text;
    for (int i = 0; i < 60; ++i)
        text += u"|l1line " + std::u16string(1, char16_t(u'a' + i % 26)) + u"|l.|n1";
    text += u"|T{t=tab;cols=\"50p,50p\"}a|Tcb|Te|U{t=col;num=2}c|Und|Ue|b+bold|n1|b.tail|n1";
    m_state.height = 100;
    Lay(text);
    const EntryLayoutBuffers& b = *m_state.buffers;
    // A point at every new line, at the table's and the block's end, none while bold.
    EXPECT_EQ(b.restartCount, 60 + 2 + 1);
    EXPECT_EQ(b.restarts[10].y, 220);

    m_state.scrollY = 1150;
    m_backend.calls.clear();
    LayoutEntry(&m_state, m_text.c_str(), 0, kLayoutRecordItems);
    const auto fromRestart = Runs();
    const std::int32_t items = b.wordCount;
    m_backend.calls.clear();
    // Flag 8 lays out from the top (no "|Ix" in the text).
    LayoutEntry(&m_state, m_text.c_str(), 0, kLayoutRecordItems | kLayoutStopAtShortForm);
    std::vector<std::string> visible;
    for (const std::string& run : Runs())
        if (std::stoi(run.substr(run.find(" y ") + 3)) >= -20)
            visible.push_back(run);
    EXPECT_FALSE(fromRestart.empty());
    EXPECT_LT(fromRestart.size(), 60u);
    EXPECT_EQ(fromRestart, visible);
    EXPECT_LT(items, b.wordCount);
}

TEST_F(LayoutTest, SmallBuffersTakeNoMore)
{
    m_state.buffers = std::make_unique<EntryLayoutBuffers>(3, 5, 2, 1);
    std::u16string text = u"|I{w=1}";
    for (int i = 0; i < 40; ++i)
        text += u"|l1word|l. |A{t=pron;num=1}|A{t=link;ent=x}link|A.|n1";
    m_state.height = 0;
    Lay(text);
    EXPECT_EQ(m_state.buffers->restartCount, 3);
    EXPECT_EQ(m_state.buffers->wordCount, 5);
    EXPECT_EQ(m_state.buffers->objectCount, 2);
    int result = 0;
    Hit(m_state, 25, 5, 0, &result);
    EXPECT_EQ(result, kHitWordOfClass1);
    // No buffers at all: laid out, nothing recorded, nothing hit.
    m_state.buffers.reset();
    Lay(text);
    EXPECT_EQ(LayoutHitTest(&m_state, 25, 5, 0, nullptr, 0, nullptr), kHitNothing);
}

TEST_F(LayoutTest, ResetAndFree)
{
    Lay(u"|T{t=tab}a|Te|U{t=col}b|Ue|b+c");
    EXPECT_EQ(m_state.buffers->tableCount, 1);
    EXPECT_EQ(m_state.buffers->blockCount, 1);
    LayoutReset(&m_state);
    EXPECT_EQ(m_state.buffers->tableCount, 0);
    EXPECT_FALSE(m_state.buffers->tables[0]);
    EXPECT_EQ(m_state.fontCount, 2);
    m_backend.calls.clear();
    LayoutFree(&m_state);
    EXPECT_EQ(m_backend.calls, (std::vector<std::string> {"release 1", "release 2"}));
    EXPECT_EQ(m_state.fontCount, 0);
    EXPECT_FALSE(m_state.buffers);
}

} // namespace
