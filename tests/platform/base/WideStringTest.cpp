/*
 * Checks the wide string functions for length, copying, comparison and number reading against
 * tables of expected results. Copies go into storage filled with '#', so a write beyond the
 * terminator shows up. Comparison results are reduced to their sign before being compared with the
 * table.
 */
#include "platform/base/WideString.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The comparison functions promise only the sign of their result, so it is reduced to -1, 0 or 1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(WideString, LengthCopyAndConcatenate)
{
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u""), 0);
    EXPECT_EQ(lstrlenW(u"\u017Elu\u0165"), 4);

    // The buffer starts uninitialised, so the copy has to come first: lstrcatW looks for the
    // terminator that lstrcpyW wrote.
    char16_t buffer[8];
    EXPECT_EQ(lstrcpyW(buffer, u"ab"), buffer);
    EXPECT_EQ(std::u16string(lstrcatW(buffer, u"cd")), u"abcd");

    struct Case {
        int maxLength;
        std::u16string expected;
    };
    // The limit counts the terminator, so 3 leaves room for "ab". With 6 the text fits and the
    // unit after its NUL must stay '#', which means the rest is not padded with zeros.
    const Case cases[] = {{1, u""}, {3, u"ab"}, {5, u"abcd"}, {6, u"abcd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLength);
        std::u16string target(8, u'#');
        lstrcpynW(target.data(), u"abcd", c.maxLength);
        EXPECT_EQ(std::u16string(target.c_str()), c.expected);
        EXPECT_EQ(target[c.expected.size() + 1], u'#') << "nothing written past the terminator";
    }
    // A limit of 0 writes nothing, not even a terminator.
    char16_t untouched[2] = {u'x', 0};
    lstrcpynW(untouched, u"abc", 0);
    EXPECT_EQ(untouched[0], u'x');
}

TEST(WideString, ComparesOrdinallyWithAsciiCaseFolding)
{
    struct Case {
        const char16_t* left;
        const char16_t* right;
        std::size_t count;
        int exact; // wcscmp / wcsncmp
        int ignoreCase; // _wcsicmp / _wcsnicmp
    };
    // The '[' row fixes the direction of folding. '[' is 0x5B and 'a' is 0x61, so folding to lower
    // case puts '[' first; folding to upper case would compare it with 'A', 0x41, and turn the
    // sign round.
    const Case cases[] = {
        {u"abc", u"abc", 3, 0, 0}, {u"ABC", u"abc", 3, -1, 0}, {u"abc", u"abd", 3, -1, -1},
        {u"ab", u"abc", 3, -1, -1}, {u"Settings", u"SETTINGS", 8, 1, 0},
        {u"abcX", u"ABCy", 3, 1, 0}, {u"\u00C9", u"\u00E9", 1, -1, -1}, // only A-Z fold
        {u"\xFFFF", u"a", 1, 1, 1}, // code units compare unsigned
        {u"[", u"a", 1, -1, -1}, // '[' sorts after 'Z' but before 'a'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << WideToUtf8(c.left) << " vs " << WideToUtf8(c.right) << ", count " << c.count);
        const std::u16string left(c.left);
        const std::u16string right(c.right);
        // The functions without a count see the whole strings, so they are skipped for "abcX" and
        // "ABCy", where the expected signs cover the first three units only.
        const bool wholeStrings = c.count >= std::max(left.size(), right.size());
        if (wholeStrings) {
            EXPECT_EQ(Sign(wcscmp(c.left, c.right)), c.exact);
            EXPECT_EQ(Sign(_wcsicmp(c.left, c.right)), c.ignoreCase);
        }
        EXPECT_EQ(Sign(wcsncmp(c.left, c.right, c.count)), c.exact);
        EXPECT_EQ(Sign(_wcsnicmp(c.left, c.right, c.count)), c.ignoreCase);
        // Swapping the arguments must flip the sign, and equality stays 0.
        EXPECT_EQ(Sign(_wcsnicmp(c.right, c.left, c.count)), -c.ignoreCase);
    }
}

TEST(WideString, ReadsLeadingDecimalNumbers)
{
    struct Case {
        const char16_t* text;
        int value;
    };
    // Reading skips leading blanks, takes one sign and stops at the first unit that is no digit.
    // In "- 5" no digit follows the sign, so the value is 0. Numbers outside 32 bits stop at the
    // nearest limit, for _wtol as well as _wtoi.
    const Case cases[] = {
        {u"42", 42},
        {u"  -17px", -17},
        {u"+8", 8},
        {u"", 0},
        {u"abc", 0},
        {u"- 5", 0},
        {u"\t\n12", 12},
        {u"2147483647", INT32_MAX},
        {u"99999999999999999999", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        EXPECT_EQ(_wtoi(c.text), c.value);
        EXPECT_EQ(_wtol(c.text), c.value);
    }
}

} // namespace
