/*
 * Checks the conversion of mark-up to plain text and the extraction of words around a position by
 * comparing results with literal strings. The mark-up tests pass through Plain, which swaps in the
 * real code character, converts into a guarded buffer and checks its end before returning the
 * text. The word test calls its function directly on a local array. No state is shared between the
 * tests, so their order does not matter.
 */
#include "engine/text/TextSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Mark-up written with '|' for the code character.
std::u16string Markup(std::u16string text)
{
    // Every '|' is replaced, so a case cannot hold a literal bar as text.
    for (char16_t& ch : text) {
        if (ch == u'|')
            ch = kMarkupCodeChar;
    }
    return text;
}

std::u16string Plain(const std::u16string& markup, bool wide = false, std::size_t capacity = 512)
{
    // Eight extra cells filled with '#' lie past the stated capacity, so an overrun changes a
    // known value inside the vector's own storage.
    std::vector<char16_t> out(capacity + 8, u'#');
    const std::size_t length = EntrSelectionToText(out.data(), capacity, Markup(markup), wide);
    // The returned length excludes the terminating zero. Capacity must be at least 1 to hold it.
    EXPECT_EQ(out[length], 0);
    EXPECT_EQ(out[capacity], u'#') << "written past the capacity";
    return std::u16string(out.data(), length);
}

TEST(TextSelection, SelectionToTextFollowsTheCodes)
{
    struct Case {
        const char* what;
        std::u16string markup;
        bool wide;
        std::u16string plain;
    };
    // Padding runs to an absolute column: in the depth case x lands at column 3 and y at column
    // 11, while z follows directly because column 12 is already past its target. Likewise "ab"
    // plus 18 blanks reaches column 20.
    const Case kCases[] = {
        {"styles dropped", u"|b+bold|b. |cRred|c.", false, u"bold red"},
        {"line breaks", u"a|n1b|n2c|x2d|x1e", false, u"a\r\nb\r\n\r\nc\r\n\r\nde"},
        {"depth pads to the column", u"|d2x|d4y|d1z", false, u"   x       yz"},
        {"gap", u"a|h1b", false, u"a  b"},
        {"tab column", u"ab|Tcx", false, std::u16string(u"ab") + std::u16string(18, u' ') + u"x"},
        {"wide tab column", u"|Tcx", true, std::u16string(50, u' ') + u"x"},
        {"tab text dropped", u"a|TWdrop)b|Tlc", false, u"ab\r\nc"},
        {"wide list", u"a|Lib", true, u"a, b"},
        {"narrow list", u"a|Lib", false, u"ab"},
        {"object text dropped", u"a|Pxx.b|Syy.c", false, u"abc"},
        {"embedded object dropped", u"a|I\u0002v=1\u0005b", false, u"ab"},
        {"digit after R", u"|R1xab", false, u"ab"},
        {"pronunciation group", u"|Ggh\\'e|G. x", false, u"/h\u00E9/ x"},
        {"hidden groups", u"a|Gbhidden|G.b|Gotoo|G.c", false, u"abc"},
        {"label groups", u"|Gclabel;text|G.", false, u"text"},
        {"link group", u"|Gl1,2,3,4,word|G.", false, u"word"},
        {"hash parts of p groups", u"|Gpa#drop#b|G.", false, u"ab"},
        {"middle dot", u"x=@y@", false, u"x=\u00B7y@"},
        {"numbered escape", u"a\\pabb", false, std::u16string(u"a") + char16_t(256 + 1) + u"b"},
        {"unicode escape", u"\\u00e9!", false, u"\u00E9!"},
        {"special sign takes three characters", u"\\sha", false, u"\u2018a"},
        {"code cut at the end", u"ab|", false, u"ab"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Plain(c.markup, c.wide), c.plain);
    }
}

TEST(TextSelection, SelectionOutputIsBounded)
{
    const std::u16string longText(1000, u'a');
    // Output stops 100 short of the capacity: 300 gives 200 characters.
    EXPECT_EQ(Plain(longText, false, 300).size(), 200u);
    // These sizes lie below, at and just above that margin of 100, where an unsigned subtraction
    // could wrap.
    for (std::size_t capacity : {1u, 2u, 50u, 99u, 100u, 101u}) {
        SCOPED_TRACE(capacity);
        EXPECT_LE(Plain(u"|Tc|d4|n2" + longText, true, capacity).size(), capacity - 1);
    }
}

TEST(TextSelection, FindWordAt)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::size_t position;
        int before;
        int after;
        std::u16string word;
    };
    // Runs of blanks or line breaks between words come out as one blank, and a comma ends the
    // extension even when two more words are asked for.
    const Case kCases[] = {
        {"inside a hyphenated word", u"a well-known fact", 4, 0, 0, u"well-known"},
        {"hyphen next to a blank separates", u"word - next", 5, 0, 0, u""},
        {"on a blank", u"two words", 3, 0, 0, u""},
        {"one word after", u"two  words here", 1, 0, 1, u"two words"},
        {"one word before", u"one two three", 9, 1, 0, u"two three"},
        {"strong separator stops", u"one, two", 0, 0, 2, u"one"},
        {"backslash separates", u"a\\b", 2, 0, 0, u"b"},
        {"apostrophe at the start", u"'tis", 2, 0, 0, u"tis"},
        {"apostrophe inside", u"don't go", 0, 0, 0, u"don't"},
        {"position past the end", u"abc", 7, 0, 0, u""},
        {"line breaks between words", u"one\r\ntwo", 0, 0, 1, u"one two"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        char16_t out[64];
        const std::size_t length = TextFindWordAt(out, 64, c.text, c.position, c.before, c.after);
        EXPECT_EQ(std::u16string(out, length), c.word);
    }
    char16_t small[4];
    EXPECT_EQ(TextFindWordAt(small, 4, u"abcdef", 2, 0, 0), 3u);
    // Building the string without a length relies on the terminator, so this also proves that the
    // cut result "abc" ends in zero in the fourth cell.
    EXPECT_EQ(std::u16string(small), u"abc");
}

} // namespace
