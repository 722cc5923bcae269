/*
 * Exercises conversion between narrow engine text and wide characters, the bounded buffer helpers,
 * case mapping and the code-page tables. The encoding mode, the character tables and the
 * suppression list are state that the tested functions share, so a test installs them with
 * TextInitCharTables, TextSetEncodingMode or TextSetSuppressionList before the calls that depend
 * on them. Many tests walk a table of cases, with SCOPED_TRACE identifying the row that fails. For
 * the bounded copy, the whole-character cut and the case kind, a simple loop inside the test
 * computes the expected answer and the engine function must agree with it. Buffers filled with '#'
 * reveal writes outside the permitted range.
 */
#include "engine/text/EngineText.h"

#include "engine/text/AccentTable.h"
#include "engine/text/TextCharTablesScope.h"
#include "tests/engine/text/TextFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns the text up to the zero that TextToWide writes. With options 0 the call returns the
// start of the buffer, not the end, so the length has to come from the terminator.
std::u16string ToWide(const char* text, std::size_t capacity = 64)
{
    std::vector<char16_t> buffer(capacity, u'#');
    TextToWide(text, buffer.data(), buffer.data() + buffer.size(), 0);
    return std::u16string(buffer.data());
}

// Takes the length from the returned end pointer, so a character that is written as nothing comes
// back as an empty string.
std::string Encode(char16_t ch)
{
    char buffer[32] = {};
    char* end = TextEncodeChar(buffer, ch, buffer + sizeof(buffer));
    return std::string(buffer, end);
}

// The text is a std::string so that a row can be built with an explicit length and carry bytes
// after a zero. A decoder that read past the terminator of a cut escape would pick up the Z placed
// there and fail the row.
struct DecodeCase {
    const char* what;
    std::string text; // may hold bytes behind its terminator
    int mode;
    std::u16string expected;
};

