/*
 * Checks the UTF-16 formatter and scanner by running a table of rows and comparing each row's
 * output and return value with fixed results. The formatter is entered in two ways: swprintf takes
 * variadic arguments, and FormatWideArgs takes a list of typed FormatArg values that knows its own
 * length and can hold floating-point numbers. The buffer tests give the function a smaller limit
 * than the real storage and look at the unit just past it. The swscanf tests fill their targets
 * with a marker beforehand, so a target that should stay untouched can be told from one that was
 * written.
 */
#include "platform/base/WideFormat.h"

#include "platform/base/CodePage.h"
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Formats into 128 units and returns the text up to its first NUL. The length check holds only for
// output of at most 127 units with no embedded NUL, since a cut result returns -1. A longer test
// row needs a larger buffer here.
template <typename... Args> std::u16string Format(const char16_t* format, Args... args)
{
    char16_t buffer[128];
    const int length = swprintf(buffer, 128, format, args...);
    EXPECT_EQ(length, static_cast<int>(std::u16string(buffer).size()));
    return buffer;
}

struct FormatCase {
    const char* what;
    std::u16string result;
    std::u16string expected;
};

// The rows call Format while the table is being built, so a length mismatch is reported before the
// loop starts and carries no row name. Text mismatches come from the loop and do carry it.
TEST(WideFormat, FormatsTheConversionsInUse)
{
    const LONG left = -5;
    // As one decimal number this is 160 * 65536 + 176 * 256 + 192 = 10531008, the value expected
    // from %lu.
    const DWORD color = 0x00A0B0C0;
    // Some rows depend on integer width: 70000 through %hd keeps its low 16 bits, 70000 - 65536 =
    // 4464, and -1 through %u is 2^32 - 1. In the row with %f and %q neither conversion takes an
    // argument, so the 5 is still there for %d.
    const FormatCase cases[] = {
        {"decimal", Format(u"%d", -42), u"-42"},
        {"rectangle", Format(u"%d,%d,%d,%d", 1, -2, 300, 4), u"1,-2,300,4"},
        {"long", Format(u"%ld|%lu", left, color), u"-5|10531008"},
        {"unsigned of a negative", Format(u"%u", -1), u"4294967295"},
        {"64-bit", Format(u"%lld %I64u", -9000000000LL, 18446744073709551615ULL),
            u"-9000000000 18446744073709551615"},
        {"short wraps", Format(u"%hd", 70000), u"4464"},
        {"hex colour key", Format(u"#%02X%02X%02X", 255, 0, 10), u"#FF000A"},
        {"hex padded", Format(u"%08x", 0x409u), u"00000409"},
        {"hex with prefix", Format(u"%#x %#X %#x", 255, 255, 0), u"0xff 0XFF 0"},
        {"registry path", Format(u"%s\\%03x", u"perflib", 9), u"perflib\\009"},
        {"font key", Format(u"%s:%d:%d:%d:%d:%d:%d:%d:%d", u"Arial", 10, 0, 238, 400, 0, 0, 0, 96),
            u"Arial:10:0:238:400:0:0:0:96"},
        {"percent", Format(u"%d %%", 42), u"42 %"},
        {"character", Format(u"[%c][%3c][%-3c]", u'\u017E', u'a', u'b'), u"[\u017E][  a][b  ]"},
        {"wide string forms", Format(u"%s|%ls|%ws", u"a", u"b", u"c"), u"a|b|c"},
        {"narrow string in the ANSI code page", Format(u"%S|%hs", "caf\xE9", "x"), u"caf\u00E9|x"},
        {"narrow character", Format(u"%hc", '\xE9'), u"\u00E9"},
        {"null string", Format(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {"width and precision",
            Format(u"[%5s][%-5s][%.2s][%*d][%.*s]", u"ab", u"ab", u"abc", 4, 7, 1, u"xyz"),
            u"[   ab][ab   ][ab][   7][x]"},
        {"signs and zero padding", Format(u"%+d % d %05d %-5d| %.3d", 3, 3, -42, 42, 7),
            u"+3  3 -0042 42   | 007"},
        {"zero with zero precision", Format(u"[%.0d]", 0), u"[]"},
        {"smallest int", Format(u"%d", INT32_MIN), u"-2147483648"},
        {"unknown conversion kept", Format(u"%f %q %d", 5), u"%f %q 5"},
        {"format ending in a percent sign", Format(u"100%"), u"100%"},
        {"version", Format(u"%d.%d.%d.%d", 5, 0, 12, 3), u"5.0.12.3"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are converted to UTF-8, so a mismatch is printed as ordinary text.
        EXPECT_EQ(WideToUtf8(c.result), WideToUtf8(c.expected));
    }
}

// The count includes the terminator: "hello world" has 11 units and needs 12. With 11 the text is
// cut to 10 units plus the NUL, and the result is -1 instead of a length.
TEST(WideFormat, TruncatesAtTheBufferSizeAndAlwaysTerminates)
{
    struct Case {
        std::size_t count;
        int result;
        std::u16string text;
    };
    const Case cases[] = {
        {12, 11, u"hello world"}, // fits with its terminator
        {11, -1, u"hello worl"},
        {6, -1, u"hello"},
        {1, -1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The storage is longer than the largest count of 12, so buffer[c.count] exists in each
        // row and still holds '#' if the limit was kept.
        std::u16string buffer(16, u'#');
        EXPECT_EQ(swprintf(buffer.data(), c.count, u"%s %s", u"hello", u"world"), c.result);
        EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
        EXPECT_EQ(buffer[c.count], u'#') << "nothing written past the buffer";
    }
    // With a count of 0 there is no room even for the terminator, so the single unit must keep its
    // value.
    char16_t untouched = u'#';
    EXPECT_EQ(swprintf(&untouched, 0, u"abc"), -1);
    EXPECT_EQ(untouched, u'#');
}

TEST(WideFormat, PaddingPastTheBufferStopsAtItsEnd)
{
    // A script's format may ask for a width or precision of two billion: the padding is cut where
    // the buffer ends (the whole call costs what the buffer holds).
    const FormatArg args[] = {FormatArg::Integer(42), FormatArg::Text(u"abc")};
    struct Case {
        const char16_t* format;
        std::u16string expected;
    };
    // The limit of 8 leaves 7 units of text. The second width does not fit in 64 bits either, so
    // reading its digits must not wrap to a small or negative number. In "%d%2147483647s" the 42
    // is followed by five blanks and "abc" is never reached.
    const Case cases[] = {
        {u"%2147483647d", u"       "},
        {u"%-88888888888888888888d|", u"42     "},
        {u"%.2147483647d", u"0000000"},
        {u"%02147483647d", u"0000000"},
        {u"%d%2147483647s", u"42     "},
        {u"%d%-2147483647s", u"42abc  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.format));
        // Two units more than the limit passed below, which makes buffer[8] a guard.
        std::u16string buffer(10, u'#');
        EXPECT_EQ(FormatWideArgs(buffer.data(), 8, c.format, args), -1);
        EXPECT_EQ(WideToUtf8(buffer.c_str()), WideToUtf8(c.expected));
        EXPECT_EQ(buffer[8], u'#') << "nothing written past the buffer";
    }
}

// A conversion uses up its argument even when the type does not fit. With "%s %s %s %s %s" the -7
// gives an empty text, "three" still goes to the third %s, and the last two find nothing.
TEST(WideFormat, TypedArgumentsNeverReadPastTheList)
{
    const FormatArg args[]
        = {FormatArg::Text(u"one"), FormatArg::Integer(-7), FormatArg::Text(u"three")};
    struct Case {
        const char16_t* format;
        std::u16string expected;
    };
    // In "%*s|" the star takes the text "one" as a width of 0, then %s meets the integer and
    // prints nothing, which leaves only the bar.
    const Case cases[] = {
        {u"%s %d %s", u"one -7 three"},
        {u"%s %s %s %s %s", u"one  three  "}, // an integer for %s and missing ones: empty
        {u"%d %d %d %d", u"0 -7 0 0"}, // texts and missing ones for %d: 0
        {u"%x", u"0"},
        {u"%*s|", u"|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.format));
        char16_t buffer[64];
        FormatWideArgs(buffer, 64, c.format, args);
        EXPECT_EQ(WideToUtf8(buffer), WideToUtf8(c.expected));
    }
    // Room for two units and the NUL: "one" becomes "on" and the call reports the cut with -1.
    char16_t small[3];
    EXPECT_EQ(FormatWideArgs(small, 3, u"%s", args), -1);
    EXPECT_EQ(std::u16string(small), u"on");
}

// Shows how numbers held as floating point pass through both floating and integer conversions, and
// what a floating conversion prints for an integer, a text or a missing argument.
TEST(WideFormat, TypedNumbersFormatAsFloatingPointWithFlagsWidthAndPrecision)
{
    struct Case {
        const char16_t* format;
        std::vector<FormatArg> args;
        std::u16string expected;
    };
    // 4.25 is stored exactly, so one decimal is a tie and goes to the even digit, 4.2. For %d,
    // -1e30 is first clamped to -2^63, whose low 32 bits are all zero, hence "0". In "%*.*f" the
    // two stars take 6 and 2 from the list before the number itself is read.
    const std::vector<Case> cases = {
        {u"%.1f MB", {FormatArg::Float(3.0)}, u"3.0 MB"},
        {u"%f", {FormatArg::Float(1.5)}, u"1.500000"},
        {u"%8.2f|", {FormatArg::Float(-2.345)}, u"   -2.35|"}, // width, rounding, sign
        {u"%-8.2f|", {FormatArg::Float(2.5)}, u"2.50    |"},
        {u"%+08.1f", {FormatArg::Float(4.25)}, u"+00004.2"},
        {u"%e", {FormatArg::Float(12345.678)}, u"1.234568e+04"},
        {u"%.2E", {FormatArg::Float(0.000123)}, u"1.23E-04"},
        {u"%g %G", {FormatArg::Float(0.0001), FormatArg::Float(1e20)}, u"0.0001 1E+20"},
        {u"%#.0f", {FormatArg::Float(7)}, u"7."},
        {u"%d MB", {FormatArg::Float(3.75)}, u"3 MB"}, // an integer conversion: the whole part
        {u"%d", {FormatArg::Float(-1e30)}, u"0"}, // clamped to 64 bits, then shown in 32
        {u"%lld", {FormatArg::Float(1e30)}, u"9223372036854775807"},
        {u"%.1f %.1f", {FormatArg::Float(2.0)}, u"2.0 0.0"}, // a second conversion finds none
        {u"%.1f", {FormatArg::Integer(5)}, u"5.0"},
        {u"%.1f|%s", {FormatArg::Text(u"x")}, u"0.0|"},
        {u"%s|", {FormatArg::Float(1.0)}, u"|"},
        {u"%*.*f", {FormatArg::Integer(6), FormatArg::Integer(2), FormatArg::Float(1.0)}, u"  1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.format));
        char16_t buffer[64];
        FormatWideArgs(buffer, 64, c.format, c.args);
        EXPECT_EQ(WideToUtf8(buffer), WideToUtf8(c.expected));
    }
    // Huge widths and precisions are bounded and cut to the buffer, never overrun it.
    char16_t small[16];
    const FormatArg big[] = {FormatArg::Float(1e308), FormatArg::Integer(2000000000)};
    EXPECT_EQ(FormatWideArgs(small, 16, u"%.2000000000f", big), -1);
    EXPECT_EQ(std::u16string(small).size(), 15u);
    // Without its first element the list holds only the integer, which the star takes as a width
    // of two billion. %f is left with no argument, and the padding alone overfills the 16 units.
    EXPECT_EQ(FormatWideArgs(small, 16, u"%*f", std::span<const FormatArg>(big).subspan(1)), -1);
    // The variadic form keeps showing floating point as written.
    EXPECT_EQ(Format(u"%f|%.1f", 1.0), u"%f|%.1f");
}

// The result counts stored values. It is 0 when the text does not match the first conversion and
// -1 when the text runs out before it. A starred conversion reads without storing or counting, so
// "42" by "%*d%d" gives -1 and "12 13" gives 1.
TEST(WideFormat, ScansTheFormatsInUse)
{
    struct Case {
        const char16_t* text;
        const char16_t* format;
        int result;
        std::vector<int> values;
    };
    // Number conversions skip blanks in front of them but a literal in the format does not, so
    // "10, 20 ,-30,40" stops after 20. The targets are adjacent ints, so %ld must store 32 bits: a
    // wider store of the 20 would also change values[2], which has to remain -99.
    const Case cases[] = {
        {u"100,50", u"%d,%d", 2, {100, 50}}, {u"640x-1", u"%dx%d", 2, {640, -1}},
        {u"10, 20 ,-30,40", u"%ld,%ld,%ld,%ld", 2, {10, 20}}, // a space in the text before ','
        {u"10,20,30,40", u"%ld,%ld,%ld,%ld", 4, {10, 20, 30, 40}},
        {u"#ff0A7", u"#%2x%2x%2x", 3, {255, 10, 7}},
        {u"#FF000A", u"#%02X%02X%02X", 3, {255, 0, 10}},
        {u"a0-ff-1", u"%x-%x-%x", 3, {0xA0, 0xFF, 1}},
        {u"0x1F 0x", u"%x %x", 2, {0x1F, 0}}, // "0x" alone reads as the number 0
        {u"  42", u"%d", 1, {42}}, {u"42", u"%*d%d", -1, {}}, {u"12 13", u"%*d%d", 1, {13}},
        {u"x5", u"%d", 0, {}}, {u"", u"%d", -1, {}}, {u"   ", u"%d", -1, {}},
        {u"7", u"%d,%d", 1, {7}}, {u"0x10 010 10", u"%i %i %i", 3, {16, 8, 10}},
        {u"99999999999 -99999999999", u"%d %d", 2, {INT32_MAX, INT32_MIN}}, // clamped
        {u"-1 99999999999", u"%x %u", 2, {-1, -1}}, // unsigned: wraps, then clamps at the top
        {u"5%", u"%d%%", 1, {5}}, {u"5 6", u"%d %", 1, {5}}, // the format ends inside a conversion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.text) << " by " << WideToUtf8(c.format));
        // All four pointers are passed in each row. Those the format does not reach must keep -99.
        int values[4] = {-99, -99, -99, -99};
        EXPECT_EQ(
            swscanf(c.text, c.format, &values[0], &values[1], &values[2], &values[3]), c.result);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(values[i], i < c.values.size() ? c.values[i] : -99) << "value " << i;
    }
}

// The destinations need different sizes: %7s writes up to 7 units and a NUL, while %2c writes
// exactly two units and no NUL, so letters[2] stays '#'. The blank before %2c in the format
// matters because %c does not skip blanks itself.
TEST(WideFormat, ScansTextAndCharacters)
{
    char16_t word[8] = {};
    char16_t letters[3] = {u'#', u'#', u'#'};
    short small = 0;
    LONGLONG big = 0;
    EXPECT_EQ(
        swscanf(u"  rect ab 70000 -9000000000", u"%7s %2c %hd %lld", word, letters, &small, &big),
        4);
    EXPECT_EQ(std::u16string(word), u"rect");
    EXPECT_EQ(std::u16string(letters, 3), u"ab#");
    // Scanning 70000 into a short stops at the largest short, whereas formatting it with %hd wraps
    // to 4464.
    EXPECT_EQ(small, 32767) << "clamped to the target";
    EXPECT_EQ(big, -9000000000LL);

    // Three units and the NUL fill the array exactly; "def" is left unread.
    char16_t cut[4] = {};
    EXPECT_EQ(swscanf(u"abcdef", u"%3s", cut), 1);
    EXPECT_EQ(std::u16string(cut), u"abc");
}

} // namespace
