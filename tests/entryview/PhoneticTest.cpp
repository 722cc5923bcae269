// Phonetic notation into Unicode IPA characters and into the bytes of an IPA font.

#include "entryview/layout/EntryLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns just the units the converter reports as written. The buffer's own address is expected
// back as the result, so the text is read from the start of out.
std::u16string Convert(std::u16string_view text, std::uint16_t flags, std::size_t room = 64)
{
    std::u16string out(room, u'\0');
    // If the converter left this at -1, the cast below would give npos and the whole zero-filled
    // buffer would come back, so even a conversion that writes nothing has to report 0.
    std::int32_t length = -1;
    // The fourth argument is the exclusive end of the output, so room counts UTF-16 units and a
    // room of 0 makes start and end equal.
    const WCHAR* result = PhoneticToIpa(
        out.data(), text.data(), std::int32_t(text.size()), out.data() + room, &length, flags);
    EXPECT_EQ(result, out.data());
    return out.substr(0, std::size_t(length));
}

// Each key is converted twice: with kTextUnicodeIpa it gives its IPA character, with flags 0 it
// stays as it is.
TEST(Phonetic, SingleKeys)
{
    struct Row {
        char16_t key;
        char16_t ipa;
    };
    const Row rows[] = {{u'\'', 0x02C8}, {u',', 0x02CC}, {u':', 0x02D0}, {u'A', 0x0251},
        {u'C', 0x02A7}, {u'D', 0x00F0}, {u'E', 0x0259}, {u'F', 0x025C}, {u'H', 0x00E6},
        {u'I', 0x026A}, {u'N', 0x014B}, {u'O', 0x0254}, {u'Q', 0x0252}, {u'S', 0x0283},
        {u'T', 0x03B8}, {u'U', 0x028A}, {u'V', 0x028C}, {u'Z', 0x0292}};
    for (const Row& row : rows) {
        const std::u16string key(1, row.key);
        EXPECT_EQ(Convert(key, kTextUnicodeIpa), std::u16string(1, row.ipa)) << char(row.key);
        EXPECT_EQ(Convert(key, 0), key) << char(row.key); // the font byte is the key
    }
    EXPECT_EQ(Convert(u"'A", kTextUnicodeIpa), u"\u02C8\u0251");
    EXPECT_EQ(Convert(u"'A", 0), u"\x27\x41");
    // Capitals without a row write nothing; other characters are copied.
    for (char16_t capital : std::u16string_view(u"BGJKLMPRWXY"))
        EXPECT_EQ(Convert(std::u16string(1, capital), kTextUnicodeIpa), u"") << char(capital);
    EXPECT_EQ(Convert(u"haus", kTextUnicodeIpa), u"haus");
    // Keys and plain letters mix in one word: the stress key and U are replaced, while h, a and s
    // pass through.
    EXPECT_EQ(Convert(u"'haUs", kTextUnicodeIpa), u"\u02C8ha\u028As");
}

// Each pair is fed in as a four-character "\p" escape and as one packed code unit; both forms must
// give the same output.
TEST(Phonetic, PairsByLettersAndByCode)
{
    struct Row {
        const char* key;
        char16_t byte;
        std::u16string ipa;
    };
    // The byte is one unit even where the IPA takes two: "av" is 0x85 in the font but U+0251 plus
    // a combining tilde in Unicode.
    const Row rows[] = {{"ag", 0x80, u"\u00E3"}, {"ew", 0x81, u"\u1EBD"}, {"iv", 0x82, u"\u0129"},
        {"og", 0x83, u"\u00F5"}, {"uv", 0x84, u"\u0169"}, {"av", 0x85, u"\u0251\u0303"},
        {"cv", 0x86, u"\u0254\u0303"}, {"ev", 0x87, u"\u0259\u0303"}, {"el", 0x88, u"\u03B5"},
        {"ex", 0x89, u"\u03B5\u0303"}, {"ou", 0x8A, u"\u0153"}, {"ov", 0x8B, u"\u0153\u0303"},
        {"Be", 0x8C, u"\u03B2"}, {"ch", 0x8D, u"\u00E7"}, {"vh", 0x8E, u"\u0263"},
        {"hi", 0x8F, u"\u0265"}, {"nh", 0x90, u"\u0272"}, {"oh", 0x91, u"\u00F8"},
        {"Rc", 0x92, u"\u0280"}, {"xc", 0x93, u"\u03C7"}, {"or", 0x94, u"\u0278"},
        {"ye", 0x95, u"\u028E"}, {"iw", 0x98, u"\u0045\u0049"}, {"ek", 0x99, u"\u025A"},
        {"Tt", 0x9A, u"\u25C2"}, {"Xo", 0x9B, u"\u01C1"}, {"Li", 0x9C, u"\uFFE2"},
        {"aj", 0x9D, u"\u0250"}, {"as", 0x9E, u"\u0101"}, {"ae", 0x9F, u"\u00E4"},
        {"es", 0xA1, u"\u0113"}, {"is", 0xA2, u"\u012B"}, {"os", 0xA3, u"\u014D"},
        {"oe", 0xA5, u"\u00F6"}, {"uc", 0xA7, u"\u00F9"}, {"ud", 0xA8, u"\u00FC"},
        {"ue", 0xA9, u"\u00FB"}, {"us", 0xAA, u"\u016B"}, {"Jq", 0xAB, u"\u02BC"},
        {"rb", 0xAD, u"\u02B3"}, {"aw", 0xAE, u"\u0252\u0303"}, {"Xs", 0xB1, u"\u0294"},
        {"zv", 0xB2, u"\u01EF"}};
    // The position in this string is the letter's index in the code: a is 0, A is 26, the digit 0
    // is 52.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const Row& row : rows) {
        const std::u16string escape
            = u"\\p" + std::u16string(1, char16_t(row.key[0])) + char16_t(row.key[1]);
        // For "Be", B is 27 and e is 4, so the code is 0x100 + 64 * 27 + 4 = 0x7C4. Indexes end at
        // 61, so the second never spills into the first.
        const char16_t code = char16_t(
            0x100 + 64 * letters.find(row.key[0]) + letters.find(row.key[1]));
        EXPECT_EQ(Convert(escape, kTextUnicodeIpa), row.ipa) << row.key;
        EXPECT_EQ(Convert(escape, 0), std::u16string(1, row.byte)) << row.key;
        EXPECT_EQ(Convert(std::u16string(1, code), kTextUnicodeIpa), row.ipa) << row.key;
        EXPECT_EQ(Convert(std::u16string(1, code), 0), std::u16string(1, row.byte)) << row.key;
    }
    // The whole escape is consumed; its letters are not copied as text.
    EXPECT_EQ(Convert(u"\\pqq", kTextUnicodeIpa), u"");      // no row
    EXPECT_EQ(Convert(u"\u4E00", kTextUnicodeIpa), u"");     // no row for the code
    EXPECT_EQ(Convert(u"a\\pa", kTextUnicodeIpa), u"a");     // cut by the end: nothing
    EXPECT_EQ(Convert(u"a\\p", kTextUnicodeIpa), u"a");
}

TEST(Phonetic, OutputStopsAtItsEnd)
{
    // Six symbols into three units: the first three are kept and the rest dropped.
    EXPECT_EQ(Convert(u"'A'A'A", kTextUnicodeIpa, 3), u"\u02C8\u0251\u02C8");
    // A pair of two code points that does not fit is left out whole.
    EXPECT_EQ(Convert(u"x\\pav", kTextUnicodeIpa, 2), u"x");
    EXPECT_EQ(Convert(u"abc", kTextUnicodeIpa, 0), u"");
}

} // namespace