TEST(EngineText, DecodesEscapesToWide)
{
    TextInitCharTables(kWesternDescription);
    // The two numbered pairs fit 256 + (first - 1) * 64 + (second - 1), with a as 1 and b as 2:
    // "ab" gives 256 + 0 + 1 = 0x101 and "ba" gives 256 + 64 + 0 = 0x140. The mark written as a
    // double quote is a caron on c but a ring on a. An escape that is cut short or unknown comes
    // out as its own characters, beginning with the backslash.
    const DecodeCase cases[] = {
        {"two backslashes", "a\\\\b", 2, u"a\\b"},
        {"unicode, small digits", "\\u00e9", 2, u"\u00E9"},
        {"unicode, capital digits", "\\u00E9", 2, u"\u00E9"},
        {"numbered pair", "\\pab", 2, u"\u0101"},
        {"numbered pair, second row", "\\pba", 2, u"\u0140"},
        {"pair outside the 62 letters decodes to 0 and is dropped", "x\\pa!y", 2, u"xy"},
        {"acute", "\\'e", 2, u"\u00E9"},
        {"caron", "\\\"c", 2, u"\u010D"},
        {"capital with diaeresis", "\\:A", 2, u"\u00C4"},
        {"ring on a", "\\\"a", 2, u"\u00E5"},
        {"Greek", "\\ga\\gb", 2, u"\u03B1\u03B2"},
        {"ligature", "\\@s", 2, u"\u00DF"},
        {"special sign 3", "\\sc", 2, u"\u2026"},
        {"symbol escape", "\\ab", 2, u";"},
        {"code-page byte", "\xE9t\xE9", 2, u"\u00E9t\u00E9"},
        {"byte of no character is dropped", "a\x80z", 2, u"az"},
        {"mode 5: backslash is one byte", "a\\\\b\\u00e9", 5, u"a\\\\b\\u00e9"},
        {"cut unicode escape", std::string("ab\\u1\0ZZ", 8), 2, u"ab\\u1"},
        {"lone trailing backslash", std::string("x\\\0Z", 4), 2, u"x\\"},
        {"cut pair escape", std::string("\\pa\0Z", 5), 2, u"\\pa"},
        {"cut accent escape", std::string("\\'\0Z", 4), 2, u"\\'"},
        {"unknown letter after a mark", "\\'?", 2, u"\\'?"},
        {"unknown escape", "\\q", 2, u"\\q"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode outlives the call, so each row sets its own; otherwise the mode 5 row would
        // change how the rows after it are read.
        TextSetEncodingMode(c.mode);
        EXPECT_EQ(ToWide(c.text.c_str()), c.expected);
    }
}

TEST(EngineText, NextCharAgreesWithDecoding)
{
    const struct {
        const char* text;
        int mode;
        std::ptrdiff_t length;
    } cases[] = {
        {"\\\\", 2, 2},
        {"\\pab", 2, 4},
        {"\\u00e9", 2, 6},
        {"\\'e", 2, 3},
        {"a", 2, 1},
        {"\\\\", 5, 1},
        {"\\u00e9", 5, 1},
        {"\\u12", 2, 1},
        {"\\", 2, 1},
        {"", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextSetEncodingMode(c.mode);
        EXPECT_EQ(TextNextChar(c.text) - c.text, c.length);
        char16_t ch = 0;
        EXPECT_EQ(TextDecodeChar(c.text, ch) - c.text, c.length);
    }
}

struct EncodeCase {
    const char* what;
    char16_t ch;
    // Indexed by mode - 1, because the modes count from 1.
    const char* byMode[5]; // modes 1 to 5
};

// For a letter the code page lacks, such as U+0159, mode 1 falls back to the bare letter, modes 2,
// 3 and 5 write the accent escape, and mode 4 writes the decimal reference (0x159 = 345). Mode 2
// uses the escape even where the code page has the letter. A character outside the repertoire is
// dropped in mode 5 but becomes a star or an x in mode 1.
TEST(EngineText, EncodesWideInEachMode)
{
    TextInitCharTables(kWesternDescription);
    const EncodeCase cases[] = {
        {"letter of the code page", u'\u00E9', {"\xE9", "\\'e", "\xE9", "\xE9", "\xE9"}},
        {"letter outside the code page", u'\u0159', {"r", "\\\"r", "\\\"r", "&#345;", "\\\"r"}},
        {"ligature outside the code page", u'\u0153', {"oe", "\\@o", "\\@o", "&#339;", "\\@o"}},
        {"ligature in the code page", u'\u00DF', {"\xDF", "\\@s", "\xDF", "\xDF", "\xDF"}},
        {"special sign", u'\u2026', {"...", "\\sc", "\\sc", "&#8230;", "\\sc"}},
        {"special sign without a spelling", u'\u2020', {"*", "\\sd", "\\sd", "&#8224;", "\\sd"}},
        {"outside the repertoire", u'\u4E00', {"*", "\\u4E00", "\\u4E00", "&#19968;", ""}},
        {"not-equal sign", u'\u2260', {"x", "\\u2260", "\\u2260", "&#8800;", ""}},
        {"backslash", u'\\', {"\\\\", "\\\\", "\\\\", "\\\\", "\\\\"}},
        {"plain byte", u'{', {"{", "{", "{", "{", "{"}},
    };
    for (const EncodeCase& c : cases) {
        for (int mode = 1; mode <= 5; ++mode) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            TextSetEncodingMode(mode);
            EXPECT_EQ(Encode(c.ch), c.byMode[mode - 1]);
        }
    }
}

// TextPutLetter starts from a class and a letter number, and its results differ in places from
// TextEncodeChar: in mode 1 it writes a single backslash where the encoder doubles it, and in mode
// 5 it puts 0x1C before a brace that the encoder writes bare.
TEST(EngineText, PutLetterWritesSymbolsAndSuppressedPairs)
{
    const struct {
        const char* what;
        int mode;
        int accent;
        int letter;
        // The second letter of a numbered pair, so letter 1 with extra 2 gives "\\pab"; the other
        // classes here pass 0.
        int extra;
        const char* expected;
    } cases[] = {
        {"backslash symbol doubled", 2, kClassSymbol, kSymbolBackslash, 0, "\\\\"},
        {"backslash symbol single in mode 1", 1, kClassSymbol, kSymbolBackslash, 0, "\\"},
        {"brace after 0x1C in mode 5", 5, kClassSymbol, 33, 0, "\x1C{"},
        {"brace plain in mode 2", 2, kClassSymbol, 33, 0, "{"},
        {"plain capital", 2, kClassPlain, 32, 0, "A"},
        {"numbered pair", 2, kClassNumbered, 1, 2, "\\pab"},
        {"special sign 2 suppressed", 2, kClassSpecial, 2, 0, ""},
        {"special sign 3 kept", 2, kClassSpecial, 3, 0, "\\sc"},
        // The spellings of the special signs in mode 1.
        {"ellipsis spelled", 1, kClassSpecial, 3, 0, "..."},
        {"less-than spelled", 1, kClassSpecial, 7, 0, "<"},
        {"dash spelled", 1, kClassSpecial, 13, 0, "-"},
        {"trade mark spelled", 1, kClassSpecial, 15, 0, "TM"},
        {"greater-than spelled", 1, kClassSpecial, 16, 0, ">"},
        {"copyright spelled", 1, kClassSpecial, 24, 0, "(c)"},
        {"left guillemet spelled", 1, kClassSpecial, 26, 0, "<<"},
        {"right guillemet spelled", 1, kClassSpecial, 38, 0, ">>"},
        {"quarter spelled", 1, kClassSpecial, 39, 0, "1/4"},
        {"half spelled", 1, kClassSpecial, 40, 0, "1/2"},
        {"three quarters spelled", 1, kClassSpecial, 41, 0, "3/4"},
        {"multiplication spelled", 1, kClassSpecial, 43, 0, "x"},
        {"other sign spelled as a star", 1, kClassSpecial, 5, 0, "*"},
        {"other sign 42 spelled as a star", 1, kClassSpecial, 42, 0, "*"},
    };
    // The list holds letter numbers of the special class and ends with 0. Sign 2 is on it and is
    // written as nothing, while sign 3 is not. The signs spelled out in mode 1 must stay off this
    // list, since it remains in force for the whole loop.
    static const std::uint8_t kSuppressed[] = {1, 2, 8, 9, 10, 11, 0};
    TextSetSuppressionList(kClassSpecial, kSuppressed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextSetEncodingMode(c.mode);
        char buffer[16] = {};
        char* end = TextPutLetter(buffer, c.accent, c.letter, c.extra, buffer + sizeof(buffer));
        EXPECT_EQ(std::string(buffer, end), c.expected);
    }
}

TEST(EngineText, OutputStopsBeforeEndAndIsTerminated)
{
    // The end passed below is wide + 3, which leaves the fourth element as a guard. Three places
    // hold two characters and the terminator, so "abcdef" becomes "ab".
    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(TextToWide("abcdef", wide, wide + 3, 0), wide);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(wide[3], u'#');
    EXPECT_EQ(TextToWide("abcdef", wide, wide + 3, kTextToWideReturnEnd), wide + 2);
    EXPECT_EQ(TextToWide("abc", wide, wide, 0), wide); // no room: nothing written
    // Still the letter from the calls before: with an empty range there is no place even for a
    // terminator.
    EXPECT_EQ(wide[0], u'a');

    char16_t range[8];
    TextRangeToWide("\\u00e9xyz", 4, range, range + 8); // the escape does not fit the range
    EXPECT_EQ(std::u16string(range), u"\\u00");

    char narrow[4] = {'#', '#', '#', '#'};
    // The escape for U+0159 takes three bytes in the start-up mode, and only two are available.
    // The call returns the start and leaves the buffer untouched.
    EXPECT_EQ(TextEncodeChar(narrow, u'\u0159', narrow + 2), narrow); // escape: whole or nothing
    EXPECT_EQ(narrow[0], '#');
    EXPECT_EQ(TextCopyBounded(narrow, "abcdef", 10, narrow + 3), narrow + 2);
    EXPECT_STREQ(narrow, "ab");
    EXPECT_EQ(TextDoubleBackslashes("a\\b", narrow, narrow + 3), narrow + 1); // "\\" does not fit
    EXPECT_STREQ(narrow, "a");
    // Four digits and a terminator need five bytes. Unlike the refused escape above, this failure
    // still leaves a valid empty string behind.
    EXPECT_EQ(TextNumberToText(narrow, narrow + 3, 10, 1234), narrow);
    EXPECT_STREQ(narrow, "");
}

TEST(EngineText, ABoundedCopyStopsAtTheTextTheCountOrTheRoom)
{
    // The plain byte loop the copy stands for.
    const auto plain = [](char* out, const char* in, std::size_t n, const char* end) {
        // With no room at all, not even the terminator may be written.
        if (out >= end)
            return out;
        // The order of the tests matters: null is ruled out first, and the count is checked before
        // the byte is read, so nothing behind the count is touched. Stopping while one place is
        // left keeps room for the zero, so six letters in a room of 6 give five.
        for (std::size_t i = 0; in && i < n && in[i] != 0 && end - out > 1; ++i)
            *out++ = in[i];
        *out = 0;
        return out;
    };
    const struct {
        const char* in;
        std::size_t n;
        std::size_t room;
    } kCases[] = {
        {"abcdef", 10, 16}, {"abcdef", 3, 16}, {"abcdef", 10, 4}, {"abcdef", 6, 7},
        {"abcdef", 6, 6}, {"abcdef", 0, 8}, {"", 5, 8}, {"abc", 5, 1}, {"abc", 5, 0},
        {nullptr, 5, 8}, {"abc", static_cast<std::size_t>(-1), 8},
    };
    for (const auto& c : kCases) {
        // A std::string may not be built from a null pointer, so the null row needs a name of its
        // own.
        SCOPED_TRACE(std::string(c.in ? c.in : "(null)") + " " + std::to_string(c.n) + " "
            + std::to_string(c.room));
        std::array<char, 16> mine;
        std::array<char, 16> theirs;
        // Both arrays start alike, so comparing them whole also covers the bytes behind the
        // terminator and beyond the room.
        mine.fill('#');
        theirs.fill('#');
        const char* mineEnd = TextCopyBounded(mine.data(), c.in, c.n, mine.data() + c.room);
        const char* theirEnd = plain(theirs.data(), c.in, c.n, theirs.data() + c.room);
        // The ends lie in different arrays, so only their distances from the start can be
        // compared.
        EXPECT_EQ(mineEnd - mine.data(), theirEnd - theirs.data());
        EXPECT_EQ(mine, theirs);
    }
}

TEST(EngineText, AWholeCutEndsAtACharacterWithinTheBound)
{
    // The character walk the cut stands for.
    const auto plain = [](const std::string& text, std::size_t maxBytes) {
        const char* at = text.c_str();
        const char* const end = at + text.size();
        while (at < end) {
            const char* next = TextNextChar(at);
            // TextNextChar stays in place at a zero byte, so without the first test a zero inside
            // the text would loop forever. The second test refuses a character whose last byte
            // passes the bound: "caf\\'e" is six bytes long, so a bound of 5 leaves "caf".
            if (next == at || static_cast<std::size_t>(next - text.c_str()) > maxBytes)
                break;
            at = next;
        }
        return std::string(text.c_str(), at);
    };
    // The explicit length keeps the bytes after the inner zero; built from the literal alone, the
    // string would end at "ab".
    const std::string withZero("ab\0cd", 5);
    const struct {
        std::string text;
        std::size_t maxBytes;
    } kCases[] = {
        {"house", 254}, {"house", 5}, {"house", 4}, {"", 3}, {"a", 0},
        {"caf\\'e", 254}, {"caf\\'e", 5}, {"caf\\'e", 6}, {"ab\\'", 254}, {"ab\\", 254},
        {"x\\pab", 254}, {"x\\pab", 4}, {"x\\u00e9y", 254}, {"x\\u00e9y", 6},
        {"\\\\", 254}, {"\\\\", 1}, {withZero, 254}, {withZero, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.maxBytes));
        EXPECT_EQ(TextCutWhole(c.text, c.maxBytes), plain(c.text, c.maxBytes));
    }
}

