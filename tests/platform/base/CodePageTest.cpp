/*
 * Checks the conversions between bytes and UTF-16 for the single-byte Windows code pages and
 * UTF-8, in both lenient and strict modes. Most tests walk a table of cases through ToWide and
 * ToBytes, which probe for the size and then convert; the tests for errors and buffer limits call
 * the API directly. Last-error and the ANSI code page are shared state, so last-error is cleared
 * before most error checks and the final test restores the code page by a platform reset.
 */
#include "platform/base/CodePage.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr UINT kSingleByteCodePages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257};

// Asks for the size with a null destination, then converts into a buffer of exactly that size and
// expects the same count again. The length is passed explicitly, so zero bytes inside the text are
// converted too. Empty input or a failed probe gives an empty string, because zero is the API's
// failure result.
std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0)
{
    const int size = MultiByteToWideChar(
        codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    if (size > 0) {
        // A non-fatal check is needed here: the ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                      wide.data(), size),
            size);
    }
    return wide;
}

// The reverse of ToWide, with the same probe and convert steps. For CP_UTF8 leave usedDefault
// null: the conversion refuses that pointer with ERROR_INVALID_PARAMETER, as RejectsBadArguments
// shows.
std::string ToBytes(UINT codePage, const std::u16string& wide, LPCSTR defaultChar = nullptr,
    BOOL* usedDefault = nullptr)
{
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
        nullptr, 0, defaultChar, usedDefault);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                      bytes.data(), size, defaultChar, usedDefault),
            size);
    }
    return bytes;
}

