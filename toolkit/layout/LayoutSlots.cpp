/*
 * Stores the children of a fixed-slot layout and supplies the measuring and resizing steps such
 * layouts share. The number of slots is set once, and removing a child empties its slot without
 * shifting the others, so a constraint stays a valid index throughout. The free functions treat a
 * null or hidden child as taking no room, which lets a layout add up its slots without testing
 * them first.
 */
#include "toolkit/layout/LayoutSlots.h"

#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/core/CKvWndSimple.h"

#include <algorithm>

INT LayoutSlots::Add(CKvWndSimple* child, INT constraint)
{
    if (constraint < 0 || constraint >= Count())
        return -1;
    // A child already in the slot is replaced, not deleted: the slots do not own their windows.
    m_slots[static_cast<size_t>(constraint)] = child;
    return constraint;
}

INT LayoutSlots::RemoveAt(INT index)
{
    if (index < 0 || index >= Count())
        return -1;
    m_slots[static_cast<size_t>(index)] = nullptr;
    return index;
}

INT LayoutSlots::Remove(const CKvWndSimple* child)
{
    // Empty slots hold nullptr, so the test of child keeps a null argument from matching one of
    // them.
    for (INT i = 0; i < Count(); ++i)
        if (child && m_slots[static_cast<size_t>(i)] == child) {
            m_slots[static_cast<size_t>(i)] = nullptr;
            return i;
        }
    return -1;
}

CKvWndSimple* LayoutSlots::Get(INT index) const
{
    return index < 0 || index >= Count() ? nullptr : m_slots[static_cast<size_t>(index)];
}

bool LayoutSlots::Contains(const CKvWndSimple* child) const
{
    return child && std::find(m_slots.begin(), m_slots.end(), child) != m_slots.end();
}

CKvWndSimple* LayoutSlots::Present(INT index) const
{
    CKvWndSimple* child = Get(index);
    return child && child->IsVisible() ? child : nullptr;
}

INT PreferredWidthOf(const CKvWndSimple* child)
{
    return child && child->IsVisible() ? child->GetPreferredWidth() : 0;
}

INT PreferredHeightOf(const CKvWndSimple* child)
{
    return child && child->IsVisible() ? child->GetPreferredHeight() : 0;
}

INT NeededHeightOf(CKvWndSimple* child, INT width)
{
    if (!child || !child->IsVisible())
        return 0;
    CKvLayoutManager* layout = child->GetLayout();
    // Without a layout the -1 loses to the preferred height. With a preferred height of 20 and a
    // layout that needs 36 at this width, the result is 36.
    const INT needed = layout ? layout->HeightForWidth(child, width) : -1;
    return std::max(child->GetPreferredHeight(), needed);
}

RECT RectInParent(const CKvWndSimple* child)
{
    RECT rect {};
    const HWND window = child->GetSafeHwnd();
    GetWindowRect(window, &rect);
    // The rectangle is converted as its two corner points, from screen coordinates to those of the
    // parent.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE ClientSizeOf(const CKvWndSimple* child)
{
    RECT client {};
    ::GetClientRect(child->GetSafeHwnd(), &client);
    return SIZE {client.right - client.left, client.bottom - client.top};
}

void ResizeToPreferred(std::span<CKvWndSimple* const> children, bool visibleOnly, INT minimumSize)
{
    HDWP batch = BeginDeferWindowPos(static_cast<INT>(children.size()));
    for (CKvWndSimple* child : children) {
        // A dead window handle would make the whole deferred batch fail, so such children are left
        // out.
        if (!child || (visibleOnly && !child->IsVisible()) || !IsWindow(child->GetSafeHwnd()))
            continue;
        // Must run before the two sizes are read, since it may change them.
        child->UpdatePreferredSize(-1, -1, false, true);
        const INT width = std::max(minimumSize, child->GetPreferredWidth());
        const INT height = std::max(minimumSize, child->GetPreferredHeight());
        const SIZE size = ClientSizeOf(child);
        if (size.cx != width || size.cy != height)
            batch = DeferWindowPos(batch, child->GetSafeHwnd(), nullptr, 0, 0, width, height,
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EndDeferWindowPos(batch);
}