TEST(EngineText, BoundedStringHelpers)
{
    char buffer[16];
    EXPECT_STREQ(TextStrCopy(buffer, sizeof(buffer), "abc"), "abc");
    // Sixteen bytes hold 15 characters and the terminator, so 12 of the appended letters fit after
    // "abc". The next append finds the buffer full and changes nothing.
    EXPECT_STREQ(TextStrAppend(buffer, sizeof(buffer), "defghijklmnopqrstu"), "abcdefghijklmno");
    EXPECT_STREQ(TextStrAppend(buffer, sizeof(buffer), "x"), "abcdefghijklmno");
    char doubled[16];
    TextDoubleBackslashes("c:\\a\\", doubled, doubled + sizeof(doubled));
    EXPECT_STREQ(doubled, "c:\\\\a\\\\");
    char number[16];
    // The comma operator discards the returned end pointer and hands the start of the buffer to
    // the comparison.
    EXPECT_STREQ((TextNumberToText(number, number + 16, 16, 255), number), "ff");
    EXPECT_STREQ((TextNumberToText(number, number + 16, 10, 0), number), "0");
    EXPECT_STREQ((TextNumberToText(number, number + 16, 10, 4294967295u), number), "4294967295");
    char* copy = TextDup("word");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "word");
    // The copy belongs to the caller and comes from new[], so it must be released with delete[].
    delete[] copy;
    EXPECT_EQ(TextDup(nullptr), nullptr);

    char16_t wide[8];
    // The two-byte and the three-byte sequence each become one wide character.
    TextUtf8ToWide("a\xC3\xA9\xE2\x82\xAC", wide, wide + 8);
    EXPECT_EQ(std::u16string(wide), u"a\u00E9\u20AC");
    TextUtf8ToWide("a\xE2\x82", wide, wide + 8); // cut sequence: one replacement, no over-read
    EXPECT_EQ(std::u16string(wide), u"a\uFFFD\uFFFD");
}

