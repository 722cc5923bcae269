/*
 * Implements the null-terminated UTF-16 helpers on raw pointers; AsciiUpperCopy alone builds a new
 * string. The four comparison functions share the Compare template, which selects case folding at
 * compile time, and _wtoi forwards to _wtol. The copying functions rely on the caller for a large
 * enough destination, except lstrcpynW, which is given the limit.
 */
#include "platform/base/WideString.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

char16_t FoldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// Stops at the first difference, at a terminator both strings share, or after count units, so a
// count of 0 compares equal. Callers without a limit pass SIZE_MAX.
template <bool kIgnoreCase>
int Compare(const char16_t* left, const char16_t* right, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t a = kIgnoreCase ? FoldAscii(left[i]) : left[i];
        const char16_t b = kIgnoreCase ? FoldAscii(right[i]) : right[i];
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
    return 0;
}

bool IsSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

} // namespace

int lstrlenW(LPCWSTR text)
{
    if (!text)
        return 0;
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source)
{
    std::size_t i = 0;
    // The test follows the copy, so the terminator is copied too and an empty source still writes
    // one unit.
    do {
        destination[i] = source[i];
    } while (source[i++] != 0);
    return destination;
}

LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxLength)
{
    if (maxLength <= 0)
        return destination;
    int i = 0;
    // One place stays reserved for the terminator: with maxLength 4, "abcdef" becomes "abc".
    for (; i < maxLength - 1 && source[i] != 0; ++i)
        destination[i] = source[i];
    destination[i] = 0;
    return destination;
}

LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source)
{
    lstrcpyW(destination + lstrlenW(destination), source);
    return destination;
}

int wcscmp(const char16_t* left, const char16_t* right)
{
    return Compare<false>(left, right, SIZE_MAX);
}

int wcsncmp(const char16_t* left, const char16_t* right, std::size_t count)
{
    return Compare<false>(left, right, count);
}

int _wcsicmp(const char16_t* left, const char16_t* right)
{
    return Compare<true>(left, right, SIZE_MAX);
}

int _wcsnicmp(const char16_t* left, const char16_t* right, std::size_t count)
{
    return Compare<true>(left, right, count);
}

int _wtoi(const char16_t* text)
{
    return _wtol(text);
}

LONG _wtol(const char16_t* text)
{
    while (IsSpace(*text))
        ++text;
    const bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+')
        ++text;
    // The magnitude is clamped at every digit, so a long run of digits cannot overflow.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    std::int64_t magnitude = 0;
    // For "-2147483649" the last digit gives 2147483649, cut to 2147483648; 64 bits hold that, and
    // negating it gives exactly INT32_MIN.
    for (; *text >= u'0' && *text <= u'9'; ++text)
        magnitude = std::min<std::int64_t>(magnitude * 10 + (*text - u'0'), limit);
    return static_cast<LONG>(negative ? -magnitude : magnitude);
}

std::u16string AsciiUpperCopy(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return upper;
}
