/*
 * LineUp does the measuring for both entry points: it writes positions and sizes into the records,
 * aligns each row as it closes and reports where the last row lies. LayoutContainer then adjusts
 * the block vertically and moves the windows, while HeightForWidth stops at the numbers.
 */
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

CKvFlowLayout::Rows CKvFlowLayout::LineUp(INT left, INT top, INT right, INT innerRight)
{
    Rows rows {nullptr, top, 0};
    INT x = left;
    size_t rowStart = 0;
    ResetExtents();
    for (size_t i = 0; i < Records().size(); ++i) {
        Record& record = Records()[i];
        if (!IsPlaced(record.child))
            continue;
        const INT childWidth = record.child->GetPreferredWidth();
        const INT childHeight = record.child->GetPreferredHeight();
        // The first child of a row skips this test, so a child wider than the area gets a row to
        // itself and no empty row. With an area from 0 to 100, a gap of 5 and widths of 40, 40 and
        // 30, the second ends at 85; the third would end at 120 and wraps.
        if (x > left) {
            if (m_wrap && x + m_horizontalGap + childWidth > right) {
                // The finished row is aligned before rowStart moves on, since its bounds are lost
                // after that.
                AlignRun(rowStart, i, m_horizontalAlignment, right, innerRight);
                rows.lastTop += m_verticalGap + rows.lastHeight;
                x = left;
                rowStart = i;
                rows.lastHeight = 0;
            } else {
                x += m_horizontalGap;
            }
        }
        // The row's first child counts too, or a wrapped row could overlap a tall first child.
        rows.lastHeight = std::max(rows.lastHeight, childHeight);
        record = Record {x, rows.lastTop, childWidth, childHeight, record.child};
        x += childWidth;
        GrowExtents(record);
        rows.last = &record;
    }
    if (rows.last)
        AlignRun(rowStart, Records().size(), m_horizontalAlignment, right, innerRight);
    return rows;
}

INT CKvFlowLayout::HeightForWidth(CKvContainer* container, INT width)
{
    const RECT insets = BorderInsetsOf(container);
    const INT right = width - insets.right;
    // Passed as both edges because the content rectangle belongs to the present width, not the one
    // asked about. The records and extents are overwritten here too, though no window moves.
    const Rows rows = LineUp(insets.left, insets.top, right, right);
    return rows.last ? rows.lastTop + rows.lastHeight + insets.bottom : -1;
}

void CKvFlowLayout::LayoutContainer(CKvContainer* container, INT width, INT height)
{
    const RECT insets = BorderInsetsOf(container);
    const RECT area = AreaOf(container, width, height, insets);
    const RECT inner = ContentRectOf(container);
    const Rows rows = LineUp(area.left, area.top, area.right, inner.right);
    Record* lastPlaced = rows.last;
    if (lastPlaced) {
        const bool shifts
            = m_verticalAlignment == kAlignCenter || m_verticalAlignment == kAlignBottom;
        if (shifts) {
            // With the area ending at 300 and a last row of height 40 at 100, the room is 160, or
            // 80 for centring. Rows taller than the area stay at the top.
            INT room = area.bottom - rows.lastTop - rows.lastHeight;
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
