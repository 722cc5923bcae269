// The line flow of the entry layout on the fake-metric backend: header items, styles, measures,
// wrapping, indentation, new lines, vertical positions and the faults of untrusted mark-up.

#include "tests/entryview/LayoutFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using layouttest::FakeBackend;
using layouttest::kCharWidth;
using layouttest::LayoutTest;
using layouttest::Markup;

TEST_F(LayoutTest, HeaderItems)
{
    struct Case {
        const char16_t* header;
        std::uint32_t dictionary;
        const char* name;
        bool wide;
    };
    const Case cases[] = {
        {u"|I{d=+5}", 5u << 24, "", false},
        {u"|I{d=-3}", (3u | 128u) << 24, "", false},
        {u"|I{d=+130}", 2u << 24, "", false}, // above 127: the low seven bits
        {u"|I{d=-200;e=house}|I{w=1}", ((200u & 127u) | 128u) << 24, "house", true},
    };
    for (const Case& c : cases) {
        const std::u16string text = Markup(std::u16string(c.header) + u"body");
        const std::int32_t body = LayoutReadEntryHeader(&m_state, text.c_str());
        EXPECT_EQ(text.substr(std::size_t(body)), u"body");
        EXPECT_EQ(m_state.dictionary, c.dictionary);
        EXPECT_STREQ(m_state.entryName, c.name);
        EXPECT_EQ(m_state.wideIcons, c.wide);
    }
    // "e=" keeps at most 127 bytes.
    const std::u16string longName(200, u'a');
    const std::u16string text = Markup(u"|I{e=" + longName + u"}x");
    LayoutReadEntryHeader(&m_state, text.c_str());
    EXPECT_EQ(std::strlen(m_state.entryName), 127u);
}

TEST_F(LayoutTest, ViewNamesColoursStylesAndStops)
{
    const std::string name31(31, 'v');
    const std::string name32(32, 'v');
    for (const std::string& name : {name31, name32}) {
        DictView& view = AddView(name);
        view.colours = {'R', 1, 2, 3, 'Z', 4, 5, 6}; // replaces "R", adds "Z"
        view.tabs = {"wide:cols=\"1?,1?\";wid=300p", "narrow:cols=50p"};
        view.indt = "1p,2p";
    }
    const std::u16string wide(name31.begin(), name31.end());
    std::u16string text = Markup(u"|I{v=" + wide + u"}x");
    LayoutReadEntryHeader(&m_state, text.c_str());
    EXPECT_EQ(std::u16string(m_state.colourLetters), u"01*RGBXACY!#Z");
    EXPECT_EQ(m_state.colours[3], FakeBackend::MakeColour(nullptr, 1, 2, 3));
    EXPECT_EQ(m_state.colours[12], FakeBackend::MakeColour(nullptr, 4, 5, 6));
    EXPECT_EQ(m_state.colours[0], m_state.foreground); // "0" and "1" take the state's colours
    EXPECT_EQ(m_state.colours[1], m_state.background);
    EXPECT_EQ(m_state.highlight, FakeBackend::MakeColour(nullptr, 0, 0, 175));
    EXPECT_EQ(m_state.styleCount, 2);
    EXPECT_EQ(m_state.styles[1], "narrow:cols=50p");
    EXPECT_EQ(m_state.tabStops[0], 1 + 5);
    EXPECT_EQ(m_state.tabStops[1], 2 + 5);
    EXPECT_EQ(m_state.tabStops[9], 2 + 5); // stops the list does not set take the last one

    // A name of 32 characters is dropped: the built-in view, the default colours and stops.
    const std::u16string tooWide(name32.begin(), name32.end());
    text = Markup(u"|I{v=" + tooWide + u"}x");
    LayoutReadEntryHeader(&m_state, text.c_str());
    EXPECT_EQ(std::u16string(m_state.colourLetters), u"01*RGBXACY!#");
    EXPECT_EQ(m_state.colours[3], FakeBackend::MakeColour(nullptr, 175, 0, 0));
    EXPECT_EQ(m_state.sampleWidth, 150);
    EXPECT_EQ(m_state.tabStops[0], 10 + 5);  // 2t
    EXPECT_EQ(m_state.tabStops[5], 150 + 5); // 10x
    EXPECT_EQ(m_state.tabStops[6], 150 + 5); // "|d6" to "|d9" read the last stop
    EXPECT_EQ(m_state.tabStops[10], 150 + 5);
}