TEST(EngineText, WideToCodePageForRegistryValues)
{
    // The size counts the terminator: "abc" fits in 4, "abcd" does not. The Central European text
    // is split into two literals because an a directly after \xE8 would be read as another hex
    // digit.
    const struct {
        const char* what;
        const char16_t* wide;
        std::size_t size;
        unsigned codePage;
        const char* expected; // null: the call fails
    } cases[] = {
        {"Western", u"caf\u00E9", 8, 1252, "caf\xE9"},
        {"Central European", u"\u010Das", 8, 1250,
            "\xE8"
            "as"},
        {"UTF-8", u"caf\u00E9", 8, 65001, "caf\xC3\xA9"},
        {"exactly fits with the terminator", u"abc", 4, 1252, "abc"},
        {"one byte short", u"abcd", 4, 1252, nullptr},
        {"no buffer size", u"a", 0, 1252, nullptr},
        {"unknown code page", u"a", 8, 1, nullptr},
        {"no text", nullptr, 8, 1252, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char out[8] = {};
        char* result = TextWideToCodePage(out, c.wide, c.size, c.codePage);
        // A failed call is recognised by its null result alone; what it leaves in the buffer is
        // not checked.
        if (!c.expected) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        EXPECT_EQ(result, out);
        EXPECT_STREQ(out, c.expected);
    }
    EXPECT_EQ(TextWideToCodePage(nullptr, u"a", 8, 1252), nullptr);
}

TEST(EngineText, CaseMappingAndTests)
{
    TextInitCharTables(kWesternDescription);
    EXPECT_EQ(TextToUpper('0'), '0');
    EXPECT_EQ(TextToUpper('a'), 'A');
    EXPECT_EQ(TextToLower('Q'), 'q');
    EXPECT_EQ(TextToUpper(0xE9), 0xC9); // e acute to E acute through the composite table
    EXPECT_EQ(TextToLower(0xC9), 0xE9);
    EXPECT_EQ(TextToUpper(0xEB), 0xEB); // no capital e with diaeresis in this code page
    EXPECT_TRUE(TextIsLower(0xE9));
    EXPECT_TRUE(TextIsUpper(0xC9));
    EXPECT_FALSE(TextIsLower('5'));
    EXPECT_FALSE(TextIsUpper('!'));

    // Kind 1 is capitals throughout, 2 a leading capital with no other, 3 a mixture, and 0 no
    // capitals. A single capital letter counts as 2, not 1, and an accent escape is judged as one
    // letter.
    const struct {
        const char* text;
        int kind;
    } kinds[] = {
        {"A", 2},
        {"Abc", 2},
        {"ABC", 1},
        {"McDonald", 3},
        {"abc", 0},
        {"aBc", 3},
        {"\\'Ecole", 2},
        {"", 0},
    };
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextCaseKind(c.text), c.kind);
    }

    // Every plain byte in every place of a short text: the case kind agrees with what
    // TextIsLower and TextIsUpper say of the byte.
    const auto caseOf = [](unsigned char byte) {
        return TextIsLower(byte) ? 1 : TextIsUpper(byte) ? 2 : 0;
    };
    // Bytes without case are passed over, so the first letter, not the first byte, decides: "5BC"
    // has B as its leading capital and C as a later one, which makes kind 1.
    const auto plainKind = [&caseOf](const std::string& text) {
        int letters = 0;
        bool firstCapital = false;
        bool smallAfter = false;
        bool capitalAfter = false;
        for (const char c : text) {
            const int letterCase = caseOf(static_cast<unsigned char>(c));
            if (letterCase == 0)
                continue;
            // The counter is read before it is raised, so only the first cased letter sets
            // firstCapital; later letters set one of the two flags through the conditional
            // assignment.
            if (letters++ == 0)
                firstCapital = letterCase == 2;
            else
                (letterCase == 1 ? smallAfter : capitalAfter) = true;
        }
        if (!firstCapital)
            return capitalAfter ? 3 : 0;
        // Must come before the last return, which would call a lone capital kind 1 because no
        // small letter follows it.
        if (letters == 1)
            return 2;
        return !smallAfter ? 1 : capitalAfter ? 3 : 2;
    };
    // Starts at 1 because a zero byte would end the text.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\\')
            continue; // an escape, not a byte of its own
        const char c = static_cast<char>(byte);
        // Puts the byte alone, after a small letter, after a capital, before two small letters and
        // before two capitals, so that it is met both as the leading letter and as a later one.
        for (const std::string& text : {std::string(1, c), "a" + std::string(1, c),
                 "A" + std::string(1, c), std::string(1, c) + "bc", std::string(1, c) + "BC"}) {
            SCOPED_TRACE(byte);
            EXPECT_EQ(TextCaseKind(text.c_str()), plainKind(text));
        }
    }

    // An array rather than a pointer to the literal, since the text is changed in place. The
    // letter inside the accent escape and the code-page byte are raised, while the sharp s escape
    // stays as it is.
    char whole[] = "\\'e\\@s\xE9x";
    TextUpperInPlace(whole, kUpperWholeText);
    EXPECT_STREQ(whole, "\\'E\\@s\xC9X");
    char first[] = "\\'ecole";
    // The first character is the whole escape, so the capital lands on its third byte.
    TextUpperInPlace(first, kUpperFirstChar);
    EXPECT_STREQ(first, "\\'Ecole");

    char mark = 0;
    EXPECT_EQ(TextBaseLetter(0xE9, mark), 'e');
    EXPECT_EQ(mark, '\'');
    EXPECT_EQ(TextBaseLetter('x', mark), 'x');
    // The mark is set back to 0 for a plain letter, so the apostrophe from the call before does
    // not linger.
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(TextLigaturePartner('O'), 'E');
    EXPECT_EQ(TextLigaturePartner('i'), 'j');
    EXPECT_EQ(TextLigaturePartner('b'), 0);
}

