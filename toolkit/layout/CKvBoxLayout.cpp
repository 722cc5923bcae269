/*
 * Each layout rewrites the records of the placed children and then moves their windows.
 * SharedWidths settles the widths first, the main loop turns them into positions along the axis
 * and grows the extents, and a last step aligns the records before PlaceRecords applies them.
 */
#include "toolkit/layout/CKvBoxLayout.h"

#include "toolkit/core/CKvWndSimple.h"

CKvBoxLayout::CKvBoxLayout(INT axis, INT horizontalAlignment, INT verticalAlignment, INT gap)
    : m_axis(axis)
    , m_gap(gap)
    , m_horizontalAlignment(horizontalAlignment)
    , m_verticalAlignment(verticalAlignment)
{
}

std::vector<INT> CKvBoxLayout::SharedWidths(INT areaWidth) const
{
    // One entry for each placed child in record order, with no hole for a hidden one;
    // LayoutContainer must skip the same children to stay in step.
    std::vector<INT> widths;
    INT total = 0;
    for (const Record& record : Records())
        if (IsPlaced(record.child)) {
            widths.push_back(record.child->GetPreferredWidth());
            total += widths.back();
        }
    if (m_axis != kSharedXAxis || widths.empty() || total <= areaWidth)
        return widths;
    // Children no wider than the average keep their width and the others split what is left. With
    // an area of 300, a gap of 10 and widths of 50, 200 and 200, the room is 280 and the average
    // 93: 50 stays, and the others get 230 / 2 = 115 each.
    INT room = areaWidth - (static_cast<INT>(widths.size()) - 1) * m_gap;
    const INT average = room / static_cast<INT>(widths.size());
    INT wide = static_cast<INT>(widths.size());
    for (INT width : widths)
        if (width <= average) {
            room -= width;
            --wide;
        }
    // The division runs just for a width above the average, which wide has counted, so it never
    // divides by 0.
    for (INT& width : widths)
        if (width > average)
            width = room / wide;
    return widths;
}

void CKvBoxLayout::LayoutContainer(CKvContainer* container, INT width, INT height)
{
    const RECT insets = BorderInsetsOf(container);
    const RECT area = AreaOf(container, width, height, insets);
    const RECT inner = ContentRectOf(container);
    const INT areaWidth = area.right - area.left;
    const std::vector<INT> widths = SharedWidths(areaWidth);
    INT x = insets.left;
    INT y = insets.top;
    ResetExtents();
    size_t visible = 0;
    for (Record& record : Records()) {
        if (!IsPlaced(record.child))
            continue;
        record.width = widths[visible++];
        record.height = record.child->GetPreferredHeight();
        switch (m_axis) {
        case kXAxis:
        case kSharedXAxis:
            // While x is still at the start no child has taken any width, so the first one gets no
            // gap before it.
            if (x > area.left)
                x += m_gap;
            record.x = x;
            record.y = y;
            x += record.width;
            if (VerticalFill() != kFillNo)
                record.height = area.bottom - area.top;
            break;
        case kYAxis:
            if (y > area.top)
                y += m_gap;
            record.x = x;
            record.y = y;
            y += record.height;
            if (HorizontalFill() != kFillNo)
                record.width = areaWidth;
            break;
        default:
            record.x = insets.left;
            record.y = insets.top;
            break;
        }
        GrowExtents(record);
    }
    const bool shifts
        = m_horizontalAlignment == kAlignCenter || m_horizontalAlignment == kAlignRight;
    // AlignRun moves a whole run by the room beside its last record, which suits a row but not
    // stacked children of different widths.
    if (shifts && m_axis != kXAxis && m_axis != kSharedXAxis) {
        // Stacked children each move by their own room; the running x never advanced.
        for (Record& record : Records()) {
            if (!IsPlaced(record.child))
                continue;
            INT room = area.right - (record.x + record.width);
            if (m_horizontalAlignment == kAlignCenter)
                room /= 2;
            if (room > 0)
                record.x += room;
        }
    } else {
        AlignRun(0, Records().size(), m_horizontalAlignment, area.right, inner.right);
    }
    PlaceRecords(insets);
}