TEST_F(LayoutTest, Measures)
{
    m_state.sampleWidth = 150;
    struct Case {
        const char* text;
        std::int32_t value;
        std::size_t used;
    };
    const Case cases[] = {{"2t", 10, 2}, {"10x", 150, 3}, {"1x", 15, 2}, {"12p", 12, 3},
        {"2.5p", 2, 4}, {"50%", 200, 3}, {"!", 0x4000, 1}, {"3?", 0x8000 | 30, 2},
        {"1.5?", 0x8000 | 15, 4}, {"7", 70, 1}, {"", 0, 0}, {"p", 0, 0}};
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(LayoutParseMeasure(&m_state, c.text, 400, &end), c.value) << c.text;
        EXPECT_EQ(std::size_t(end - c.text), c.used) << c.text;
    }
}

TEST_F(LayoutTest, StyleCodeFields)
{
    struct Case {
        const char16_t* codes;
        StyleCode code;
    };
    // The default: size "4", background "1" (index 1), grouping "M" (2).
    const StyleCode base = (4u << 6) | (1u << 17) | (2u << 24);
    const Case cases[] = {
        {u"", base},
        {u"|b+", base | 1},
        {u"|i+", base | 2},
        {u"|u+", base | 4},
        {u"|fI", base | (1u << 3)},
        {u"|fT", base | (5u << 3)},
        {u"|fW", base}, // not in "DISRQT"
        {u"|s6", (base & ~(15u << 6)) | (6u << 6)},
        {u"|yE", base | (1u << 10)},
        {u"|yI", base | (2u << 10)},
        {u"|cR", base | (3u << 12)},
        {u"|C#", (base & ~(31u << 17)) | (11u << 17)},
        {u"|l1", base | (1u << 22)},
        {u"|l2", base | (2u << 22)},
        {u"|k1", base & ~(3u << 24)},
        {u"|kA", (base & ~(3u << 24)) | (1u << 24)},
        {u"|b+|b.", base},
        {u"|b+|b+|b+|b+|b-|b.", base | 1}, // a 5th push is ignored
        {u"|b.|b.|b+", base | 1},          // pops of an empty stack are ignored
    };
    const std::u16string header = Markup(u"x");
    LayoutReadEntryHeader(&m_state, header.c_str());
    for (const Case& c : cases) {
        LayoutInitDefaultStyle(&m_state);
        // Push the codes through a layout of them alone, then read the stacks.
        const std::u16string text = Markup(c.codes);
        for (std::size_t i = 0; i + 2 < text.size() + 1; i += 3) {
            const int stack = [&] {
                switch (text[i + 1]) {
                case u'f': return 0;
                case u's': return 1;
                case u'b': return 2;
                case u'i': return 3;
                case u'u': return 4;
                case u'c': return 5;
                case u'C': return 6;
                case u'l': return 7;
                case u'k': return 8;
                default: return 9;
                }
            }();
            auto& depth = m_state.stacks.depth[std::size_t(stack)];
            if (text[i + 2] == u'.') {
                if (depth)
                    --depth;
            } else if (depth < kLayoutStackDepth) {
                m_state.stacks.values[std::size_t(stack)][depth++] = text[i + 2];
            }
        }
        EXPECT_EQ(LayoutPackStyle(&m_state, 0), c.code) << layouttest::Narrow(c.codes);
    }
    LayoutInitDefaultStyle(&m_state);
    EXPECT_EQ(LayoutPackStyle(&m_state, 5), base | (1u << 26)); // phrase modulo 4
}

TEST_F(LayoutTest, StyleStacksInTheFlow)
{
    // Overflow, underflow and style spans left open: the run styles as the stacks say.
    Lay(u"|b+|b+|b+|b+|b-a|b.b|b.|b.|b.|b.|b.c|cRd");
    const auto fonts = m_backend.Only("font ");
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_NE(runs[0].find("font 2"), std::string::npos); // "a": bold (the 5th push ignored)
    EXPECT_NE(runs[1].find("font 2"), std::string::npos); // "b": still bold
    EXPECT_NE(runs[2].find("font 1"), std::string::npos); // "c": plain after extra pops
    EXPECT_EQ(m_backend.Only("text 175").size(), 1u); // "d" in colour "R"
}

TEST_F(LayoutTest, WrappingNeedsAnIndentation)
{
    // 60 words of 4 characters: 60 px each with the space; the line is 595 px.
    std::u16string words;
    for (int i = 0; i < 60; ++i)
        words += u"abc ";
    // Without "|d1".."|d9" one line.
    EXPECT_EQ(Lay(words), 20);
    // With "|d2" the line breaks at the last space that fits; continuation lines start at stop 2.
    const std::int32_t bottom = Lay(u"|d2" + words);
    const auto runs = Runs();
    std::vector<int> lineStarts;
    int lastY = -1;
    for (const std::string& run : runs) {
        const int y = std::stoi(run.substr(run.find(" y ") + 3));
        if (y != lastY)
            lineStarts.push_back(std::stoi(run.substr(run.find(" x ") + 3)));
        lastY = y;
    }
    ASSERT_GT(lineStarts.size(), 2u);
    EXPECT_EQ(lineStarts[0], 30 + 10);
    EXPECT_EQ(lineStarts[1], 30 + 10);
    EXPECT_EQ(bottom, std::int32_t(lineStarts.size()) * 20);
    for (const std::string& run : runs) {
        const int x = std::stoi(run.substr(run.find(" x ") + 3));
        if (run.find("'abc'") != std::string::npos) {
            EXPECT_LE(x + 3 * kCharWidth, 595) << run;
        }
    }
    // "|n1" ends wrapping: the rest of the text is one line again.
    EXPECT_EQ(Lay(u"|d2abc|n1" + words), 40);
}

