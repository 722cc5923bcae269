#pragma once
// The user's locale as the programs ask for it: the default country's telephone code (as
// GetLocaleInfoW answers LOCALE_ICOUNTRY), from the territory of LC_ALL, LC_MESSAGES or LANG
// ("cs_CZ.UTF-8" -> 420). Tests set the country directly.

#include "platform/base/WinTypes.h"

using LCID = DWORD;
using LCTYPE = DWORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;

// Writes the answer as text (with its NUL) and returns its length in characters with the NUL, or
// 0 (ERROR_INVALID_FLAGS for a type not served, ERROR_INSUFFICIENT_BUFFER). A size of 0 asks for
// the length.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);

// The country's code for a territory ("CZ" -> 420), 0 when the table lacks it.
int LocaleCountryCode(const char* territory);

// Tests: the country answered from now on (0: from the environment again).
void LocaleSetCountryForTests(int country);
