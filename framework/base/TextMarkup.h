#pragma once
// Rewriting text for the entry mark-up of the entry display, whose code character is 0x7F here.
// Each operation writes into the caller's buffer of size units (cut to fit, always terminated)
// and returns it, or, when buffer is nullptr, returns a new text of the size the result needs
// (freed by the caller with KvFree).

#include "platform/base/WinTypes.h"

inline constexpr WCHAR kMarkupCode = 0x7F;

// The text formats of the script's text loading.
enum KvTextFormat : INT {
    kTextFormatText = 0,
    kTextFormatPdk = 1,
    kTextFormatHtml = 2,
    kTextFormatPdkHtml = 3,
    kTextFormatLic = 4,
};

// '^' (not after '\\') opens a marked span, '#' closes it, '*' closes it and starts a small
// bold-italic tail; everything else is copied.
WCHAR* ConvertMarkedText(const WCHAR* text, WCHAR* buffer, INT size);
// A new copy of text without '*', "\\s" and the character after it, and mark-up codes; hidden
// text (a span opened by the code 'y' and a character other than '.') is left out, and its last
// character c gives c - '0' through digit; copied line feeds become "\r\n". nullptr for nullptr.
WCHAR* StripEntryMarkup(const WCHAR* text, INT* digit);
// Text format conversions: TEXT to PDK ('|' becomes the code), HTML to PDKHTML (a style link in
// front, "&amp;", "&lt;", "&gt;" and "&quot;" replaced) and LIC to PDK (plain lines formatted by
// the engine). Other pairs copy the text unchanged.
WCHAR* ConvertTextFormat(const WCHAR* text, WCHAR* buffer, INT size, INT inputKind, INT outputKind);
