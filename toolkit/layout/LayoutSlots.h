#pragma once
// The fixed slots of the border layouts: a child window per slot, indexed by constraint, and the
// slot operations of the layout interface over them.

#include "platform/win/WinUser.h"

#include <span>
#include <vector>

class CKvContainer;
class CKvWndSimple;

class LayoutSlots {
public:
    explicit LayoutSlots(INT count)
        : m_slots(static_cast<size_t>(count), nullptr)
    {
    }

    // The constraint, or -1 (nothing stored) outside the slots.
    INT Add(CKvWndSimple* child, INT constraint);
    INT RemoveAt(INT index);
    INT Remove(const CKvWndSimple* child);
    CKvWndSimple* Get(INT index) const;
    bool Contains(const CKvWndSimple* child) const;
    INT Count() const { return static_cast<INT>(m_slots.size()); }
    // The slot's child when it is set and visible.
    CKvWndSimple* Present(INT index) const;
    std::span<CKvWndSimple* const> Children() const { return m_slots; }

private:
    std::vector<CKvWndSimple*> m_slots;
};

// A child's preferred size (0 without a visible child), its rectangle in its parent's client
// coordinates, and its client size.
INT PreferredWidthOf(const CKvWndSimple* child);
INT PreferredHeightOf(const CKvWndSimple* child);
RECT RectInParent(const CKvWndSimple* child);
// The height a child needs at the given width: its preferred height, or the height its layout
// needs when that is more (0 without a visible child).
INT NeededHeightOf(CKvWndSimple* child, INT width);
SIZE ClientSizeOf(const CKvWndSimple* child);
// The layouts' resize step: each child given (only the visible ones with visibleOnly) takes its
// preferred size, each side at least minimumSize, after its preferred-size hook, without moving,
// in one deferred batch.
void ResizeToPreferred(std::span<CKvWndSimple* const> children, bool visibleOnly, INT minimumSize);
