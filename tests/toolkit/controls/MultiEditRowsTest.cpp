/*
 * Checks the row store behind the multi-line edit without any window: how it splits text into
 * rows, exports it, limits its length and wraps it. Replace changes the text, Wrap then gives the
 * rows their displayed lines, and the tests read both back through the map of rows. The helpers
 * that collect the results also verify the map's sums on the way, so each comparison doubles as a
 * consistency check. Positions count a line break as one character, while exported text carries CR
 * LF.
 */
#include "toolkit/controls/CKvMultiEditRows.h"

#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvFontCache.h"
#include "platform/text/Text.h"
#include "tests/toolkit/SizeMapChecker.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = CKvMultiEditRows;
using Checker = toolkittest::SizeMapChecker<Rows::CKvRow*>;

// Makes test texts printable in traces, with breaks shown as escapes. Other characters are cut to
// one byte, which is enough for the ASCII used here.
std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    for (const char16_t c : text)
        narrow += c == u'\n' ? std::string("\\n")
            : c == u'\r'     ? std::string("\\r")
                             : std::string(1, char(c));
    return narrow;
}

// The rows' texts, after checking the map they live in and each row's back pointer.
std::vector<std::u16string> RowTexts(const Rows& rows)
{
    std::vector<std::u16string> texts;
    int total = 0;
    for (Rows::Holder* holder : Checker::Check(rows.Rows())) {
        const Rows::CKvRow* row = holder->GetValue();
        EXPECT_EQ(row->holder, holder);
        EXPECT_FALSE(row->text.empty()) << "an empty row was left in the map";
        // A row's text includes its own break, so "a\n" counts as 2 characters. That is why the
        // sizes add up to GetTotal without any correction for breaks.
        EXPECT_EQ(holder->GetSize().chars, int(row->text.size()));
        texts.push_back(row->text);
        total += int(row->text.size());
    }
    EXPECT_EQ(rows.GetTotal(), total);
    return texts;
}

std::u16string Exported(const Rows& rows)
{
    // GetTextLength adds one unit per row for the CR, which is enough for any export; the extra
    // unit here is for the terminator.
    std::vector<WCHAR> buffer(std::size_t(rows.GetTextLength()) + 1);
    rows.GetText(buffer.data(), int(buffer.size()));
    return buffer.data();
}