// Bytes with no assigned character must survive as well, so a lenient conversion to UTF-16 and
// back loses nothing in these code pages.
TEST(CodePage, EveryByteOfEverySingleByteCodePageRoundTrips)
{
    std::string allBytes(256, '\0');
    for (int byte = 0; byte < 256; ++byte)
        allBytes[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
    for (UINT codePage : kSingleByteCodePages) {
        SCOPED_TRACE(codePage);
        const std::u16string wide = ToWide(codePage, allBytes);
        ASSERT_EQ(wide.size(), 256u);
        // Converting the lower half alone must give the same units as converting it within the
        // full string.
        EXPECT_EQ(wide.substr(0, 128), ToWide(codePage, allBytes.substr(0, 128)));
        for (char16_t unit = 0; unit < 128; ++unit)
            EXPECT_EQ(wide[unit], unit) << "the lower half is ASCII";
        // Starts as TRUE so that the check below passes only if the conversion clears it.
        BOOL usedDefault = TRUE;
        EXPECT_EQ(ToBytes(codePage, wide, nullptr, &usedDefault), allBytes);
        EXPECT_FALSE(usedDefault);
    }
}

TEST(CodePage, MapsKnownCharactersAndUndefinedBytes)
{
    struct Case {
        UINT codePage;
        unsigned char byte;
        char16_t code;
        bool defined;
    };
    // An undefined byte maps to the code unit of the same value, such as 0x81 in 1252 to U+0081,
    // and converts back to that byte. Only the strict flag tells it apart from a defined one: the
    // call then returns 0 with ERROR_NO_UNICODE_TRANSLATION.
    const Case cases[] = {
        {1250, 0x8A, u'\u0160', true},
        {1251, 0xC0, u'\u0410', true},
        {1252, 0x80, u'\u20AC', true},
        {1253, 0xC1, u'\u0391', true},
        {1254, 0xD0, u'\u011E', true},
        {1255, 0xE0, u'\u05D0', true},
        {1256, 0xC7, u'\u0627', true},
        {1257, 0xC0, u'\u0104', true},
        {1252, 0x81, u'\u0081', false},
        {1253, 0xAA, u'\u00AA', false},
        {1250, 0x98, u'\u0098', false},
        {1257, 0xA1, u'\u00A1', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " byte " << int(c.byte));
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(ToWide(c.codePage, byte), std::u16string(1, c.code));
        EXPECT_EQ(ToBytes(c.codePage, std::u16string(1, c.code)), byte);
        WCHAR out = 0;
        SetLastError(ERROR_SUCCESS);
        const int strict
            = MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, byte.data(), 1, &out, 1);
        EXPECT_EQ(strict, c.defined ? 1 : 0);
        EXPECT_EQ(GetLastError(), c.defined ? ERROR_SUCCESS : ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST(CodePage, CharactersMissingFromTheCodePageBecomeTheDefaultCharacter)
{
    struct Case {
        const char* what;
        std::u16string wide;
        LPCSTR defaultChar;
        std::string bytes;
        BOOL usedDefault;
    };
    // U+1F600 takes two UTF-16 units but yields a single question mark, so replacement counts
    // characters and not units. A surrogate without its partner is replaced too.
    const Case cases[] = {
        {"all present", u"a\u00E9\u20AC", nullptr, "a\xE9\x80", FALSE},
        {"missing letter", u"a\u0410b", nullptr, "a?b", TRUE},
        {"own default", u"\u0410", "*", "*", TRUE},
        {"surrogate pair is one character", u"x\U0001F600y", nullptr, "x?y", TRUE},
        {"lone surrogate", u"x\xD800y", nullptr, "x?y", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither TRUE nor FALSE, so a conversion that leaves the flag unwritten fails in every
        // case.
        BOOL usedDefault = 2;
        EXPECT_EQ(ToBytes(1252, c.wide, c.defaultChar, &usedDefault), c.bytes);
        EXPECT_EQ(usedDefault, c.usedDefault);
    }
}

TEST(CodePage, Utf8ReplacesEachIllFormedPartOrFailsWhenAsked)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string wide;
    };
    // The number of replacements depends on where a sequence breaks. E2 82 is a valid beginning,
    // so the cut sequence becomes one U+FFFD and the z after it is kept. In E0 80 AF the second
    // byte may not follow E0, so the three bytes are replaced one by one.
    const Case cases[] = {
        {"well formed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {"stray continuation", "\x80x", u"\uFFFDx"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"cut three-byte sequence", "a\xE2\x82z", u"a\uFFFDz"},
        {"cut at the end", "a\xF0\x9F\x98", u"a\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead bytes", "\xFE\xFF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToWide(CP_UTF8, c.utf8), c.wide);
        // A replacement character in the expected text marks the case as ill-formed. A new case
        // that holds a genuine, correctly encoded U+FFFD would therefore be misjudged.
        const bool wellFormed = c.wide.find(u'\uFFFD') == std::u16string::npos;
        SetLastError(ERROR_SUCCESS);
        // The strict call only probes for the size, and even so it must report ill-formed input.
        const int strict = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.utf8.data(),
            static_cast<int>(c.utf8.size()), nullptr, 0);
        EXPECT_EQ(strict, wellFormed ? static_cast<int>(c.wide.size()) : 0);
        EXPECT_EQ(GetLastError(), wellFormed ? ERROR_SUCCESS : ERROR_NO_UNICODE_TRANSLATION);
        if (wellFormed) {
            EXPECT_EQ(ToBytes(CP_UTF8, c.wide), c.utf8);
        }
    }

    // In the other direction a lone low surrogate becomes the three bytes of U+FFFD, unless the
    // strict flag turns it into a failure.
    const std::u16string lone(u"a\xDC00");
    EXPECT_EQ(ToBytes(CP_UTF8, lone), "a\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(
                  CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 2, nullptr, 0, nullptr, nullptr),
        0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, TooSmallBufferFailsAndProbingGivesTheSize)
{
    struct Case {
        const char* what;
        UINT codePage;
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"single byte", 1250, "\x8A\x61\x9A", u"\u0160a\u0161"},
        {"utf-8 with a pair", CP_UTF8, "\xC3\xA9\xF0\x9F\x98\x80", u"\u00E9\U0001F600"},
    };
    // The UTF-8 case has 6 bytes and 3 units, since the last character is a surrogate pair; with
    // the terminator the probes must give 4 units and 7 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int byteCount = static_cast<int>(c.bytes.size());
        const int wideCount = static_cast<int>(c.wide.size());
        // -1: null-terminated, the terminator converted and counted.
        EXPECT_EQ(
            MultiByteToWideChar(c.codePage, 0, c.bytes.c_str(), -1, nullptr, 0), wideCount + 1);
        EXPECT_EQ(
            WideCharToMultiByte(c.codePage, 0, c.wide.c_str(), -1, nullptr, 0, nullptr, nullptr),
            byteCount + 1);

        // One unit longer than the text, to hold the terminator. The filler shows up in the
        // comparison if a unit is not written.
        std::u16string wide(static_cast<std::size_t>(wideCount) + 1, u'#');
        EXPECT_EQ(
            MultiByteToWideChar(c.codePage, 0, c.bytes.c_str(), -1, wide.data(), wideCount + 1),
            wideCount + 1);
        EXPECT_EQ(wide, c.wide + u'\0');
        SetLastError(ERROR_SUCCESS);
        // One unit less than needed: the text would fit but its terminator would not, and that
        // already counts as failure.
        EXPECT_EQ(
            MultiByteToWideChar(c.codePage, 0, c.bytes.c_str(), -1, wide.data(), wideCount), 0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(wide.substr(0, c.wide.size()), c.wide) << "what fitted is written";

        // With an explicit length no terminator is counted or written, so a buffer of exactly the
        // text's size is enough.
        std::string bytes(static_cast<std::size_t>(byteCount), '#');
        EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, c.wide.data(), wideCount, bytes.data(),
                      byteCount, nullptr, nullptr),
            byteCount);
        EXPECT_EQ(bytes, c.bytes);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, c.wide.data(), wideCount, bytes.data(),
                      byteCount - 1, nullptr, nullptr),
            0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
}

