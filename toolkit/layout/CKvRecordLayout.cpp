/*
 * Works on the records between measuring and moving: a derived layout resets the extents, writes
 * its records and grows the extents, aligns the runs and finally calls PlaceRecords. The windows
 * are not moved until that last call. LayoutIfResized wraps this sequence and passes the finished
 * extents to the container.
 */
#include "toolkit/layout/CKvRecordLayout.h"

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/layout/LayoutSlots.h"

#include <algorithm>

bool IsPlaced(const CKvWndSimple* child)
{
    return child && child->IsVisible();
}

void CKvRecordLayout::SetFill(INT vertical, INT horizontal)
{
    m_verticalFill = vertical;
    m_horizontalFill = horizontal;
}

bool CKvRecordLayout::LayoutIfResized(CKvContainer* container, INT width, INT height)
{
    if (!CKvLayoutManager::LayoutIfResized(container, width, height))
        return false;
    std::vector<CKvWndSimple*> children;
    for (const Record& record : Records())
        children.push_back(record.child);
    ResizeToPreferred(children, true, 0);
    LayoutContainer(container, width, height);
    // Read after LayoutContainer, since PlaceRecords adds the final insets to the extents.
    if (container && !Records().empty())
        container->SetPreferredSize(m_extentWidth, m_extentHeight);
    return true;
}

RECT CKvRecordLayout::AreaOf(CKvContainer* container, INT width, INT height, const RECT& insets)
{
    // A single -1 is enough to fall back on the content rectangle; the other size is then ignored.
    if (width != -1 && height != -1)
        return RECT {insets.left, insets.top, width - insets.right, height - insets.bottom};
    return ContentRectOf(container);
}

void CKvRecordLayout::AlignRun(
    size_t first, size_t end, INT alignment, INT areaRight, INT innerRight)
{
    std::vector<Record*> run;
    for (size_t i = first; i < end; ++i)
        if (IsPlaced(Records()[i].child))
            run.push_back(&Records()[i]);
    if (run.empty())
        return;
    // The last record's right edge stands for the end of the whole run, so the records must
    // already be lined up from left to right.
    Record& last = *run.back();
    if (alignment == kAlignCenter || alignment == kAlignRight) {
        INT room = areaRight - (last.x + last.width);
        if (alignment == kAlignCenter)
            room /= 2;
        if (room > 0)
            for (Record* record : run)
                record->x += room;
        return;
    }
    const INT room = innerRight - (last.x + last.width);
    if (room <= 0)
        return;
    if (m_horizontalFill == kFillLast) {
        last.width += room;
    } else if (m_horizontalFill == kFillAll) {
        // With 100 pixels of room and 3 children the share is 33: they move by 0, 33 and 66, each
        // grows by 33, and the last ends up with 34. Each move makes way for the growth of the
        // children before it.
        const INT share = room / static_cast<INT>(run.size());
        for (size_t i = 0; i < run.size(); ++i) {
            run[i]->x += static_cast<INT>(i) * share;
            run[i]->width += share;
        }
        // The shares are whole pixels: the last child takes what they leave over.
        last.width = innerRight - last.x;
    }
}

void CKvRecordLayout::ResetExtents()
{
    m_extentWidth = 0;
    m_extentHeight = 0;
}

void CKvRecordLayout::GrowExtents(const Record& record)
{
    m_extentWidth = std::max(m_extentWidth, record.x + record.width);
    m_extentHeight = std::max(m_extentHeight, record.y + record.height);
}

void CKvRecordLayout::PlaceRecords(const RECT& insets)
{
    HDWP batch = BeginDeferWindowPos(GetComponentCount());
    for (const Record& record : Records()) {
        if (!IsPlaced(record.child))
            continue;
        const SIZE size = ClientSizeOf(record.child);
        const bool sameSize = size.cx == record.width && size.cy == record.height;
        // Each call may return a different handle, so the next one must use the result. A child
        // whose client area already has the record's size is just moved.
        batch = DeferWindowPos(batch, record.child->GetSafeHwnd(), nullptr, record.x, record.y,
            record.width, record.height,
            SWP_NOZORDER | SWP_NOACTIVATE | (sameSize ? SWP_NOSIZE : 0));
    }
    EndDeferWindowPos(batch);
    // Added once per layout, so ResetExtents has to run before the next one or the insets would
    // pile up.
    m_extentWidth += insets.right;
    m_extentHeight += insets.bottom;
}
