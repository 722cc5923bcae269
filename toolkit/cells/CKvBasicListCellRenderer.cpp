/*
 * Draws and measures plain text rows through one text object, m_text, which each call loads with
 * its own text first, so nothing carries over from row to row. Painting uses the device context
 * held by the settings, while GetCellSize borrows one from the component's client window.
 * MeasureItem and GetCellSize both go through MeasureText, in the same component font that
 * PaintCell draws with.
 */
#include "toolkit/cells/CKvBasicListCellRenderer.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvWndColor.h"
#include "platform/mfc/Dc.h"
#include "toolkit/core/CKvContainer.h"
#include "toolkit/core/CKvWndSettings.h"

void CKvBasicListCellRenderer::PaintCell(CKvWndSettings* settings, CKvContainer* component,
    INT left, INT top, INT right, INT bottom, const WCHAR* text, CKvListDataItem*, INT,
    bool selected)
{
    const HDC dc = settings ? settings->GetCurrentDC() : nullptr;
    if (!component || !dc)
        return;
    const INT state = selected ? kSelectedState : 0;
    const CKvWndColor* colours = settings->GetColorSet();
    CDC* target = CDC::FromHandle(dc);
    RECT row {left, top, right, bottom};
    if (CKvColor* background = colours ? colours->GetBackground(state) : nullptr)
        CKvGUIUtils::FillRect(target, &row, background);
    const CKvColor* foreground = colours ? colours->GetForeground(state) : nullptr;
    // The old colour is kept because the device context is shared with the caller; the 0 is a
    // filler that is not put back, since the restore below has the same condition.
    const COLORREF previous = foreground ? target->SetTextColor(foreground->GetColor()) : 0;
    // A row of 0, 0, 200, 18 gives the text 9, 0, 198, 16.
    RECT textRect {left + kTextIndent, top, right - 2, bottom - 2};
    m_text.SetText(text);
    m_text.Draw(dc, &textRect, -1, component->GetFont(0));
    if (foreground)
        target->SetTextColor(previous);
}

INT CKvBasicListCellRenderer::MeasureItem(
    HDC dc, CKvContainer* component, const WCHAR* text, CKvListDataItem*, INT, SIZE* size)
{
    return MeasureText(dc, text, -1, component ? component->GetFont(0) : nullptr, size);
}

INT CKvBasicListCellRenderer::MeasureText(HDC, const WCHAR* text, INT, CKvFont* font, SIZE* size)
{
    m_text.SetText(text);
    INT width = 0;
    INT height = 0;
    m_text.GetExtent(font, &width, &height);
    if (size)
        *size = SIZE {width, height};
    return width;
}

INT CKvBasicListCellRenderer::GetCellSize(CKvContainer* component, INT index, const WCHAR* text)
{
    const HWND window = component ? component->GetClientWindow() : nullptr;
    const HDC dc = window ? GetDC(window) : nullptr;
    if (!dc)
        return -1;
    SIZE size {};
    // Index -1 asks for a height without an item, so "X" stands in for the text. A device context
    // here implies a window and so a component, which is why component needs no further test.
    MeasureText(dc, index == -1 ? u"X" : text, -1, component->GetFont(0), &size);
    ReleaseDC(window, dc);
    // These are the 2 pixels PaintCell takes off the bottom: a text 14 high gives a cell of 16,
    // which leaves 14 to draw in.
    return size.cy + 2;
}
