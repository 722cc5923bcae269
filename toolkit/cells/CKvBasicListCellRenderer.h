#pragma once
// The built-in list row: the row filled with the colour set's background for its state (2
// selected, 0 otherwise) when there is one, and the text in the state's foreground, 9 pixels in;
// a text longer than the row is shortened in its middle, with "..." there (the list's tool tip
// shows it whole).

#include "framework/base/CKvString.h"
#include "toolkit/cells/CKvListCellRenderer.h"

class CKvBasicListCellRenderer : public CKvListCellRenderer {
public:
    static constexpr INT kTextIndent = 9;
    static constexpr INT kSelectedState = 2;

    CKvBasicListCellRenderer() { m_text.SetFlags(CKvString::kDefaultFlags | CKvString::kEllipsis); }

    void PaintCell(CKvWndSettings* settings, CKvContainer* component, INT left, INT top, INT right,
        INT bottom, const WCHAR* text, CKvListDataItem* data, INT index, bool selected) override;
    // The whole text in the component's font.
    INT MeasureItem(HDC dc, CKvContainer* component, const WCHAR* text, CKvListDataItem* data,
        INT index, SIZE* size) override;
    // The whole text in font, whatever the length says.
    INT MeasureText(HDC dc, const WCHAR* text, INT length, CKvFont* font, SIZE* size) override;
    INT GetCellSize(CKvContainer* component, INT index, const WCHAR* text) override;

private:
    CKvString m_text;
};
