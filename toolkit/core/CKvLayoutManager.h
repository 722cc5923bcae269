#pragma once
// Places some of a container's child windows inside its content rectangle. A layout holds its
// children as borrowed window pointers, each with a constraint; a child window removes itself
// from its parent's layout when it is destroyed.

#include "platform/base/WinTypes.h"

class CKvContainer;
class CKvWndSimple;

class CKvLayoutManager {
public:
    CKvLayoutManager() = default;
    virtual ~CKvLayoutManager();
    CKvLayoutManager(const CKvLayoutManager&) = delete;
    CKvLayoutManager& operator=(const CKvLayoutManager&) = delete;

    // Slot layouts store the child in the slot the constraint names and answer the constraint.
    virtual INT AddComponent(CKvWndSimple* child, INT constraint) = 0;
    virtual INT RemoveAt(INT index) = 0;
    // The removed child's index, or -1 when it is not held.
    virtual INT RemoveComponent(CKvWndSimple* child) = 0;
    virtual CKvWndSimple* GetComponent(INT index) const = 0;
    virtual bool Contains(const CKvWndSimple* child) const = 0;
    virtual INT GetComponentCount() const = 0;
    // Places the children; -1 for the width or height means the container's client size.
    virtual void LayoutContainer(CKvContainer* container, INT width, INT height) = 0;
    // Lays out and answers whether the size differs from the last one, which it then becomes.
    virtual bool LayoutIfResized(CKvContainer* container, INT width, INT height);
    // The next LayoutIfResized reports a change.
    virtual bool Invalidate();
    virtual void SetContainer(CKvContainer* container) { m_container = container; }
    virtual void SetUserValue(INT value) { m_userValue = value; }
    // Every held child releases its back buffer.
    virtual bool ReleaseBackBuffers();
    // The height the container needs to show its children when it is the given width wide,
    // border insets included; -1 when the layout does not tell (the container's preferred height
    // then stands). Strips ask it of their children, so that a strip whose row of children wraps
    // grows to hold the rows.
    virtual INT HeightForWidth(CKvContainer* container, INT width);

    CKvContainer* GetContainer() const { return m_container; }
    INT GetUserValue() const { return m_userValue; }

private:
    CKvContainer* m_container = nullptr;
    INT m_userValue = 0;
    INT m_lastWidth = -1;
    INT m_lastHeight = -1;
};
