#include "toolkit/layout/CKvFlowLayout.h"

#include "toolkit/core/CKvWndSimple.h"

#include <algorithm>

CKvFlowLayout::CKvFlowLayout(
    INT horizontalAlignment, INT verticalAlignment, INT horizontalGap, INT verticalGap)
    : m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
    , m_horizontalAlignment(horizontalAlignment)
    , m_verticalAlignment(verticalAlignment)
{
}

void CKvFlowLayout::LayoutContainer(CKvContainer* container, INT width, INT height)
{
    const RECT insets = BorderInsetsOf(container);
    const RECT area = AreaOf(container, width, height, insets);
    const RECT inner = ContentRectOf(container);
    INT x = insets.left;
    INT y = insets.top;
    INT rowHeight = 0;
    size_t rowStart = 0;
    Record* lastPlaced = nullptr;
    ResetExtents();
    for (size_t i = 0; i < Records().size(); ++i) {
        Record& record = Records()[i];
        if (!IsPlaced(record.child))
            continue;
        const INT childWidth = record.child->GetPreferredWidth();
        const INT childHeight = record.child->GetPreferredHeight();
        if (x > area.left) {
            if (m_wrap && x + m_horizontalGap + childWidth > area.right) {
                AlignRun(rowStart, i, m_horizontalAlignment, area.right, inner.right);
                y += m_verticalGap + rowHeight;
                x = area.left;
                rowStart = i;
                rowHeight = 0;
            } else {
                x += m_horizontalGap;
            }
        }
        // The row's first child counts too, or a wrapped row could overlap a tall first child.
        rowHeight = std::max(rowHeight, childHeight);
        record = Record {x, y, childWidth, childHeight, record.child};
        x += childWidth;
        GrowExtents(record);
        lastPlaced = &record;
    }
    if (lastPlaced) {
        AlignRun(rowStart, Records().size(), m_horizontalAlignment, area.right, inner.right);
        const bool shifts
            = m_verticalAlignment == kAlignCenter || m_verticalAlignment == kAlignBottom;
        if (shifts) {
            INT room = area.bottom - y - rowHeight;
            if (m_verticalAlignment == kAlignCenter)
                room /= 2;
            if (room > 0)
                for (Record& record : Records())
                    record.y += room;
        } else if (VerticalFill() == kFillLast && inner.bottom > lastPlaced->y) {
            lastPlaced->height = inner.bottom - lastPlaced->y;
        }
    }
    PlaceRecords(insets);
}
