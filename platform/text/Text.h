#pragma once
// Fonts and text under their Win32 names, backed by FreeType and fontconfig. Families match by
// exact name ignoring case: a face that is not installed (nor added as a private font) fails,
// unless the substitution policy allows a fallback. Styles missing from a family are made
// synthetically (bold by emboldening, italic by slanting). Sizes are in pixels of the DC's
// device; the DC's LOGPIXELSY converts points where callers need it (MulDiv).

#include "platform/gdi/GdiTypes.h"

HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
    DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Answers the size needed with null `metrics`, 0 when the buffer is too small.
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics);
// Advance widths of the characters first..last (inclusive) into widths[0..last-first].
BOOL GetCharWidthW(HDC dc, UINT first, UINT last, int* widths);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths);
int GetTextFaceW(HDC dc, int count, LPWSTR faceName);

// Draws with the DC's text colour, text alignment and background (mode and colour).
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
// ETO_OPAQUE fills `rect` with the background colour; ETO_CLIPPED clips to it. `dx`, when given,
// holds the advance of each character.
BOOL ExtTextOutW(
    HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const int* dx);
// Answers the height of the text drawn (or measured with DT_CALCRECT, which sets the rectangle's
// right and bottom). `length` -1 means null-terminated. DT_PATH_ELLIPSIS and DT_END_ELLIPSIS
// shorten lines that do not fit; DT_MODIFYSTRING is not supported.
int DrawTextW(HDC dc, LPCWSTR text, int length, RECT* rect, UINT format);
// The text in the ANSI code page (Windows-1252).
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);

// EnumFontsW: one call per face (family and style) of `faceName`, or with a null `faceName` one
// call per family (its regular face).
// EnumFontFamiliesExW: one call per family and character set it supports (lfCharSet
// DEFAULT_CHARSET asks for all), the ENUMLOGFONTEXW carrying the script name. A callback answering
// 0 stops; the last answer is returned.
using FONTENUMPROCW
    = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
int EnumFontsW(HDC dc, LPCWSTR faceName, FONTENUMPROCW callback, LPARAM data);
int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW callback, LPARAM data, DWORD flags);

// Private font files, found before the system's fonts. Answers the number of faces added (0 on
// failure); each AddFontResourceW is undone by one RemoveFontResourceW.
int AddFontResourceW(LPCWSTR fileName);
int AddFontResourceExW(LPCWSTR fileName, DWORD flags, void* reserved);
BOOL RemoveFontResourceW(LPCWSTR fileName);
BOOL RemoveFontResourceExW(LPCWSTR fileName, DWORD flags, void* reserved);

// When a requested face is missing: fail (the default), or substitute the closest face fontconfig
// offers (for the last entry of a face list).
enum class FontMatchPolicy { ExactOnly, Substitute };
void SetFontMatchPolicy(FontMatchPolicy policy);
FontMatchPolicy GetFontMatchPolicy();
// Anti-aliased glyphs (the default) or bilevel ones, for pixel tests; LOGFONTW's lfQuality
// NONANTIALIASED_QUALITY asks for bilevel glyphs per font.
void SetTextAntialiasing(bool enabled);