TEST(EngineText, CharacterHelpers)
{
    EXPECT_TRUE(TextFindChar("ab\\'ec", "\\'e"));
    EXPECT_FALSE(TextFindChar("ab\\'e", "'")); // the apostrophe is an accent mark here
    EXPECT_TRUE(TextFindChar("ab\\\\'e", "'")); // and here it follows a doubled backslash

    // The hyphen in "\\-a" is an accent mark and stays. The last hyphen follows a doubled
    // backslash, which is a complete character, so it is an ordinary hyphen and goes.
    char stripped[] = "a b-c\\-a\\\\-";
    TextStripBlanksAndHyphens(stripped);
    EXPECT_STREQ(stripped, "abc\\-a\\\\");

    // In these rows a closing apostrophe is dropped unless the word also opens with one. The
    // accent mark in "\\'ecole" is no such apostrophe, a digit and a number sign belong to the
    // word, a hyphen ends it, and a leading blank gives an empty word.
    const struct {
        const char* text;
        const char* word;
    } words[] = {
        {"don't' go", "don't"},
        {"'tis' so", "'tis'"},
        {"\\'ecole2#x-y", "\\'ecole2#x"},
        {"  lead", ""},
        {"caf\\'e'", "caf\\'e"},
    };
    for (const auto& c : words) {
        SCOPED_TRACE(c.text);
        char out[kTextWordPartMax + 1];
        EXPECT_EQ(TextWordPart(c.text, out), std::strlen(c.word));
        EXPECT_STREQ(out, c.word);
    }
    const std::string longWord(300, 'a');
    char out[kTextWordPartMax + 1];
    EXPECT_EQ(TextWordPart(longWord.c_str(), out), kTextWordPartMax);

    TextInitCharTables(kWesternDescription);
    char16_t bases[16];
    // The first argument is a size in bytes, not in characters: the three-element array below
    // passes 6 and receives two letters and the terminator. Ligatures spread into two letters,
    // whether escaped or a code-page byte, and the unicode escape and the special sign become
    // stars.
    TextToBaseLetters(sizeof(bases), "\\'e\\@ax\\u00e9\xE6\\sc", bases);
    EXPECT_EQ(std::u16string(bases), u"eaex*ae*");
    char16_t small[3];
    TextToBaseLetters(sizeof(small), "abcdef", small);
    EXPECT_EQ(std::u16string(small), u"ab");
}