TEST(MultiEditRows, ReplacementsKeepOneRowPerLine)
{
    struct Case {
        const char16_t* initial;
        int from;
        int to;
        const char16_t* inserted;
        // The number of characters to take from the inserted text; -1 takes it up to its
        // terminator.
        int count;
        std::vector<std::u16string> rows;
    };
    // Joining and splitting happen at the edges of the range. In "ab\ncd\nef", replacing 1 to 7
    // with "p\nq" keeps "a" and "f", giving "ap\n" and "qf". A lone CR, a lone LF and CR LF each
    // make one break. Bounds are clamped and may come reversed: 10 and 1 in "abc" become 1 to 3,
    // so "Z" leaves "aZ". Deleting the whole text leaves no row at all, not an empty one.
    const Case cases[] = {
        {u"", 0, 0, u"a\r\nb", -1, {u"a\n", u"b"}},
        {u"", 0, 0, u"a\rb\r", -1, {u"a\n", u"b\n"}},
        {u"a\n", 2, 2, u"x", -1, {u"a\n", u"x"}},
        {u"a\n", 2, 2, u"\n", -1, {u"a\n", u"\n"}},
        {u"ab\ncd\nef", 1, 7, u"p\nq", -1, {u"ap\n", u"qf"}},
        {u"ab\ncd", 0, 5, u"", -1, {}},
        {u"ab\ncd", 2, 3, u"", -1, {u"abcd"}},
        {u"abc", 1, 1, u"\n", -1, {u"a\n", u"bc"}},
        {u"ad", 1, 1, u"b\nX\nY\nc", -1, {u"ab\n", u"X\n", u"Y\n", u"cd"}},
        {u"ab\ncd\nef\ngh", 4, 4, u"1\r\n2\r\n", -1,
            {u"ab\n", u"c1\n", u"2\n", u"d\n", u"ef\n", u"gh"}},
        {u"abc", 10, 1, u"Z", -1, {u"aZ"}},
        {u"abc", -5, 1, u"", -1, {u"bc"}},
        {u"", 0, 0, u"hello", 2, {u"he"}},
        {u"ab\n\ncd", 3, 4, u"", -1, {u"ab\n", u"cd"}},
        {u"x", 0, 1, u"\n\n", -1, {u"\n", u"\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.initial) + " [" + std::to_string(c.from) + "," + std::to_string(c.to)
            + ") <- " + Narrow(c.inserted));
        Rows rows;
        // The initial text enters through Replace as well, so even the setup exercises the
        // splitting into rows.
        rows.Replace(0, 0, c.initial, -1);
        rows.Replace(c.from, c.to, c.inserted, c.count);
        EXPECT_EQ(RowTexts(rows), c.rows);
    }
}

TEST(MultiEditRows, TextLeavesWithCrLfAndNeverOverrunsTheBuffer)
{
    Rows rows;
    rows.Replace(0, 0, u"a\r\nb", -1);
    EXPECT_EQ(Exported(rows), u"a\r\nb");
    // The length is an upper bound: "a", the break and "b" are 3 characters, plus 2 rows makes 5,
    // while the export needs 4 units.
    EXPECT_EQ(rows.GetTextLength(), 5) << "characters plus one per row";

    struct Case {
        const char16_t* text;
        int size;
        const char16_t* expected;
    };
    // Sizes include the terminator. For "ab\ncd", size 4 has room for three units, but CR LF would
    // need two after "ab", so the export stops there. Size 5 fits the pair.
    const Case cases[] = {
        {u"ab\ncd", 1, u""},
        {u"ab\ncd", 2, u"a"},
        {u"ab\ncd", 3, u"ab"},
        {u"ab\ncd", 4, u"ab"}, // never half of CR LF
        {u"ab\ncd", 5, u"ab\r\n"},
        {u"ab\ncd", 7, u"ab\r\ncd"},
        {u"ab\n", 4, u"ab"},
        {u"ab\n", 5, u"ab\r\n"},
        {u"ab\n", 6, u"ab\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + " in " + std::to_string(c.size));
        Rows text;
        text.Replace(0, 0, c.text, -1);
        std::vector<WCHAR> buffer(std::size_t(c.size), u'#'); // exactly size units: overruns show
        EXPECT_EQ(std::u16string(text.GetText(buffer.data(), c.size)), c.expected);
    }
    WCHAR untouched = u'#';
    rows.GetText(&untouched, 0);
    // With size 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(untouched, u'#');

    Rows copied;
    copied.Replace(0, 0, u"ab\ncd", -1);
    // Reversed bounds are accepted: 4 and 1 mean characters 1 to 4. Unlike GetText, CopyText keeps
    // the bare LF. Without a target buffer it allocates the copy, which KvWideText then owns.
    const KvWideText middle(copied.CopyText(4, 1, nullptr));
    EXPECT_EQ(std::u16string(middle.get()), u"b\nc");
    WCHAR end[4];
    // The end is clamped from 99 to the text's 5 characters, so the four-unit buffer has room for
    // "cd" and the terminator.
    EXPECT_EQ(std::u16string(copied.CopyText(3, 99, end)), u"cd");
}

TEST(MultiEditRows, TheLengthLimitDropsWhatLiesBeyondIt)
{
    struct Case {
        const char16_t* initial;
        int position;
        const char16_t* inserted;
        std::vector<std::u16string> rows;
    };
    // The limit cuts the end of the resulting text, not the insertion: "XY" at 1 in "abcd" makes
    // "aXYbcd", and the "d" goes. Breaks count as one character each, so "1\n2\na" is exactly 5.
    // At the very end of a full text, the insertion itself is what lies beyond the limit.
    const Case cases[] = {
        {u"", 0, u"abcdefgh", {u"abcde"}},
        {u"abcd", 1, u"XY", {u"aXYbc"}},
        {u"ab\ncd", 0, u"1\n2\n", {u"1\n", u"2\n", u"a"}},
        {u"abcde", 5, u"f", {u"abcde"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.initial) + " + " + Narrow(c.inserted));
        Rows rows;
        rows.Replace(0, 0, c.initial, -1);
        rows.SetMaxLength(5);
        rows.Replace(c.position, c.position, c.inserted, -1);
        EXPECT_EQ(RowTexts(rows), c.rows);
        EXPECT_EQ(rows.GetMaxLength(), 5);
    }
}

// Uses a monospaced font, so a width in pixels translates exactly into a number of characters and
// the expected lines can be written as column pairs.
class MultiEditWrapTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override
    {
        SetTextAntialiasing(false);
        m_font = GetFontCache()->GetFont(u"DejaVu Sans Mono", 10, 0, 0, 400, 0, 0, 0);
        ASSERT_NE(m_font, nullptr);
        SIZE size {};
        CKvGUIUtils::GetTextExtent(u"M", 1, m_font, nullptr, &size);
        m_advance = size.cx;
        m_lineHeight = size.cy;
        // The narrowest case uses half a character's width, which has to be at least one pixel.
        ASSERT_GT(m_advance, 1);
    }
    // Antialiasing is switched off beyond this fixture's own objects, so it has to be turned back
    // on for later tests.
    void TearDown() override { SetTextAntialiasing(true); }

    // Room for exactly `characters` characters: the pass keeps two pixels free.
    int WidthFor(int characters) const { return characters * m_advance + 2; }

    // The pairs are offsets within each row, not within the whole text, so they start again at 0
    // with every row. The line count and height stored in the map are checked against the views on
    // the way.
    std::vector<std::pair<int, int>> Lines(const Rows& rows)
    {
        std::vector<std::pair<int, int>> lines;
        for (Rows::Holder* holder : Checker::Check(rows.Rows())) {
            const Rows::CKvRow* row = holder->GetValue();
            EXPECT_EQ(holder->GetSize().lines, int(row->views.size()));
            EXPECT_EQ(holder->GetSize().height, int(row->views.size()) * m_lineHeight);
            for (const Rows::CKvRowView& view : row->views)
                lines.push_back({view.start, view.end});
        }
        return lines;
    }

    CKvFont* m_font = nullptr;
    int m_advance = 0;
    int m_lineHeight = 0;
};

TEST_F(MultiEditWrapTest, RowsWrapAtSpacesOrCutLongWords)
{
    struct Case {
        const char* what;
        const char16_t* text;
        int width; // in characters; 0: narrower than one character
        std::vector<std::pair<int, int>> lines;
    };
    // The space or tab at a wrap point belongs to no line: "hello world" at 8 gives 0 to 5 and 6
    // to 11, without position 5. Only one is skipped, so in "ab  cd" the second space opens the
    // next line. A row's break does belong to its last line: "de\n" spans 4 to 7.
    const Case cases[] = {
        {"two words, the space skipped", u"hello world", 8, {{0, 5}, {6, 11}}},
        {"fits whole", u"hello world", 11, {{0, 11}}},
        {"a long word is cut", u"abcdefghijkl", 8, {{0, 8}, {8, 12}}},
        {"a character wider than the width", u"abc", 0, {{0, 1}, {1, 2}, {2, 3}}},
        {"one break skipped, the next space starts a line", u"ab  cd", 2, {{0, 2}, {3, 5}, {5, 6}}},
        {"a tab is a wrap point", u"abc\tdef", 5, {{0, 3}, {4, 7}}},
        {"rows wrap on their own", u"abc de\nfg", 4, {{0, 3}, {4, 7}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows;
        rows.Replace(0, 0, c.text, -1);
        // Half a character's width still has to put one character on each line, or wrapping would
        // never advance.
        const int width = c.width > 0 ? WidthFor(c.width) : m_advance / 2 + 2;
        EXPECT_TRUE(rows.Wrap(m_font, nullptr, width));
        EXPECT_EQ(Lines(rows), c.lines);
        // Wrap reports whether it had work to do: nothing for unchanged text at the same width,
        // but a full pass again once the width differs.
        EXPECT_FALSE(rows.Wrap(m_font, nullptr, width)) << "nothing left to wrap";
        EXPECT_TRUE(rows.Wrap(m_font, nullptr, width + m_advance)) << "a new width wraps again";
    }

    Rows unwrapped;
    unwrapped.SetWrapMode(Rows::kWrapNone);
    unwrapped.Replace(0, 0, u"hello world", -1);
    unwrapped.Wrap(m_font, nullptr, WidthFor(3));
    // Without wrapping the row stays one line of 11 characters, although the width has room for 3.
    EXPECT_EQ(Lines(unwrapped), (std::vector<std::pair<int, int>> {{0, 11}}));
}

TEST_F(MultiEditWrapTest, LineCountCountsTheLineAfterAFinalBreak)
{
    struct Case {
        const char16_t* text;
        int lines;
    };
    // A final break opens one more, empty line that has no row of its own: "hello world\n" wraps
    // into two lines at 8 columns and counts 3. An empty text counts 0.
    const Case cases[] = {{u"", 0}, {u"a", 1}, {u"a\n", 2}, {u"a\nb", 2}, {u"hello world\n", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        Rows rows;
        rows.Replace(0, 0, c.text, -1);
        rows.Wrap(m_font, nullptr, WidthFor(8));
        EXPECT_EQ(rows.GetLineCount(), c.lines);
    }
}

TEST_F(MultiEditWrapTest, EveryRowChangedBetweenTwoPassesIsRewrapped)
{
    struct Case {
        const char* what;
        int firstAt;
        const char16_t* first;
        int secondAt;
        const char16_t* second;
    };
    const std::u16string fifty(50, u'x');
    // The text is 20 rows of 11 characters, 220 in all. The second change moves or removes what
    // the first one touched: 50 characters inserted at 0 shift the first change from 100 to 150,
    // and deleting 90 to 110 swallows the six characters inserted at 100. A record of changed rows
    // has to survive both.
    const Case cases[] = {
        {"the second before the first", 100, u"0123456789", 0, fifty.c_str()},
        {"the second after the first", 0, fifty.c_str(), 150, u"0123456789"},
        {"the second removes the first's rows", 100, u"ab\ncd\n", 90, u""},
        {"both at the end", 220, u"tail", 224, u"\nmore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows;
        std::u16string text;
        for (int row = 0; row < 20; ++row)
            text += u"0123456789\n";
        rows.Replace(0, 0, text.c_str(), -1);
        // Gives all rows their views first, so that the two changes below are what the second pass
        // has to deal with.
        rows.Wrap(m_font, nullptr, WidthFor(40));
        rows.Replace(c.firstAt, c.firstAt, c.first, -1);
        // An empty second text stands for a deletion of 20 characters; otherwise the range is
        // empty and the text is inserted.
        rows.Replace(c.secondAt, c.secondAt + (c.second[0] ? 0 : 20), c.second, -1);
        rows.Wrap(m_font, nullptr, WidthFor(40));
        for (Rows::Holder* holder : Checker::Check(rows.Rows())) {
            const Rows::CKvRow* row = holder->GetValue();
            EXPECT_FALSE(row->views.empty())
                << "row " << holder->GetOrdinal(nullptr, 0) << " not rewrapped";
            EXPECT_EQ(holder->GetSize().lines, int(row->views.size()));
        }
    }
}

TEST_F(MultiEditWrapTest, ViewsMeasureAndHitTestTheirColumns)
{
    Rows rows;
    // At 8 columns the first row becomes "hello" and "world\n"; the second view is the one
    // measured.
    rows.Replace(0, 0, u"hello world\nx", -1);
    rows.Wrap(m_font, nullptr, WidthFor(8));
    const Rows::CKvRow* first = rows.Rows().GetFirstLeaf()->GetValue();
    ASSERT_EQ(first->views.size(), 2u);
    const Rows::CKvRowView& second = first->views[1];
    EXPECT_EQ(second.MeasureTo(m_font, nullptr, 3), 3 * m_advance);
    EXPECT_EQ(second.ColumnAt(m_font, nullptr, 2 * m_advance + m_advance / 2), 2)
        << "inside a character: before it";
    // The view's range includes the break, yet a point far to the right gives column 5, after
    // "world", and not 6.
    EXPECT_EQ(second.ColumnAt(m_font, nullptr, 100 * m_advance), 5)
        << "the final break is no column";
}

} // namespace
