#pragma once
// Text on the clipboard in both the ANSI (CF_TEXT) and the UTF-16 (CF_UNICODETEXT) format, for
// copying and for the script variable "clipboard".

#include "platform/base/WinTypes.h"

// Puts a new data source on the clipboard with CF_TEXT from `ansi` and CF_UNICODETEXT from
// `wide` (`length` units, -1 up to its terminator), each only when it is not empty; with both
// empty the clipboard is left with an empty data source.
void SetClipboardText(const char* ansi, const WCHAR* wide, INT length);

// Reads the clipboard: the UTF-16 text when CF_UNICODETEXT is on it, and the ANSI text converted
// to UTF-16 when CF_TEXT is; either stays nullptr. New texts (KvFree). Every copy is bounded by
// the size of the block it comes from, so text another program left without a terminator is
// never read past its end.
void GetClipboardText(WCHAR** fromAnsi, WCHAR** wide);

// A global block (GMEM_DDESHARE) holding the text and a terminator; -1 takes the text up to its
// terminator. Null when memory runs out.
HANDLE GlobalAllocWideText(INT length, const WCHAR* text);
HANDLE GlobalAllocAnsiText(const char* text);