TEST(EngineText, DescriptionBuildsTables)
{
    TextInitCharTables(kCentralDescription);
    EXPECT_EQ(TextCharClass(0xE8), 47);
    EXPECT_EQ(TextCharValue(0xE8), 3);
    EXPECT_EQ(TextCompositeByte(3, 47), 0xE8);
    // A capital's letter code is 31 above its small letter's: c is 3 and C is 34, just as a is 1
    // and A is 32.
    EXPECT_EQ(TextCompositeByte(34, 47), 0xC8);
    EXPECT_EQ(TextCharClass(' '), 0); // the blank position is skipped
    EXPECT_EQ(TextCharValue(' '), 32);
    EXPECT_EQ(TextCharClass(0xEA), 49);
    EXPECT_EQ(ToWide("\xE8\xB9\xEA"), u"\u010D\u0161\u0119");
    EXPECT_EQ(TextCharClass('5'), kClassSymbol); // digits end as symbols
    EXPECT_EQ(TextCharValue('5'), 15);
    EXPECT_EQ(TextLetterCode('5'), 58); // while the letter alphabet keeps them for escapes
    EXPECT_EQ(TextAccentCode(' '), 58); // the last of the three blanks wins

    // A base letter high in the alphabet with a late mark would index past the composite bytes;
    // segments of unequal length are read to the shortest one.
    TextInitCharTables("\xF0\xF1\xF2|!!a|up");
    EXPECT_EQ(TextCharClass(0xF0), kClassUnicode);
    EXPECT_EQ(TextCharClass(0xF2), 0);
    // Searches the whole composite part, since a misplaced entry could land in any slot.
    for (std::size_t i = kCharTableCompositeAt; i < kCharTableSize; ++i)
        EXPECT_NE(TextCharTable()[i], 0xF0);
}