TEST(CodePage, RejectsBadArguments)
{
    char bytes[4] = "abc";
    WCHAR wide[4] = u"abc";
    BOOL used = FALSE;
    struct Case {
        const char* what;
        // Wrapping the calls lets both conversion functions, with differing arguments, share one
        // table. The lambdas capture the local buffers by reference, so they must run inside this
        // test.
        std::function<int()> call;
        DWORD error;
    };
    // Unsupported flags give ERROR_INVALID_FLAGS; bad pointers, lengths, sizes and code pages give
    // ERROR_INVALID_PARAMETER. Support depends on the code page: WC_ERR_INVALID_CHARS is accepted
    // for UTF-8 in the test above but refused for 1252 here.
    const Case cases[] = {
        {"null source", [&] { return MultiByteToWideChar(1252, 0, nullptr, 3, wide, 4); },
            ERROR_INVALID_PARAMETER},
        {"zero length", [&] { return MultiByteToWideChar(1252, 0, bytes, 0, wide, 4); },
            ERROR_INVALID_PARAMETER},
        {"length -2", [&] { return MultiByteToWideChar(1252, 0, bytes, -2, wide, 4); },
            ERROR_INVALID_PARAMETER},
        {"null destination with a size",
            [&] { return MultiByteToWideChar(1252, 0, bytes, 3, nullptr, 4); },
            ERROR_INVALID_PARAMETER},
        {"negative size",
            [&] { return WideCharToMultiByte(1252, 0, wide, 3, bytes, -1, nullptr, nullptr); },
            ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(437, 0, bytes, 3, wide, 4); },
            ERROR_INVALID_PARAMETER},
        {"unknown flag", [&] { return MultiByteToWideChar(1252, 0x100, bytes, 3, wide, 4); },
            ERROR_INVALID_FLAGS},
        {"utf-8 precomposed",
            [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, bytes, 3, wide, 4); },
            ERROR_INVALID_FLAGS},
        {"utf-8 default char",
            [&] { return WideCharToMultiByte(CP_UTF8, 0, wide, 3, bytes, 4, nullptr, &used); },
            ERROR_INVALID_PARAMETER},
        {"single-byte strict flag",
            [&] {
                return WideCharToMultiByte(
                    1252, WC_ERR_INVALID_CHARS, wide, 3, bytes, 4, nullptr, nullptr);
            },
            ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each time so that an error left by the previous case cannot satisfy the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(CodePage, AnsiCodePageIsConfigurableAndReset)
{
    EXPECT_EQ(GetACP(), 1252u);
    // The same byte shows which page CP_ACP stands for: U+00C0 under 1252 and U+0410 under 1251.
    const std::string byte("\xC0");
    EXPECT_EQ(ToWide(CP_ACP, byte), u"\u00C0");
    ASSERT_TRUE(SetAnsiCodePage(1251));
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(ToWide(CP_ACP, byte), u"\u0410");
    EXPECT_EQ(ToBytes(CP_ACP, u"\u0410"), byte);
    ASSERT_TRUE(SetAnsiCodePage(CP_UTF8));
    EXPECT_EQ(ToWide(CP_ACP, "\xC3\xA9"), u"\u00E9");
    // A refused code page must leave the previous choice, here UTF-8, in force.
    EXPECT_FALSE(SetAnsiCodePage(437));
    EXPECT_EQ(GetACP(), CP_UTF8);
    PlatformResetForTests();
    EXPECT_EQ(GetACP(), 1252u);
}

} // namespace
