/*
 * Paints a row of two columns from a single text split at its first tab. It takes the font from
 * the base class's RowFont but does its own filling and drawing, and it ignores the row's data, so
 * no icon appears. The device context's font, colour and mode are saved by hand and put back
 * before a cached font is released.
 */
#include "app/models/CListSystRenderer.h"

#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvWndColor.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "toolkit/core/CKvContainer.h"
#include "toolkit/core/CKvWndSettings.h"

#include <string_view>

void CListSystRenderer::PaintCell(CKvWndSettings* settings, CKvContainer* component, INT left,
    INT top, INT right, INT bottom, const WCHAR* text, CKvListDataItem*, INT, bool selected)
{
    const HDC hdc = settings ? settings->GetCurrentDC() : nullptr;
    if (!component || !hdc)
        return;
    CDC* dc = CDC::FromHandle(hdc);
    const CKvWndColor* colours = settings->GetColorSet();
    const INT state = selected ? kSelectedState : 0;
    CKvColor* foreground = colours ? colours->GetForeground(state) : nullptr;
    RECT cell {left, top, right, bottom};
    CKvGUIUtils::FillRect(dc, &cell, colours ? colours->GetBackground(state) : nullptr);

    bool release = false;
    CKvFont* font = RowFont(component, &release);
    // Stays null when no font was selected, and then none is put back at the end.
    const HGDIOBJ previousFont
        = font && font->GetFontHandle() ? SelectObject(hdc, font->GetFontHandle()) : nullptr;
    // Without a foreground colour the current one is read instead, so the restoring call below is
    // right in both cases.
    const COLORREF previousColour
        = foreground ? SetTextColor(hdc, foreground->GetColor()) : GetTextColor(hdc);
    const int previousMode = SetBkMode(hdc, TRANSPARENT);
    const std::u16string_view all = WideView(text);
    // Later tabs remain part of the value. A text without a tab is drawn across the whole row.
    const std::size_t tab = all.find(u'\t');
    const UINT flags = CKvGUIUtils::kSingleLine | CKvGUIUtils::kVCenter;
    if (tab == std::u16string_view::npos) {
        RECT whole {left + kTextIndent, top, right, bottom};
        CKvGUIUtils::DrawText(dc, all.data(), INT(all.size()), &whole, flags);
    } else {
        // For a row from 0 to 200 the value starts at 150, and the name's rectangle ends there.
        // The lengths are passed explicitly because the name is not zero-terminated at the tab.
        const INT valueLeft = ValueColumn(left, right);
        RECT name {left + kTextIndent, top, valueLeft, bottom};
        CKvGUIUtils::DrawText(dc, all.data(), INT(tab), &name, flags);
        const std::u16string_view value = all.substr(tab + 1);
        RECT valueRect {valueLeft, top, right, bottom};
        CKvGUIUtils::DrawText(dc, value.data(), INT(value.size()), &valueRect, flags);
    }
    SetBkMode(hdc, previousMode);
    SetTextColor(hdc, previousColour);
    if (previousFont)
        SelectObject(hdc, previousFont);
    if (release)
        font->Release();
}