// Each row is read in both directions: letter and accent class give the character, and the
// character must lead back to the same pair.
TEST(EngineText, RepertoireRowsNamedByTheDesign)
{
    const struct {
        int letter;
        int accent;
        char16_t ch;
    } rows[] = {
        {1, 40, u'\u00E0'},
        {1, 41, u'\u00E1'},
        {1, 42, u'\u00E2'},
        {1, 43, u'\u00E3'},
        {1, 44, u'\u00E4'},
        {1, 45, u'\u0101'},
        {1, 47, u'\u00E5'},
        {1, 48, u'\u0103'},
        {1, 52, u'\u03B1'},
        {1, 53, u'\u0430'},
        {1, 55, u'\u05D0'},
        {1, 59, u'\u201A'},
        {2, 59, u'\u201E'},
        {3, 59, u'\u2026'},
        {32, 52, u'\u0391'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "letter " << row.letter << ", accent " << row.accent);
        EXPECT_EQ(TextRepertoireChar(row.letter, row.accent), row.ch);
        int accent = 0;
        int letter = 0;
        // Stops the test on a miss, because the two comparisons below would then look at numbers
        // that were not found.
        ASSERT_TRUE(TextRepertoireFind(row.ch, accent, letter));
        EXPECT_EQ(accent, row.accent);
        EXPECT_EQ(letter, row.letter);
    }
    int accent = 0;
    int letter = 0;
    EXPECT_FALSE(TextRepertoireFind(u'\u4E00', accent, letter));
    // A plain letter has no entry here, so a false result does not mean that the character cannot
    // be written.
    EXPECT_FALSE(TextRepertoireFind(u'a', accent, letter));
    EXPECT_EQ(TextRepertoireChar(63, 63), 0); // past the table
}

