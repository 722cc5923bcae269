#pragma once
// Device contexts, drawing state, bitmaps, blits, fills, lines and regions under their Win32
// names. One software rasteriser (platform/gdi/Surface.h) serves every kind of DC. Coordinates are
// logical: device = logical + viewport origin; drawing is clipped to the DC's clip region and to
// its surface. Handles are checked: a stale or wrong handle fails the call, never crashes.

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Rect.h"

// ---- Device contexts ----------------------------------------------------------------------------
// A memory DC with the stock 1x1 monochrome bitmap selected; `reference` may be null.
HDC CreateCompatibleDC(HDC reference);
// "DISPLAY" only: CreateDCW gives a DC on the virtual screen, CreateICW one that can be asked
// (GetDeviceCaps, text measuring) but draws nothing.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
BOOL DeleteDC(HDC dc);
DWORD GetObjectType(HGDIOBJ object);

// ---- State --------------------------------------------------------------------------------------
// Selecting a bitmap into a second DC fails; selecting a region sets the clip (answers a region
// kind cast to HGDIOBJ, as under Win32).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT objectType);
// SaveDC answers the new depth (>= 1); RestoreDC takes a depth, or -1 for the last save.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);

// Clipping. The clip is kept in device coordinates: it stays where it was put when the viewport
// origin changes later. SelectClipRgn and GetClipRgn regions are in device coordinates (as under
// Win32); the clip rectangles are logical, converted with the viewport origin of the moment.
// A copy of `region` becomes the clip (null removes the clip); answers the region kind.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The bounding box of what can be drawn (clip region within the surface), logical coordinates.
int GetClipBox(HDC dc, RECT* box);
// Copies the application clip into `region`: 1, or 0 when there is none, -1 on error.
int GetClipRgn(HDC dc, HRGN region);

int GetDeviceCaps(HDC dc, int index);
// number * numerator / denominator, rounded half away from zero; -1 when denominator is 0 or the
// result does not fit.
int MulDiv(int number, int numerator, int denominator);

// ---- Objects ------------------------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
// Stock objects are never deleted (TRUE, nothing happens); an object selected into a DC is not
// deleted (FALSE).
BOOL DeleteObject(HGDIOBJ object);
// BITMAP (or DIBSECTION) for bitmaps, LOGFONTW for fonts, LOGBRUSH, LOGPEN; null buffer answers
// the size needed.
int GetObjectW(HGDIOBJ object, int bufferSize, void* buffer);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(int style, int width, COLORREF colour);

// ---- Bitmaps ------------------------------------------------------------------------------------
// A bitmap in the DC's format: 32 bpp colour, or 1 bpp when the DC holds a monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 1 or 32 bits per pixel (24 is taken as 32); `bits` in GetBitmapBits' layout, or null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 24 or 32 bpp BI_RGB (or 32 bpp BI_BITFIELDS with the standard masks); *bits receives the pixels,
// rows 4-byte aligned, bottom-up unless biHeight is negative. `section` and `offset` are ignored.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Rows top-down, each padded to an even byte count; answers the bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG bufferSize, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD bufferSize, const void* bits);
// Converts `lines` rows from `start` (counted from the bottom for bottom-up formats) into 1, 4, 8,
// 16 (5-5-5, or BI_BITFIELDS 5-6-5/5-5-5), 24 or 32 bpp, filling the colour table for <= 8 bpp.
// With null `bits`, fills in the header (size, image size) only. The bitmap must not be selected
// into a DC other than `dc`.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
// Writes rows given in a DIB format into the bitmap.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
// Draws a DIB held in memory, stretched (nearest) into the destination rectangle.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
// The physical dimension in 0.1 mm, kept apart from the size; nothing uses it to draw.
BOOL SetBitmapDimensionEx(HBITMAP bitmap, int width, int height, SIZE* previous);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* dimension);

// ---- Blits --------------------------------------------------------------------------------------
// Colour to monochrome: source pixels equal to the source DC's background colour become 1 (white),
// others 0. Monochrome to colour: 1 becomes the destination DC's background colour, 0 its text
// colour. Every ternary ROP is evaluated bitwise over the pattern (the selected brush), the source
// and the destination.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
            DWORD rop);
// Nearest-neighbour in every stretch mode; negative sizes mirror.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Copies (stretched, nearest) every source pixel except those equal to `transparent` (a COLORREF).
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, UINT transparent);
// Source over destination with the constant alpha, and with per-pixel premultiplied alpha when
// AlphaFormat is AC_SRC_ALPHA (32-bit sources only). Integer arithmetic, results rounded.
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, BLENDFUNCTION blend);
// CLR_INVALID outside the clip or the surface.
COLORREF GetPixel(HDC dc, int x, int y);
// Answers the colour set (the nearest the surface holds), CLR_INVALID when clipped away.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// ---- Fills and lines ----------------------------------------------------------------------------
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel border inside the rectangle.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);
// Fills the region minus the region eroded by width horizontally and height vertically.
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN region);
// Every other pixel of the rectangle's border, by XOR: drawing it twice restores the pixels.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// Draws from the current position to (x, y), excluding the end point, with the selected pen.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
// Outline with the pen, inside with the brush; right and bottom exclusive.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL GdiFlush();

// ---- Regions ------------------------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// A rectangle with corners rounded by an ellipse of ellipseWidth x ellipseHeight.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// destination = first (mode) second; answers the kind of the result. RGN_COPY ignores `second`.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN first, HRGN second);
int GetRgnBox(HRGN region, RECT* box);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// `transform` must be null. Rectangles are checked against nCount and size; empty ones dropped.
HRGN ExtCreateRegion(const void* transform, DWORD size, const RGNDATA* data);
// Null data: answers the bytes needed. Else writes and answers them, or answers 0 when `size` is
// too small.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
