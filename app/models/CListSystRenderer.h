#pragma once
// The row of the two-column system-information list: "name<TAB>value", the name 5 pixels in from
// the left and the value from three quarters of the row's width; the row is filled plainly in the
// colours of its state (no rounded band).

#include "app/models/CListCellRenderer.h"

class CListSystRenderer : public CListCellRenderer {
public:
    static constexpr const WCHAR* kName = u"CListSystRenderer";

    void PaintCell(CKvWndSettings* settings, CKvContainer* component, INT left, INT top, INT right,
        INT bottom, const WCHAR* text, CKvListDataItem* data, INT index, bool selected) override;

    // Where the value column starts in a row from left to right.
    static INT ValueColumn(INT left, INT right) { return left + ((right - left) * 3) / 4; }
};
