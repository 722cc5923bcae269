/*
 * Checks prefix and suffix tests, character and substring replacement, line-break handling and
 * number parsing. Most rewriting happens in the caller's array, which is why those texts are
 * writable arrays and not literals; substring replacement allocates its result, and the caller
 * frees it.
 */
#include "framework/base/TextRewriting.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextValues.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextRewriting, RewritesText)
{
    EXPECT_TRUE(StartsWith(u"prefix", u"pre"));
    EXPECT_FALSE(StartsWith(u"prefix", u"Pre"));
    EXPECT_FALSE(EndsWith(nullptr, u"x"));
    EXPECT_TRUE(EndsWith(u"file.xml", u".xml"));

    WCHAR text[] = u"a-b-c";
    EXPECT_EQ(ReplaceChar(text, u'-', u'+'), 2);
    EXPECT_EQ(std::u16string(text), u"a+b+c");
    WCHAR translate[] = u"xyz-q";
    EXPECT_EQ(TranslateChars(translate, u"xyz", u"_"), 3);
    EXPECT_EQ(std::u16string(translate), u"___-q");

    WCHAR* replaced = nullptr;
    // Matches do not overlap, so three letters hold one pair and the odd one stays.
    EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b", &replaced), 1);
    EXPECT_EQ(std::u16string(replaced), u"ba");
    KvFree(replaced);
    EXPECT_EQ(ReplaceAll(u"x.y.z", u".", u"::", nullptr), 2);

    const WCHAR* lines = u"ab\r\ncd";
    EXPECT_EQ(FindLineBreak(lines, -1), lines + 2);
    // Only the first two units are searched, and the CR is the third.
    EXPECT_EQ(FindLineBreak(lines, 2), nullptr);
    const WCHAR* lf = u"ab\ncd";
    EXPECT_EQ(FindLineBreak(lf, -1), lf + 2);

    WCHAR mixed[] = u"a\r\nb\rc\nd";
    NormalizeNewlines(mixed);
    EXPECT_EQ(std::u16string(mixed), u"a\nb\nc\nd");
    WCHAR cr[] = u"a\rb";
    CrToLf(cr);
    EXPECT_EQ(std::u16string(cr), u"a\nb");

    WCHAR small[4] = u"\n\n";
    // A second CR LF would need five units with the terminator, so it is left out whole.
    LfToCrLfInPlace(small, 4);
    EXPECT_EQ(std::u16string(small), u"\r\n");
    WCHAR room[8] = u"a\nb";
    LfToCrLfInPlace(room, 8);
    EXPECT_EQ(std::u16string(room), u"a\r\nb");

    // Blanks and a sign may come before the digits, and the 'x' ends the number.
    EXPECT_EQ(WideToInt(u"  -12x"), -12);
    EXPECT_EQ(WideToInt(u"abc"), 0);
    EXPECT_EQ(WideToInt(u"99999999999"), 2147483647);
}

} // namespace
