#pragma once
// Null-terminated UTF-16 (char16_t) string helpers under their Windows names. Code that works on
// whole strings prefers std::u16string and std::u16string_view; these serve fixed buffers.
//
// - Length, copy and concatenation: the Win32 calls. A null string has length 0.
// - Comparison is ordinal (by UTF-16 code unit, as unsigned values); the "i" forms ignore the
//   case of the ASCII letters A-Z only. Results are negative, zero or positive.
// - Numbers: _wtoi/_wtol read an optional run of spaces, a sign and decimal digits, stop at the
//   first other character, give 0 when there are no digits and clamp at the 32-bit limits.

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

int lstrlenW(LPCWSTR text);
LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source);
// Copies at most maxLength - 1 characters and always terminates (nothing when maxLength is 0).
LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxLength);
LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source);

int wcscmp(const char16_t* left, const char16_t* right);
int wcsncmp(const char16_t* left, const char16_t* right, std::size_t count);
int _wcsicmp(const char16_t* left, const char16_t* right);
int _wcsnicmp(const char16_t* left, const char16_t* right, std::size_t count);

int _wtoi(const char16_t* text);
LONG _wtol(const char16_t* text);

// A copy with the ASCII letters a-z in upper case (names compared ignoring ASCII case).
std::u16string AsciiUpperCopy(std::u16string_view text);
