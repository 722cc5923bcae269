/*
 * Converts between 8-bit text and UTF-16, using the same pass for measuring and for writing. Both
 * entry points check their arguments, settle the source length and the code page, then push units
 * into an Output, whose Finish turns the count into the Win32 result. UTF-8 has its own decoder
 * and encoder, while the other code pages index a table by byte or search it by character. The
 * ANSI code page is one process-wide atomic value.
 */
#include "platform/base/CodePage.h"

#include "platform/base/CodePageTables.h"
#include "platform/base/Platform.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr UINT kDefaultAnsiCodePage = 1252;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';

std::atomic<UINT> g_ansiCodePage {kDefaultAnsiCodePage};

void ResetAnsiCodePage()
{
    g_ansiCodePage = kDefaultAnsiCodePage;
}

[[maybe_unused]] const bool kResetRegistered = (PlatformRegisterReset(&ResetAnsiCodePage), true);

// Returns the 0 that signals failure, so a caller can set the error and leave in one statement.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Each conversion calls this once and keeps the answer, so a change of the ANSI code page by
// another thread cannot split one text between two code pages.
UINT Resolve(UINT codePage)
{
    return codePage == CP_ACP ? g_ansiCodePage.load() : codePage;
}

// Counts every unit of the output and stores those that fit; a size of 0 only counts.
template <typename Unit> class Output {
public:
    Output(Unit* destination, int size)
        : m_destination(destination)
        , m_size(size)
    {
    }

    void Put(Unit unit)
    {
        // Units past the end are counted but not stored. With a size of 0 nothing is stored, which
        // is why the destination may then be null.
        if (m_count < static_cast<std::uint64_t>(m_size))
            m_destination[m_count] = unit;
        ++m_count;
    }

    // The Win32 result: the count, or 0 with the error set when it does not fit.
    int Finish() const
    {
        // With room for 4 units and 6 put, the first 4 are stored and the count of 6 makes the
        // call fail. The count has 64 bits, so output beyond the range of int is detected here
        // instead of wrapping.
        if (m_count > INT_MAX || (m_size != 0 && m_count > static_cast<std::uint64_t>(m_size)))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<int>(m_count);
    }

private:
    Unit* m_destination;
    int m_size;
    std::uint64_t m_count = 0;
};

void PutUtf16(Output<WCHAR>& out, char32_t code)
{
    if (code < 0x10000) {
        out.Put(static_cast<WCHAR>(code));
        return;
    }
    // The 20 bits left after the subtraction are split into two halves of 10. U+1F600 leaves
    // 0xF600, which gives 0xD83D and 0xDE00.
    code -= 0x10000;
    out.Put(static_cast<WCHAR>(0xD800 + (code >> 10)));
    out.Put(static_cast<WCHAR>(0xDC00 + (code & 0x3FF)));
}

// What a lead byte says about its sequence; the mask keeps the bits of the lead that belong to the
// code point.
struct Utf8Lead {
    int continuationCount;
    std::uint8_t mask;
    std::uint8_t firstLow; // the legal range of the first continuation byte, which rules out
    std::uint8_t firstHigh; // overlong forms, surrogates and code points above U+10FFFF
};

// E0, ED, F0 and F4 have narrower ranges for the next byte, and ED must be tested before the
// general E1-EF case that also covers it. Stray continuation bytes, C0, C1 and everything from F5
// up are no lead at all.
bool ClassifyUtf8Lead(std::uint8_t lead, Utf8Lead& info)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        info = {1, 0x1F, 0x80, 0xBF};
    else if (lead == 0xE0)
        info = {2, 0x0F, 0xA0, 0xBF};
    else if (lead == 0xED)
        info = {2, 0x0F, 0x80, 0x9F};
    else if (lead >= 0xE1 && lead <= 0xEF)
        info = {2, 0x0F, 0x80, 0xBF};
    else if (lead == 0xF0)
        info = {3, 0x07, 0x90, 0xBF};
    else if (lead >= 0xF1 && lead <= 0xF3)
        info = {3, 0x07, 0x80, 0xBF};
    else if (lead == 0xF4)
        info = {3, 0x07, 0x80, 0x8F};
    else
        return false;
    return true;
}

