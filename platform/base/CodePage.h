#pragma once
// Conversion between 8-bit text and UTF-16, under the Windows names and rules.
//
// Code pages: CP_UTF8 and the single-byte Windows code pages 1250-1257. CP_ACP stands for the
// ANSI code page, 1252 unless SetAnsiCodePage chose another.
//
// Rules shared by both directions, as Windows has them:
// - A source length of -1 means "null-terminated": the terminator is converted too and counted in
//   the result. Any other length converts exactly that many units, with no terminator added.
// - A destination size of 0 only measures: the result is the size the output needs.
// - A destination too small for the output: the result is 0, GetLastError() gives
//   ERROR_INSUFFICIENT_BUFFER, and the destination holds as much as fitted.
// - A null source, a source length of 0 or below -1, a negative destination size or a null
//   destination with a non-zero size: 0 and ERROR_INVALID_PARAMETER. An unknown code page:
//   0 and ERROR_INVALID_PARAMETER. Flags the code page does not take: 0 and ERROR_INVALID_FLAGS.
//
// UTF-8 input that is not well formed becomes U+FFFD, one for each maximal ill-formed part (the
// Unicode recommendation); with MB_ERR_INVALID_CHARS the call fails instead with
// ERROR_NO_UNICODE_TRANSLATION. A lone surrogate in UTF-16 becomes U+FFFD in UTF-8, or fails the
// same way with WC_ERR_INVALID_CHARS. CP_UTF8 takes no default character (ERROR_INVALID_PARAMETER
// when either default-character pointer is given).
//
// Single-byte code pages: bytes the code page leaves undefined map to the code point of the same
// value (U+0081 for 0x81 in 1252, as Windows does), so every byte survives a round trip; with
// MB_ERR_INVALID_CHARS they fail with ERROR_NO_UNICODE_TRANSLATION. On the way back a character
// the code page lacks becomes the default character (the first byte of lpDefaultChar, else '?')
// and sets *lpUsedDefaultChar; there is no "best fit" to a similar letter.

#include "platform/base/WinTypes.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

int MultiByteToWideChar(
    UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide, int wideSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
    int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// The ANSI code page that CP_ACP stands for.
UINT GetACP();

// Chooses the ANSI code page (one of 1250-1257 or CP_UTF8); false, and no change, for any other.
// Tests and start-up configuration call it; the platform's reset restores 1252.
bool SetAnsiCodePage(UINT codePage);
