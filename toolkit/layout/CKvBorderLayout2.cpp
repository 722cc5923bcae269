/*
 * Arranges children in a grid of three by three: a centre, four edge strips and four corners. The
 * preferred sizes of the edge children alone fix the widths of the outer columns and the heights
 * of the outer rows, and the corners take the sizes of the strips they touch. LayoutContainer
 * places all of them in one deferred batch, and the two fill flags decide whether the centre
 * stretches or keeps its own size.
 */
#include "toolkit/layout/CKvBorderLayout2.h"

#include "toolkit/core/CKvWndSimple.h"

CKvBorderLayout2::CKvBorderLayout2(
    INT horizontalGap, INT verticalGap, bool fillVertically, bool fillHorizontally)
    : m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
    , m_fillVertically(fillVertically)
    , m_fillHorizontally(fillHorizontally)
{
}

// Takes effect at the next layout; nothing is moved here.
void CKvBorderLayout2::SetFill(bool vertically, bool horizontally)
{
    m_fillVertically = vertically;
    m_fillHorizontally = horizontally;
}

INT CKvBorderLayout2::AddComponent(CKvWndSimple* child, INT constraint)
{
    return m_slots.Add(child, constraint);
}

INT CKvBorderLayout2::RemoveAt(INT index)
{
    return m_slots.RemoveAt(index);
}

INT CKvBorderLayout2::RemoveComponent(CKvWndSimple* child)
{
    return m_slots.Remove(child);
}

CKvWndSimple* CKvBorderLayout2::GetComponent(INT index) const
{
    return m_slots.Get(index);
}

bool CKvBorderLayout2::Contains(const CKvWndSimple* child) const
{
    return m_slots.Contains(child);
}

void CKvBorderLayout2::LayoutContainer(CKvContainer* container, INT, INT)
{
    if (!container)
        return;
    RECT inner {};
    container->GetContentRect(&inner, GetUserValue(), nullptr);
    const INT width = inner.right - inner.left;
    const INT height = inner.bottom - inner.top;
    const INT northHeight = PreferredHeightOf(m_slots.Present(kNorth));
    const INT southHeight = PreferredHeightOf(m_slots.Present(kSouth));
    const INT westWidth = PreferredWidthOf(m_slots.Present(kWest));
    const INT eastWidth = PreferredWidthOf(m_slots.Present(kEast));
    // An edge without extent brings no gap with it.
    const INT westGap = westWidth > 0 ? m_horizontalGap : 0;
    const INT eastGap = eastWidth > 0 ? m_horizontalGap : 0;
    const INT northGap = northHeight > 0 ? m_verticalGap : 0;
    const INT southGap = southHeight > 0 ? m_verticalGap : 0;
    const INT middleTop = inner.top + northHeight + northGap;
    const INT middleHeight = height - northHeight - southHeight - northGap - southGap;
    // North and south lie between the outer columns and take no gaps off: with width 300, west 40,
    // east 60 and gaps of 5 they are 200 wide, while a filled centre gets 190.
    const INT stripWidth = width - westWidth - eastWidth;

    HDWP batch = BeginDeferWindowPos(kSlots);
    // Skips slots with no child present and carries the batch handle from one placement to the
    // next.
    const auto place = [&](INT slot, INT x, INT y, INT w, INT h) {
        if (CKvWndSimple* child = m_slots.Present(slot))
            batch = DeferWindowPos(batch, child->GetSafeHwnd(), nullptr, x, y, w, h, SWP_NOZORDER);
    };
    if (CKvWndSimple* center = m_slots.Present(kCenter)) {
        // The current client size is used in a direction that is not filled; the centre then sits
        // at the top left of its area.
        const SIZE own = ClientSizeOf(center);
        place(kCenter, inner.left + westWidth + westGap, middleTop,
            m_fillHorizontally ? width - westWidth - eastWidth - westGap - eastGap : own.cx,
            m_fillVertically ? middleHeight : own.cy);
    }
    place(kNorth, inner.left + westWidth, inner.top, stripWidth, northHeight);
    place(kSouth, inner.left + westWidth, inner.bottom - southHeight, stripWidth, southHeight);
    place(kWest, inner.left, middleTop, westWidth, middleHeight);
    place(kEast, inner.right - eastWidth, middleTop, eastWidth, middleHeight);
    // A corner's size comes from its neighbours, not its own preference: without a west child both
    // left corners are 0 wide.
    place(kTopLeft, inner.left, inner.top, westWidth, northHeight);
    place(kTopRight, inner.right - eastWidth, inner.top, eastWidth, northHeight);
    place(kBottomLeft, inner.left, inner.bottom - southHeight, westWidth, southHeight);
    place(
        kBottomRight, inner.right - eastWidth, inner.bottom - southHeight, eastWidth, southHeight);
    EndDeferWindowPos(batch);
}

bool CKvBorderLayout2::LayoutIfResized(CKvContainer* container, INT width, INT height)
{
    const bool changed = CKvLayoutManager::LayoutIfResized(container, width, height);
    if (changed) {
        // Has to run before the layout, because an unfilled centre keeps the size it is given
        // here.
        ResizeToPreferred(m_slots.Children(), false, 0);
        LayoutContainer(container, -1, -1);
    }
    return changed;
}
