/*
 * Checks the conversion between UTF-8 and UTF-16, first with valid text in both directions and
 * then with broken input, which must yield U+FFFD instead of failing.
 */
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

namespace {

struct UtfCase {
    const char* what;
    std::string utf8;
    std::u16string wide;
};

TEST(Utf, ConvertsBothWays)
{
    // The explicit length 3 keeps the zero inside the text, where a plain literal would end at it.
    // 7F and C2 80 sit on either side of the step from one byte to two.
    const UtfCase cases[] = {
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"empty", "", u""},
        {"last ASCII character and the first after it", "\x7F\xC2\x80", u"\u007F\u0080"},
        {"a null inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"ASCII then two bytes at the end", "path/x\xC3\xA9", u"path/x\u00E9"},
    };
    for (const UtfCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    }
}

TEST(Utf, ReplacesBrokenSequences)
{
    // Tested one way only: U+FFFD encodes as EF BF BD, so the broken bytes cannot come back.
    const UtfCase cases[] = {
        {"cut three-byte sequence", "a\xE2\x82", u"a\uFFFD"},
        {"stray continuation", "\x80x", u"\uFFFDx"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const UtfCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
    EXPECT_EQ(WideToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(u"ab\xDC00"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToWide("ab\xFF"), u"ab\uFFFD");
}

} // namespace