// A pronunciation icon at the end of a wrapping line, after a word that ends near the right edge:
// the icon goes to the next line at the "|h" before it rather than passing the edge.
TEST_F(LayoutTest, AnIconThatPassesTheEdgeWrapsLikeAWord)
{
    int wrapped = 0;
    for (int letters = 30; letters <= 36; ++letters) {
        SCOPED_TRACE(letters);
        Lay(u"|d1" + std::u16string(std::size_t(letters), u'x') + u"|h1|A{t=pron;num=1}|n1");
        int objects = 0;
        for (const std::string& call : m_backend.Only("object ")) {
            ++objects;
            const int x = std::stoi(call.substr(call.find(" x ") + 3));
            EXPECT_LE(x + 12, 595) << call;
            wrapped += x < 100 ? 1 : 0;
        }
        EXPECT_EQ(objects, 1);
    }
    EXPECT_GT(wrapped, 0);
}

TEST_F(LayoutTest, NewLinesIndentationAndShifts)
{
    struct Case {
        const char16_t* text;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        // "|n1" to "|n4": the line height, plus L/3, 2L/3 and L (L = 20).
        {u"a|n1b|n2c|n3d|n4e",
            {"run 'a' x 20 y 0", "run 'b' x 0 y 20", "run 'c' x 0 y 46", "run 'd' x 0 y 79",
                "run 'e' x 0 y 119"}},
        // "|h1" and "|h2" move by W/10 and 2W/10; "|hB" goes back to the saved x.
        {u"a|h1b|hBc|h2d", {"run 'a' x 20", "run 'b' x 50", "run 'c' x 35", "run 'd' x 80"}},
        // Leaving italic moves one pixel.
        {u"|i+a|i.b|i+c|i-d", {"run 'a' x 20", "run 'b' x 36", "run 'c' x 51", "run 'd' x 67"}},
        // "|d3" moves x to stop 3; a smaller stop leaves it.
        {u"a|d3b|d1c", {"run 'a' x 20", "run 'b' x 85", "run 'c' x 100"}},
        // "E" raises by a third of the base height, "I" lowers.
        {u"a|yEb|y.|yIc", {"run 'a' x 20 y 0 base 15", "run 'b' x 35 y 0 base 9",
                              "run 'c' x 50 y 0 base 21"}},
    };
    for (const Case& c : cases) {
        Lay(c.text);
        const auto runs = Runs();
        ASSERT_EQ(runs.size(), c.runs.size()) << layouttest::Narrow(c.text);
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].substr(0, c.runs[i].size()), c.runs[i]) << layouttest::Narrow(c.text);
    }
}

TEST_F(LayoutTest, BaselinesOfTwoSizes)
{
    Lay(u"a|s8b|s.c");
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    // The line is 28 high (size 8); every run sits on its baseline 21.
    for (const std::string& run : runs)
        EXPECT_NE(run.find("base 21"), std::string::npos) << run;
}

TEST_F(LayoutTest, StopsAtTheBottomAndAtTheShortForm)
{
    std::u16string lines;
    for (int i = 0; i < 100; ++i)
        lines += u"line|n1";
    m_state.height = 100;
    const std::int32_t drawn = Lay(lines);
    EXPECT_LE(drawn, 140);
    EXPECT_LT(Runs().size(), 10u);
    // The first pass lays everything out.
    LayoutReset(&m_state);
    EXPECT_EQ(LayoutEntry(&m_state, m_text.c_str(), 0, kLayoutFirstPass), 2000);
    // "|Ix" stops only with flag 8.
    EXPECT_EQ(Lay(u"a|n1b|Ixc|n1d", kLayoutRecordItems | kLayoutStopAtShortForm), 40);
    EXPECT_EQ(Lay(u"a|n1b|Ixc|n1d", kLayoutRecordItems), 60);
}

