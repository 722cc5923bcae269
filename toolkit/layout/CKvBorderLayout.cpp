/*
 * Arranges up to five child windows around a centre and works out the height such an arrangement
 * needs. The slots own the order of the children; LayoutContainer measures those present, then
 * moves them in one deferred batch so that they change together. HeightForWidth repeats the same
 * measuring without moving anything, so a change to the gap or strip rules has to be made in both.
 * LayoutIfResized ties them to the base class, which decides whether the container's size changed
 * at all.
 */
#include "toolkit/layout/CKvBorderLayout.h"

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/layout/CKvListLayout.h"

#include <algorithm>

namespace {

// A strip without extent takes no gap either, so an absent neighbour leaves no empty band beside
// the centre.
INT GapAfter(INT size, INT gap)
{
    return size > 0 ? gap : 0;
}

// Adds a placement that only moves the child when its size stays the same.
HDWP PlaceStrip(HDWP batch, CKvWndSimple* child, INT x, INT y, INT width, INT height)
{
    if (!child)
        return batch;
    const RECT current = RectInParent(child);
    const bool sameSize
        = current.right - current.left == width && current.bottom - current.top == height;
    // SWP_NOSIZE spares an unchanged child the size handling, which its window would otherwise run
    // even for an equal size.
    return DeferWindowPos(batch, child->GetSafeHwnd(), nullptr, x, y, width, height,
        SWP_NOZORDER | (sameSize ? SWP_NOSIZE : 0));
}

} // namespace

CKvBorderLayout::CKvBorderLayout(INT horizontalGap, INT verticalGap)
    : m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
{
}

INT CKvBorderLayout::AddComponent(CKvWndSimple* child, INT constraint)
{
    return m_slots.Add(child, constraint);
}

INT CKvBorderLayout::RemoveAt(INT index)
{
    return m_slots.RemoveAt(index);
}

INT CKvBorderLayout::RemoveComponent(CKvWndSimple* child)
{
    return m_slots.Remove(child);
}

CKvWndSimple* CKvBorderLayout::GetComponent(INT index) const
{
    return m_slots.Get(index);
}

bool CKvBorderLayout::Contains(const CKvWndSimple* child) const
{
    return m_slots.Contains(child);
}

void CKvBorderLayout::LayoutContainer(CKvContainer* container, INT, INT)
{
    if (!container)
        return;
    RECT inner {};
    container->GetContentRect(&inner, 0, nullptr);
    const INT width = inner.right - inner.left;
    const INT height = inner.bottom - inner.top;
    CKvWndSimple* center = m_slots.Present(kCenter);
    CKvWndSimple* north = m_slots.Present(kNorth);
    CKvWndSimple* south = m_slots.Present(kSouth);
    CKvWndSimple* east = m_slots.Present(kEast);
    CKvWndSimple* west = m_slots.Present(kWest);
    // The strips across the whole width are as high as their children need at that width.
    INT northHeight = NeededHeightOf(north, width);
    INT southHeight = NeededHeightOf(south, width);
    INT westWidth = PreferredWidthOf(west);
    INT eastWidth = PreferredWidthOf(east);

    // The count is the most placements that can follow. The batch handle may change with each
    // DeferWindowPos, so the returned one has to be carried on.
    HDWP batch = BeginDeferWindowPos(kSlots);
    // The centre uses the uncut strip sizes, so this must come before the limits below. With width
    // 100, west 70, east 50 and gaps of 5 its width is 100 - 70 - 50 - 5 - 5 = -30.
    if (center) {
        batch = DeferWindowPos(batch, center->GetSafeHwnd(), nullptr,
            inner.left + westWidth + GapAfter(westWidth, m_horizontalGap),
            inner.top + northHeight + GapAfter(northHeight, m_verticalGap),
            width - westWidth - eastWidth - GapAfter(westWidth, m_horizontalGap)
                - GapAfter(eastWidth, m_horizontalGap),
            height - northHeight - southHeight - GapAfter(northHeight, m_verticalGap)
                - GapAfter(southHeight, m_verticalGap),
            SWP_NOZORDER);
    } else {
        Invalidate();
    }
    // West and north are served first, and east and south get what is left: in the same example
    // west keeps 70 and east is cut from 50 to 30.
    westWidth = std::min(westWidth, width);
    eastWidth = std::min(eastWidth, width - westWidth);
    northHeight = std::min(northHeight, height);
    southHeight = std::min(southHeight, height - northHeight);
    const INT middleTop = inner.top + northHeight + GapAfter(northHeight, m_verticalGap);
    const INT middleHeight = height - northHeight - southHeight
        - GapAfter(northHeight, m_verticalGap) - GapAfter(southHeight, m_verticalGap);
    batch = PlaceStrip(batch, north, inner.left, inner.top, width, northHeight);
    batch = PlaceStrip(batch, south, inner.left, inner.bottom - southHeight, width, southHeight);
    batch = PlaceStrip(batch, west, inner.left, middleTop, westWidth, middleHeight);
    batch = PlaceStrip(batch, east, inner.right - eastWidth, middleTop, eastWidth, middleHeight);
    EndDeferWindowPos(batch);
}

INT CKvBorderLayout::HeightForWidth(CKvContainer* container, INT width)
{
    const RECT insets = BorderInsetsOf(container);
    const INT inner = width - insets.left - insets.right;
    CKvWndSimple* west = m_slots.Present(kWest);
    CKvWndSimple* east = m_slots.Present(kEast);
    const INT westWidth = PreferredWidthOf(west);
    const INT eastWidth = PreferredWidthOf(east);
    const INT northHeight = NeededHeightOf(m_slots.Present(kNorth), inner);
    const INT southHeight = NeededHeightOf(m_slots.Present(kSouth), inner);
    const INT centerWidth = inner - westWidth - eastWidth - GapAfter(westWidth, m_horizontalGap)
        - GapAfter(eastWidth, m_horizontalGap);
    // The tallest of the three side-by-side children sets the middle's height. With an inner width
    // of 200, west 50, no east and a gap of 5, the centre is measured at a width of 145.
    const INT middle = std::max({NeededHeightOf(m_slots.Present(kCenter), centerWidth),
        NeededHeightOf(west, westWidth), NeededHeightOf(east, eastWidth)});
    // With insets of 2, north 20, a vertical gap of 5, a middle of 80 and no south, the result is
    // 2 + 20 + 5 + 80 + 2 = 109.
    return insets.top + northHeight + GapAfter(northHeight, m_verticalGap) + middle
        + GapAfter(southHeight, m_verticalGap) + southHeight + insets.bottom;
}

bool CKvBorderLayout::LayoutIfResized(CKvContainer* container, INT width, INT height)
{
    const bool changed = CKvLayoutManager::LayoutIfResized(container, width, height);
    if (changed) {
        // Must come before the layout, which would otherwise have its placements overwritten by
        // the preferred sizes.
        ResizeToPreferred(m_slots.Children(), true, 0);
        // LayoutContainer ignores both sizes and reads the content rectangle itself, so -1 is just
        // a filler.
        LayoutContainer(container, -1, -1);
    }
    return changed;
}
