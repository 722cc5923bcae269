/*
 * Turns one divider position into the rectangles of up to three children kept in fixed slots.
 * DividerStart settles where the divider begins, and both LayoutContainer and HeightForWidth build
 * the pane lengths on it. ApplyResize moves the position by a weighted share of the size change
 * but places nothing, so a layout must follow it. The position is held twice, as whole pixels for
 * placing and as an exact value that carries fractions between resizes.
 */
#include "toolkit/layout/CKvSplitLayout.h"

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/layout/CKvListLayout.h"

#include <algorithm>

CKvSplitLayout::CKvSplitLayout(INT orientation)
    : m_orientation(orientation)
{
}

INT CKvSplitLayout::AddComponent(CKvWndSimple* child, INT constraint)
{
    m_slots.Add(child, constraint);
    return constraint;
}

INT CKvSplitLayout::RemoveAt(INT index)
{
    return m_slots.RemoveAt(index);
}

INT CKvSplitLayout::RemoveComponent(CKvWndSimple* child)
{
    return m_slots.Remove(child);
}

CKvWndSimple* CKvSplitLayout::GetComponent(INT index) const
{
    return m_slots.Get(index);
}

bool CKvSplitLayout::Contains(const CKvWndSimple* child) const
{
    return m_slots.Contains(child);
}

INT CKvSplitLayout::GetComponentCount() const
{
    // Not a bound for slot indexes: with just the second pane held the count is 1, yet that pane
    // sits at index 1.
    return (m_slots.Get(kFirstPane) ? 1 : 0) + (m_slots.Get(kSecondPane) ? 1 : 0);
}

bool CKvSplitLayout::ReleaseBackBuffers()
{
    for (CKvWndSimple* child : m_slots.Children())
        if (child)
            child->ReleaseBackBuffer();
    return true;
}

void CKvSplitLayout::SetDividerLocation(INT position)
{
    // The maximum is applied last and wins if it lies below the minimum.
    position = std::max(position, m_minimum);
    if (m_maximum != -1)
        position = std::min(position, m_maximum);
    m_position = position;
    // A position set directly drops any fraction kept from earlier resizes.
    m_exactPosition = position;
}

void CKvSplitLayout::LayoutContainer(CKvContainer* container, INT, INT)
{
    if (!container)
        return;
    CKvWndSimple* first = m_slots.Present(kFirstPane);
    CKvWndSimple* second = m_slots.Present(kSecondPane);
    CKvWndSimple* divider = m_slots.Present(kDivider);
    const RECT inner = ContentRectOf(container);
    const bool sideBySide = m_orientation == kSideBySide;
    const INT nearEnd = sideBySide ? inner.left : inner.top;
    const INT farEnd = sideBySide ? inner.right : inner.bottom;
    const INT start = DividerStart(nearEnd, farEnd);
    const INT thickness = divider ? m_dividerSize : 0;
    const INT end = start + thickness;
    const INT width = inner.right - inner.left;
    const INT height = inner.bottom - inner.top;

    HDWP batch = BeginDeferWindowPos(kSlots);
    // Lays a child along the split direction and gives it the full content size across it.
    // Negative lengths become 0, as when the divider lies beyond the far end.
    const auto place = [&](CKvWndSimple* child, INT from, INT length) {
        length = std::max(0, length);
        if (sideBySide)
            batch = DeferWindowPos(batch, child->GetSafeHwnd(), nullptr, from, inner.top, length,
                height, SWP_NOZORDER);
        else
            batch = DeferWindowPos(batch, child->GetSafeHwnd(), nullptr, inner.left, from, width,
                length, SWP_NOZORDER);
    };
    if (first) {
        const SIZE own = ClientSizeOf(first);
        const INT length = std::max(0, start - nearEnd);
        // The first pane starts at the content origin, so with that at (0, 0) and its size already
        // right the move is left out.
        const bool unchanged = inner.left == 0 && inner.top == 0
            && own.cx == (sideBySide ? length : width) && own.cy == (sideBySide ? height : length);
        if (!unchanged)
            place(first, nearEnd, length);
    }
    if (second)
        place(second, end, farEnd - end);
    if (divider)
        place(divider, start, thickness);
    EndDeferWindowPos(batch);
}

INT CKvSplitLayout::DividerStart(INT nearEnd, INT farEnd) const
{
    // An absent divider takes no thickness, so the panes meet at the position itself.
    const INT thickness = m_slots.Present(kDivider) ? m_dividerSize : 0;
    if (!m_slots.Present(kFirstPane))
        return nearEnd;
    if (!m_slots.Present(kSecondPane))
        return farEnd - thickness;
    // A position of 100 and a thickness of 5 start the divider at 98 and end it at 103; the odd
    // pixel falls after the centre line.
    return m_position - thickness / 2;
}

INT CKvSplitLayout::HeightForWidth(CKvContainer* container, INT width)
{
    if (m_orientation != kSideBySide)
        return -1;
    // The ends come from the width asked about, while the divider keeps its stored position. For a
    // width of 400 without insets, a position of 150 and a divider of 6, the panes are measured at
    // 147 and 247.
    const RECT insets = BorderInsetsOf(container);
    const INT nearEnd = insets.left;
    const INT farEnd = width - insets.right;
    const INT start = DividerStart(nearEnd, farEnd);
    const INT end = start + (m_slots.Present(kDivider) ? m_dividerSize : 0);
    const INT panes = std::max(NeededHeightOf(m_slots.Present(kFirstPane), start - nearEnd),
        NeededHeightOf(m_slots.Present(kSecondPane), farEnd - end));
    return insets.top + panes + insets.bottom;
}

bool CKvSplitLayout::ApplyResize(INT newWidth, INT newHeight)
{
    CKvWndSimple* first = m_slots.Get(kFirstPane);
    CKvWndSimple* second = m_slots.Get(kSecondPane);
    if (!first || !second)
        return false;
    const RECT insets = BorderInsetsOf(GetContainer());
    const SIZE firstSize = ClientSizeOf(first);
    const SIZE secondSize = ClientSizeOf(second);
    const bool sideBySide = m_orientation == kSideBySide;
    // The old length is added up from the panes' present client sizes, so this must run before
    // they are laid out anew. A second call before that layout would add the same change again.
    const INT used = m_dividerSize
        + (sideBySide ? insets.left + insets.right + firstSize.cx + secondSize.cx
                      : insets.top + insets.bottom + firstSize.cy + secondSize.cy);
    const double change = ((sideBySide ? newWidth : newHeight) - used) * m_resizeWeight;
    if (change == 0.0)
        return false;
    // Half of an 11 pixel change moves 100 to 105.5: the divider goes to 105 and the half is kept,
    // so a further change of 1 reaches 106.
    const double exact = m_exactPosition + change;
    SetDividerLocation(static_cast<INT>(exact));
    // SetDividerLocation has just overwritten the exact value with whole pixels, so it is restored
    // here. The same limits apply, or it could drift past them while the position stands still.
    m_exactPosition = std::max(exact, static_cast<double>(m_minimum));
    if (m_maximum != -1)
        m_exactPosition = std::min(m_exactPosition, static_cast<double>(m_maximum));
    return true;
}