TEST_F(LayoutTest, FontsAreMadeOncePerKeyAndTheTableIsBounded)
{
    // 40 distinct font keys: sizes 0-9 times bold and italic.
    std::u16string text;
    for (char16_t size = u'0'; size <= u'9'; ++size)
        for (const char16_t* style : {u"", u"|b+", u"|i+", u"|b+|i+"})
            text += std::u16string(u"|s") + size + style + u"w|b.|i.|s. ";
    Lay(text + text);
    EXPECT_EQ(m_state.fontCount, kLayoutFontsMax);
    EXPECT_EQ(m_backend.Only("font ").size(), 0u); // all made in the first pass, kept since
    const auto runs = Runs();
    // The 33rd key onwards reuses the last font made.
    EXPECT_NE(runs[runs.size() - 2].find("font 32"), std::string::npos) << runs[runs.size() - 2];
    // A font that cannot be made keeps the previous one.
    LayoutReleaseFonts(&m_state);
    m_backend.failFonts = true;
    m_backend.selectedFont = 0;
    Lay(u"a|b+b");
    for (const std::string& run : Runs())
        EXPECT_NE(run.find("font 0"), std::string::npos);
}

TEST_F(LayoutTest, UntrustedMarkupEnds)
{
    const char16_t* texts[] = {
        u"a|",              // a mark at the very end
        u"a|b",             // a letter without its argument
        u"a|D{t=pict;num=1", // a tag without its end
        u"a|T{t=tab",       // an open table tag
        u"a|U{t=col}b|Un",  // an open column block
        u"a|Tcb|Tlc|Te",    // table codes without a table: breaks
        u"a|Z?b|Q{x=y}c",   // unknown codes
        u"a|c.|c.|b.b",     // stray pops
        u"|d9|d6abc def",   // stops beyond the list
        u"|I{d=+",          // a header tag cut
        u"|A{t=link}a|A{t=link}b", // a link never closed
        u"|a{a=}x|a",       // an overlay without its mark
    };
    for (const char16_t* text : texts) {
        Lay(text);
        std::uint32_t data = 0;
        WCHAR word[kLayoutHitWordUnits];
        LayoutHitTest(&m_state, 25, 5, 0, word, kLayoutHitWordUnits, &data);
    }
    // A tag longer than the tag reader's record.
    const std::u16string longTag = u"|D{t=pict;id=" + std::u16string(2000, u'x') + u"}z";
    Lay(longTag);
    EXPECT_EQ(Runs().back().substr(0, 7), "run 'z'");
}

// Real-looking entries cut, with flipped code letters, lost tag ends and random characters:
// laid out and hit-tested under the sanitizers without a crash or a hang.
TEST_F(LayoutTest, RandomMutationsOfEntries)
{
    const std::u16string entries[] = {
        Markup(u"|I{v=}|I{d=+0}|I{e=house}|d0|cX|s6|b+|l1house|l.|b.|s.|c.|h1|cR[|fI'haUs|f.]"
               u"|c.|A{t=pron;num=3}|n1|d1|d3|l2dům, stavení|l.|n1|D{t=pict;num=1}"),
        Markup(u"|l1go|l.|T{t=tab;cols=\"1?,1?\";wid=300p;cfmt=L-C|R-}|l1go|Tcwent|Tlgone|Te"
               u"|U{t=col;num=2}a|Unb|Unc|Ue|A{t=link;ent=go}see go|A.|a{a=x}over"),
    };
    std::mt19937 random(20261213);
    for (int round = 0; round < 400; ++round) {
        std::u16string text = entries[std::size_t(round) % 2];
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
            case 0:
                text.resize(at);
                break;
            case 1:
                if (text[at] == 0x7F && at + 1 < text.size())
                    text[at + 1] = char16_t(u'A' + random() % 58);
                else
                    text[at] = char16_t(random() % 0x90);
                break;
            case 2:
                if (text[at] == 0x05)
                    text.erase(at, 1);
                else
                    text.insert(at, 1, char16_t(random() % 8));
                break;
            default:
                text[at] = char16_t(random() % 0x10000);
                break;
            }
        }
        std::u16string nulFree;
        for (char16_t c : text)
            if (c)
                nulFree += c;
        LayoutReset(&m_state);
        const std::int32_t body = LayoutReadEntryHeader(&m_state, nulFree.c_str());
        LayoutEntry(&m_state, nulFree.c_str(), body, kLayoutFirstPass);
        m_state.scrollY = std::int32_t(random() % 60);
        LayoutEntry(&m_state, nulFree.c_str(), body, kLayoutRecordItems);
        WCHAR word[kLayoutHitWordUnits];
        std::uint32_t data = 0;
        LayoutHitTest(&m_state, std::int32_t(random() % 600), std::int32_t(random() % 100), 0,
            word, kLayoutHitWordUnits, &data);
        m_state.scrollY = 0;
        m_backend.calls.clear();
    }
}

} // namespace
