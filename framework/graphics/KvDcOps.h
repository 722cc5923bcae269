#pragma once
// The drawing operations of the user interface on DCs and regions: regions made and combined,
// fills, blits, colours and fonts selected into a DC through the caches, the work area of a
// monitor. Static, reached as CKvGUIUtils::<operation> (CKvGUIUtils.h gathers every subject) or
// through this struct.

#include "platform/gdi/GdiTypes.h"

class CDC;
class CKvColor;
class CKvFont;

struct KvDcOps {
    static int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
    // New regions the caller owns.
    static HRGN CreateRectRgn(int left, int top, int right, int bottom);
    static HRGN CreateRoundRectRgn(
        int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    static bool FillRgn(CDC* dc, HRGN region, CKvColor* colour);
    static void FillRect(CDC* dc, const RECT* rect, CKvColor* colour);
    static bool BitBlt(
        CDC* dest, int x, int y, int width, int height, CDC* source, int xSource, int ySource);
    // Answers the bitmap selected before.
    static HBITMAP SelectBitmap(CDC* dc, HBITMAP bitmap);
    // Answer the previous colour as the colour-cache colour of it (one reference for the caller).
    static CKvColor* SetTextColor(CDC* dc, CKvColor* colour);
    static CKvColor* SetBkColor(CDC* dc, CKvColor* colour);
    // Selects the font; answers the previous font as a font-cache font. A back buffer also
    // records the font for text shadows.
    static CKvFont* SelectFont(CDC* dc, CKvFont* font);
    // The work area of the monitor nearest to the point, else the whole primary screen; false
    // for a null output or when no monitor results.
    static bool GetWorkArea(POINT point, RECT* area);
    // Added to the right and bottom of round rectangles so they match the platform's.
    static POINT GetRoundRegionCorrection();
};