// Returns false on ill-formed input when it must fail rather than be replaced.
bool DecodeUtf8(
    const std::uint8_t* bytes, std::size_t length, bool failOnInvalid, Output<WCHAR>& out)
{
    std::size_t i = 0;
    while (i < length) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.Put(lead);
            ++i;
            continue;
        }
        Utf8Lead info {};
        // Counts the bytes accepted so far, the lead included. A byte that breaks the sequence is
        // not counted, so the next round reads it as a new lead: E2 82 41 gives one U+FFFD for the
        // first two bytes and then 'A'.
        std::size_t taken = 1;
        bool wellFormed = ClassifyUtf8Lead(lead, info);
        char32_t code = lead & info.mask;
        for (int k = 0; wellFormed && k < info.continuationCount; ++k) {
            const std::uint8_t low = k == 0 ? info.firstLow : 0x80;
            const std::uint8_t high = k == 0 ? info.firstHigh : 0xBF;
            // The length is tested first, so a sequence cut off at the end of the input counts as
            // ill-formed without reading past it.
            if (i + taken >= length || bytes[i + taken] < low || bytes[i + taken] > high) {
                wellFormed = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
            code = (code << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        // Units already put stay in the destination when the call fails here.
        if (!wellFormed && failOnInvalid)
            return false;
        PutUtf16(out, wellFormed ? code : kReplacement);
        i += taken;
    }
    return true;
}

// The lead byte takes the top bits and each further byte six more: U+00E9 becomes C3 A9.
void PutUtf8(Output<char>& out, char32_t code)
{
    if (code < 0x80) {
        out.Put(static_cast<char>(code));
    } else if (code < 0x800) {
        out.Put(static_cast<char>(0xC0 | (code >> 6)));
        out.Put(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.Put(static_cast<char>(0xE0 | (code >> 12)));
        out.Put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.Put(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.Put(static_cast<char>(0xF0 | (code >> 18)));
        out.Put(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.Put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.Put(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The next character of UTF-16 text: a code point, or kReplacement with *lone set for a lone
// surrogate. Advances i past the units it took.
char32_t NextCharacter(const WCHAR* text, std::size_t length, std::size_t& i, bool& lone)
{
    const char32_t unit = text[i++];
    lone = false;
    // A high surrogate takes the next unit only if that is a low one; otherwise the next unit
    // stays for the following call. At the end of the text a high surrogate is lone.
    if (IsHighSurrogate(unit) && i < length && IsLowSurrogate(text[i]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        // The flag is needed because a genuine U+FFFD in the text returns the same value without
        // being an error.
        lone = true;
        return kReplacement;
    }
    return unit;
}

bool EncodeUtf8(const WCHAR* text, std::size_t length, bool failOnInvalid, Output<char>& out)
{
    std::size_t i = 0;
    while (i < length) {
        bool lone = false;
        const char32_t code = NextCharacter(text, length, i, lone);
        if (lone && failOnInvalid)
            return false;
        PutUtf8(out, code);
    }
    return true;
}

// Gives the byte as 0 to 255, or -1 when the code page lacks the character. The binary search
// depends on the reverse entries being sorted by code.
int FindByte(const SingleByteCodePage& table, char32_t code)
{
    if (code < 0x80)
        return static_cast<int>(code);
    const CodePageReverseEntry* end = table.reverse + 128;
    const CodePageReverseEntry* found = std::lower_bound(table.reverse, end, code,
        [](const CodePageReverseEntry& entry, char32_t wanted) { return entry.code < wanted; });
    return found != end && found->code == code ? found->byte : -1;
}

} // namespace

int MultiByteToWideChar(
    UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide, int wideSize)
{
    if (!multiByte || multiByteLength == 0 || multiByteLength < -1 || wideSize < 0
        || (!wide && wideSize != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    // Counting the terminator makes the length at least 1, so even an empty string produces a
    // unit.
    const std::size_t length = multiByteLength == -1 ? std::strlen(multiByte) + 1
                                                     : static_cast<std::size_t>(multiByteLength);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(multiByte);
    const bool failOnInvalid = (flags & MB_ERR_INVALID_CHARS) != 0;
    Output<WCHAR> out(wide, wideSize);

    const UINT resolved = Resolve(codePage);
    if (resolved == CP_UTF8) {
        // MB_PRECOMPOSED is refused for UTF-8, though the single-byte code pages below accept it.
        if ((flags & ~MB_ERR_INVALID_CHARS) != 0)
            return Fail(ERROR_INVALID_FLAGS);
        if (!DecodeUtf8(bytes, length, failOnInvalid, out))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return out.Finish();
    }
    const SingleByteCodePage* table = FindSingleByteCodePage(resolved);
    if (!table)
        return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = bytes[i];
        if (failOnInvalid && table->IsUndefined(byte))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        out.Put(byte < 0x80 ? byte : table->upper[byte - 0x80]);
    }
    return out.Finish();
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
    int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    if (!wide || wideLength == 0 || wideLength < -1 || multiByteSize < 0
        || (!multiByte && multiByteSize != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    std::size_t length = static_cast<std::size_t>(wideLength);
    // For -1 the cast above yields a huge value, so the length must be counted afresh before it is
    // used.
    if (wideLength == -1) {
        length = 0;
        while (wide[length] != 0)
            ++length;
        ++length; // the terminator is converted and counted too
    }
    Output<char> out(multiByte, multiByteSize);

    const UINT resolved = Resolve(codePage);
    if (resolved == CP_UTF8) {
        if (defaultChar || usedDefaultChar)
            return Fail(ERROR_INVALID_PARAMETER);
        if ((flags & ~WC_ERR_INVALID_CHARS) != 0)
            return Fail(ERROR_INVALID_FLAGS);
        if (!EncodeUtf8(wide, length, (flags & WC_ERR_INVALID_CHARS) != 0, out))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return out.Finish();
    }
    const SingleByteCodePage* table = FindSingleByteCodePage(resolved);
    if (!table)
        return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~WC_NO_BEST_FIT_CHARS) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    const char substitute = defaultChar ? defaultChar[0] : kDefaultChar;
    bool usedDefault = false;
    std::size_t i = 0;
    while (i < length) {
        bool lone = false;
        // A surrogate pair is taken as one character, so it costs one substitute, not two. The
        // lone flag is tested as well as the byte, so a lone surrogate is replaced whatever the
        // table holds for U+FFFD.
        const int byte = FindByte(*table, NextCharacter(wide, length, i, lone));
        if (byte < 0 || lone)
            usedDefault = true;
        out.Put(byte < 0 || lone ? substitute : static_cast<char>(byte));
    }
    // Written before Finish, so the caller gets the flag even when the buffer turns out too small.
    // Calls refused earlier leave it untouched.
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    return out.Finish();
}

UINT GetACP()
{
    return g_ansiCodePage;
}

bool SetAnsiCodePage(UINT codePage)
{
    // Resolve looks up CP_ACP only once, so the value stored must itself be a code page the
    // converters can use.
    if (codePage != CP_UTF8 && !FindSingleByteCodePage(codePage))
        return false;
    g_ansiCodePage = codePage;
    return true;
}
