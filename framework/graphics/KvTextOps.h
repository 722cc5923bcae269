#pragma once
// The drawing operations of the user interface on text: points to pixels, extents, the length that
// fits, drawing (the DrawText flags). Static, reached as CKvGUIUtils::<operation> (CKvGUIUtils.h
// gathers every subject) or through this struct.

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemMetrics.h"

class CDC;
class CKvFont;

struct KvTextOps {
    // Text drawing flags (the platform's DrawText values).
    static constexpr UINT kCenter = DT_CENTER;
    static constexpr UINT kRight = DT_RIGHT;
    static constexpr UINT kVCenter = DT_VCENTER;
    static constexpr UINT kBottom = DT_BOTTOM;
    static constexpr UINT kSingleLine = DT_SINGLELINE;
    static constexpr UINT kPathEllipsis = DT_PATH_ELLIPSIS;
    static constexpr UINT kEndEllipsis = DT_END_ELLIPSIS;
    // Texts shorter than this are converted on the stack.
    static constexpr int kStackTextUnits = 64;
    static int PointsToPixels(int points);
    // Length -1: up to the terminator. Without a DC the screen's is used.
    static void GetTextExtent(
        const WCHAR* text, int length, CKvFont* font, CDC* dc, SIZE* size, int* descent = nullptr);
    // Engine 8-bit text, converted with the engine's conversion.
    static void GetTextExtentA(const char* text, int length, CKvFont* font, CDC* dc, SIZE* size);
    // The largest n such that the first n units are no wider than width.
    static int FitTextLength(const WCHAR* text, int length, int width, CKvFont* font, CDC* dc);
    // Draws in the DC's font and colours; answers the y below the last line.
    static int DrawText(CDC* dc, const WCHAR* text, int length, RECT* rect, UINT flags);
    // Engine 8-bit text: a converted copy is drawn (the caller's text is never changed).
    static int DrawTextA(CDC* dc, const char* text, RECT* rect, UINT flags);
};