TEST(EngineText, ModesAndReset)
{
    // Depends on the start-up state, so it has to run before any mode is set.
    EXPECT_EQ(TextGetEncodingMode(), kEncodingEscapes);
    TextSetEncodingMode(kEncodingCodePageOrPlain);
    TextUpgradeEncodingMode();
    EXPECT_EQ(TextGetEncodingMode(), kEncodingEscapes);
    // The upgrade replaces only the code-page-or-plain mode in this test; numeric references are
    // left alone.
    TextSetEncodingMode(kEncodingNumericReference);
    TextUpgradeEncodingMode();
    EXPECT_EQ(TextGetEncodingMode(), kEncodingNumericReference);

    TextInitCharTables(kWesternDescription);
    TextResetState();
    EXPECT_EQ(TextGetEncodingMode(), kEncodingEscapes);
    // The reset forgets the code-page bytes but keeps the plain letters, which need no
    // description.
    EXPECT_EQ(TextCharClass(0xE9), 0);
    EXPECT_EQ(TextCharClass('a'), kClassPlain);
}

} // namespace

namespace {

// Tables set for a while inside the scope are gone when it ends, nested scopes included, and
// the reverse lookups of the marks and letters come back with the main table.
TEST(EngineText, ScopedCharTablesComeBack)
{
    TextInitCharTables(kWesternDescription);
    const std::vector<std::uint8_t> western = TextSaveCharTables();
    const int westernClass = TextCharClass(0xE9);
    // If the byte had no class here, the checks for 0 inside the scopes would pass without proving
    // that the tables changed.
    ASSERT_NE(westernClass, 0);
    {
        // The scope must be a named object; an unnamed temporary would end, and restore the
        // tables, before the next statement.
        const TextCharTablesScope outer;
        TextInitCharTables(nullptr);
        EXPECT_EQ(TextCharClass(0xE9), 0);
        {
            const TextCharTablesScope inner;
            TextInitCharTables("\xE9|a|`");
            // Looks the byte up through the letter and mark codes, so it also depends on the
            // reverse lookups that belong to the inner description.
            EXPECT_EQ(TextCompositeByte(TextLetterCode('a'), TextAccentCode('`')), 0xE9);
        }
        // The inner scope returns to the tables the outer block had installed, not to the Western
        // ones.
        EXPECT_EQ(TextCharClass(0xE9), 0);
    }
    EXPECT_EQ(TextCharClass(0xE9), westernClass);
    EXPECT_EQ(TextSaveCharTables(), western);

    TextRestoreCharTables({1, 2, 3}); // a copy of another size changes nothing
    EXPECT_EQ(TextSaveCharTables(), western);
}

} // namespace
