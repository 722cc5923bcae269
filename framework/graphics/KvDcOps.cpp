/*
 * Wraps GDI drawing, region and selection calls for the framework's colour, font and
 * device-context objects. Wrappers that take pointers check them first and answer false, null or
 * ERROR, or simply return, instead of calling GDI. The selecting and colour-setting calls return
 * the previous object, so the caller can put it back afterwards. Monitor functions and the
 * round-region correction come from the shared CKvGUIUtils object.
 */
#include "framework/graphics/KvDcOps.h"

#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "platform/win/WinUser.h"

int KvDcOps::CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    // The second region is not checked, because RGN_COPY uses only the first and allows null
    // there.
    if (!destination || !first)
        return ERROR;
    return ::CombineRgn(destination, first, second, mode);
}

HRGN KvDcOps::CreateRectRgn(int left, int top, int right, int bottom)
{
    // The new region belongs to the caller, who must delete it with DeleteObject unless it is
    // handed to the system.
    return ::CreateRectRgn(left, top, right, bottom);
}

HRGN KvDcOps::CreateRoundRectRgn(
    int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return ::CreateRoundRectRgn(left, top, right, bottom, ellipseWidth, ellipseHeight);
}

bool KvDcOps::FillRgn(CDC* dc, HRGN region, CKvColor* colour)
{
    if (!dc || !region || !colour || !colour->GetBrushHandle())
        return false;
    return ::FillRgn(dc->GetSafeHdc(), region, colour->GetBrushHandle()) != FALSE;
}

void KvDcOps::FillRect(CDC* dc, const RECT* rect, CKvColor* colour)
{
    if (!dc || !rect || !colour || !colour->GetBrushHandle())
        return;
    ::FillRect(dc->GetSafeHdc(), rect, colour->GetBrushHandle());
}

bool KvDcOps::BitBlt(
    CDC* dest, int x, int y, int width, int height, CDC* source, int xSource, int ySource)
{
    if (!dest || !source)
        return false;
    return ::BitBlt(dest->GetSafeHdc(), x, y, width, height, source->GetSafeHdc(), xSource, ySource,
               SRCCOPY)
        != FALSE;
}

HBITMAP KvDcOps::SelectBitmap(CDC* dc, HBITMAP bitmap)
{
    if (!dc || !dc->GetSafeHdc() || !bitmap)
        return nullptr;
    // GDI allows a bitmap in only one device context at a time, so null can also mean that it is
    // still selected elsewhere. Keep the returned bitmap and select it back before deleting the
    // new one.
    return static_cast<HBITMAP>(SelectObject(dc->GetSafeHdc(), bitmap));
}

CKvColor* KvDcOps::SetTextColor(CDC* dc, CKvColor* colour)
{
    if (!dc || !dc->GetSafeHdc() || !colour)
        return nullptr;
    // GDI returns the old colour as a plain COLORREF, which is turned back into a colour object
    // for the caller.
    return GetColorFromColorRef(::SetTextColor(dc->GetSafeHdc(), colour->GetColor()));
}

CKvColor* KvDcOps::SetBkColor(CDC* dc, CKvColor* colour)
{
    if (!dc || !dc->GetSafeHdc() || !colour)
        return nullptr;
    return GetColorFromColorRef(::SetBkColor(dc->GetSafeHdc(), colour->GetColor()));
}

CKvFont* KvDcOps::SelectFont(CDC* dc, CKvFont* font)
{
    if (!dc || !font || !font->GetFontHandle())
        return nullptr;
    HFONT previous = nullptr;
    // A back buffer is also told which font object is current, since the handle alone does not
    // carry it.
    if (auto* backBuffer = dynamic_cast<CKvBackPersDC*>(dc)) {
        previous = backBuffer->SelectObject(font->GetFontHandle());
        backBuffer->SetCurrentFont(font);
    } else {
        previous = static_cast<HFONT>(dc->SelectObject(font->GetFontHandle()));
        // An MFC device context can draw through one handle and measure through another. The font
        // goes into both when they differ, or text would be measured with the old font.
        if (dc->m_hAttribDC && dc->m_hAttribDC != dc->m_hDC)
            ::SelectObject(dc->m_hAttribDC, font->GetFontHandle());
    }
    return GetFontCache()->GetFontForCFont(previous);
}

bool KvDcOps::GetWorkArea(POINT point, RECT* area)
{
    if (!area)
        return false;
    CKvGUIUtils* utils = CKvGUIUtils::Get();
    // Both monitor functions must be present. Otherwise the area falls back to the whole primary
    // screen, which includes the space under the task bar.
    if (utils->m_monitorFromPoint && utils->m_getMonitorInfo) {
        // A point outside every monitor still gets the nearest one.
        const HMONITOR monitor = utils->m_monitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info {};
        // GetMonitorInfo fails unless the size is filled in first. On failure the method returns
        // false and leaves the caller's rectangle unchanged.
        info.cbSize = sizeof(info);
        if (!monitor || !utils->m_getMonitorInfo(monitor, &info))
            return false;
        *area = info.rcWork;
        return true;
    }
    *area = RECT {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return true;
}

POINT KvDcOps::GetRoundRegionCorrection()
{
    return CKvGUIUtils::Get()->m_roundCorrection;
}

