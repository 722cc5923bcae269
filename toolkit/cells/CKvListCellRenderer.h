#pragma once
// Paints the rows of a list: the list calls BeginPaint, then for each visible row PaintItemHeader
// (when the model asks for a header) and PaintCell, then EndPaint. PaintCell paints on the device
// context the list put into the settings (GetCurrentDC).

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CKvContainer;
class CKvFont;
class CKvListDataItem;
class CKvWndSettings;

class CKvListCellRenderer {
public:
    // The least row height, in pixels.
    static constexpr INT kMinimumRowHeight = 16;

    CKvListCellRenderer() = default;
    virtual ~CKvListCellRenderer() = default;
    CKvListCellRenderer(const CKvListCellRenderer&) = delete;
    CKvListCellRenderer& operator=(const CKvListCellRenderer&) = delete;

    virtual void BeginPaint(CKvContainer* component);
    virtual void EndPaint(CKvContainer* component);
    virtual void PaintCell(CKvWndSettings* settings, CKvContainer* component, INT left, INT top,
        INT right, INT bottom, const WCHAR* text, CKvListDataItem* data, INT index, bool selected)
        = 0;
    // Paints a header band above the item and returns its height; the base paints none. Without
    // settings (hit tests) only the height is answered.
    virtual INT PaintItemHeader(CKvWndSettings* settings, CKvContainer* component, INT left,
        INT top, INT right, INT bottom, INT index);
    // Both measure into size and return the width; the base measures nothing (0).
    virtual INT MeasureItem(HDC dc, CKvContainer* component, const WCHAR* text,
        CKvListDataItem* data, INT index, SIZE* size);
    virtual INT MeasureText(HDC dc, const WCHAR* text, INT length, CKvFont* font, SIZE* size);
    // The height of a cell holding text ("X" for index -1); -1 without a device context.
    virtual INT GetCellSize(CKvContainer* component, INT index, const WCHAR* text) = 0;
    // The pixel size of the component's font, at least kMinimumRowHeight.
    virtual INT GetRowHeight(CKvContainer* component);
    // After a left press on the list's rows.
    virtual void OnMouseDown(CKvContainer* component, INT selectedIndex, UINT flags, POINT point);
};
