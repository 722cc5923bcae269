/*
 * Paints and measures one list row on the device context of the component's window settings.
 * PaintCell fills the background first, then draws an optional icon and the text over it, taking
 * the font from RowFont and the icon from RowIcon. MeasureItem uses the same icon rule, so a
 * change to the row's layout has to be made in both. Changes to the device context last for one
 * cell.
 */
#include "app/models/CListCellRenderer.h"

#include "app/models/ListIcons.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvWndColor.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiOwner.h"
#include "platform/mfc/Dc.h"
#include "toolkit/core/CKvContainer.h"
#include "toolkit/core/CKvWndSettings.h"

#include <algorithm>

CListCellRenderer::CListCellRenderer(bool fontFromCache)
    : m_fontFromCache(fontFromCache)
{
}

// Only a font taken from the cache must be released by the caller. If the cache has no match, the
// component's own font is returned with *release still false.
CKvFont* CListCellRenderer::RowFont(CKvContainer* component, bool* release) const
{
    *release = false;
    CKvFont* font = component ? component->GetFont(0) : nullptr;
    if (!font || !m_fontFromCache)
        return font;
    CKvFont* cached = GetFontCache()->GetFontByLogFont(font->GetLogFont());
    if (!cached)
        return font;
    *release = true;
    return cached;
}

void CListCellRenderer::PaintCell(CKvWndSettings* settings, CKvContainer* component, INT left,
    INT top, INT right, INT bottom, const WCHAR* text, CKvListDataItem* data, INT, bool selected)
{
    const HDC hdc = settings ? settings->GetCurrentDC() : nullptr;
    if (!component || !hdc)
        return;
    CDC* dc = CDC::FromHandle(hdc);
    const CKvWndColor* colours = settings->GetColorSet();
    const INT state = selected ? kSelectedState : 0;
    CKvColor* background = colours ? colours->GetBackground(state) : nullptr;
    CKvColor* foreground = colours ? colours->GetForeground(state) : nullptr;
    RECT cell {left, top, right, bottom};
    if (!selected) {
        CKvGUIUtils::FillRect(dc, &cell, background);
    } else if (background) {
        const POINT correction = CKvGUIUtils::GetRoundRegionCorrection();
        const RegionOwner band(CKvGUIUtils::CreateRoundRectRgn(
            left, top, right + correction.x, bottom + correction.y, kCornerEllipse, kCornerEllipse));
        // The area outside the rounded corners is not filled here and keeps what was there before.
        // A selected row without a background colour gets no band at all, but its text is still
        // drawn.
        CKvGUIUtils::FillRgn(dc, band.Get(), background);
    }
    bool release = false;
    CKvFont* font = RowFont(component, &release);
    {
        // The font, colour and mode go back at the end of the cell.
        const SavedDc saved(hdc);
        if (font && font->GetFontHandle())
            SelectObject(hdc, font->GetFontHandle());
        if (foreground)
            SetTextColor(hdc, foreground->GetColor());
        SetBkMode(hdc, TRANSPARENT);
        INT textLeft = left + kTextIndent;
        if (const IPicture* icon = RowIcon(data)) {
            pdkmodels::DrawListIcon(hdc, *icon, textLeft, top, bottom);
            // With an icon, the text starts at 5 plus the icon's side and gap; without one it
            // starts at 5.
            textLeft += pdkmodels::kListIconSide + pdkmodels::kListIconGap;
        }
        RECT textRect {textLeft, top, right, bottom};
        // A text longer than the row ends in "..." at its edge rather than cut off in a letter.
        CKvGUIUtils::DrawText(dc, text, -1, &textRect,
            CKvGUIUtils::kSingleLine | CKvGUIUtils::kVCenter | CKvGUIUtils::kEndEllipsis);
    }
    // Released after the block above, when the device context has its former font back; a font
    // handle must not be deleted while it is still selected.
    if (release)
        font->Release();
}

// The icon widens the row by its side and gap and sets a minimum height, so a short text cannot
// make the row lower than its icon. `size` may be null; the width is returned in either case.
INT CListCellRenderer::MeasureItem(
    HDC dc, CKvContainer* component, const WCHAR* text, CKvListDataItem* data, INT, SIZE* size)
{
    const INT width = MeasureText(dc, text, -1, component ? component->GetFont(0) : nullptr, size);
    if (!RowIcon(data))
        return width;
    const INT iconWidth = pdkmodels::kListIconSide + pdkmodels::kListIconGap;
    if (size) {
        size->cx += iconWidth;
        size->cy = std::max<LONG>(size->cy, pdkmodels::kListIconSide);
    }
    return width + iconWidth;
}

const IPicture* CListCellRenderer::RowIcon(CKvListDataItem* data)
{
    // The cast gives null for missing data as well as for data of another type, and both mean a
    // row without an icon.
    const auto* item = dynamic_cast<const CListIconItem*>(data);
    return item ? pdkmodels::ListIcon(item->GetIconNumber()) : nullptr;
}

// A null text measures as 0 by 0, and *size is written even then, so callers never see an old
// value.
INT CListCellRenderer::MeasureText(HDC dc, const WCHAR* text, INT length, CKvFont* font, SIZE* size)
{
    SIZE extent {};
    if (text)
        CKvGUIUtils::GetTextExtent(text, length, font, dc ? CDC::FromHandle(dc) : nullptr, &extent);
    if (size)
        *size = extent;
    return extent.cx;
}

// Index and text are ignored, so rows of one component get the same height whatever they contain.
INT CListCellRenderer::GetCellSize(CKvContainer* component, INT, const WCHAR*)
{
    const HWND window = component ? component->GetClientWindow() : nullptr;
    const HDC dc = window ? GetDC(window) : nullptr;
    if (!dc)
        return -1;
    SIZE size {};
    MeasureText(dc, u"Xj", -1, component->GetFont(0), &size);
    ReleaseDC(window, dc);
    return size.cy;
}
