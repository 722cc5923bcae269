// The component tree (the owner window's window tree), children through the layout, and the
// client and content rectangles.
#include "toolkit/core/CKvContainer.h"

#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBorderI.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/core/CKvWndSimple.h"

#include <algorithm>

namespace {

// Top-level windows (frames, popups) have no siblings in the component tree.
bool IsChildWindow(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
}

} // namespace

CKvContainer* CKvContainer::GetParentComponent() const
{
    const HWND window = OwnerWindow();
    return IsWindow(window) ? FromWindow(GetParent(window)) : nullptr;
}

// The search begins at the parent, so a frame finds the frame around it and not itself.
CKvContainer* CKvContainer::GetFrame()
{
    for (CKvContainer* parent = GetParentComponent(); parent; parent = parent->GetParentComponent())
        if (parent->IsFrame())
            return parent;
    return nullptr;
}

// Children follow the window z-order, so the first child is the topmost one.
CKvContainer* CKvContainer::GetFirstChild() const
{
    const HWND window = OwnerWindow();
    return IsWindow(window) ? FromWindow(GetWindow(window, GW_CHILD)) : nullptr;
}

// GW_HWNDLAST works among the siblings of the window given, so the first child is needed to get
// there.
CKvContainer* CKvContainer::GetLastChild() const
{
    const CKvContainer* first = GetFirstChild();
    return first ? FromWindow(GetWindow(first->OwnerWindow(), GW_HWNDLAST)) : nullptr;
}

// With deep set, this walks the tree parent first. If A holds B and D, and B holds C, the order is
// A, B, C, D: from C the walk climbs to B and takes its next sibling, D.
CKvContainer* CKvContainer::GetNextSibling(bool deep) const
{
    if (deep)
        if (CKvContainer* child = GetFirstChild())
            return child;
    const HWND window = OwnerWindow();
    if (!IsWindow(window) || !IsChildWindow(window))
        return nullptr;
    if (CKvContainer* next = FromWindow(GetWindow(window, GW_HWNDNEXT)))
        return next;
    if (!deep)
        return nullptr;
    for (const CKvContainer* parent = GetParentComponent(); parent;
         parent = parent->GetParentComponent())
        if (CKvContainer* next = parent->GetNextSibling(false))
            return next;
    return nullptr;
}

// With deep set, this is the reverse walk: from D it goes to B and down to B's last descendant, C;
// from a first child it goes to the parent.
CKvContainer* CKvContainer::GetPrevSibling(bool deep) const
{
    const HWND window = OwnerWindow();
    if (!IsWindow(window) || !IsChildWindow(window))
        return nullptr;
    CKvContainer* previous = FromWindow(GetWindow(window, GW_HWNDPREV));
    if (!previous)
        return deep ? GetParentComponent() : nullptr;
    if (deep)
        while (CKvContainer* last = previous->GetLastChild())
            previous = last;
    return previous;
}

void CKvContainer::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    *rect = RECT {};
    if (IsWindow(OwnerWindow()))
        ::GetClientRect(OwnerWindow(), rect);
}

// Takes the border's insets off the client rectangle. Mode 0 uses the insets alone, 1 also keeps
// clear of rounded corners at the left and right, 2 at the top and bottom, and 3 on all sides.
// Other modes leave the client rectangle whole.
void CKvContainer::GetContentRect(RECT* rect, INT mode, CDC* dc) const
{
    if (!rect)
        return;
    GetClientRect(rect);
    if (m_border && mode >= 0 && mode <= 3) {
        INT left = 0;
        INT right = 0;
        INT top = 0;
        INT bottom = 0;
        m_border->GetInsets(&left, &right, &top, &bottom);
        INT r1 = 0;
        INT r2 = 0;
        INT r3 = 0;
        INT r4 = 0;
        if (mode != 0)
            m_border->GetCornerRadii(&r1, &r2, &r3, &r4);
        // How far a rounded corner reaches in; a square one not at all.
        const auto reach = [](INT radius) { return radius > 0 ? radius / 2 + 1 : 0; };
        const bool sides = mode == 1 || mode == 3;
        const bool ends = mode == 2 || mode == 3;
        // The largest claim on a side wins. With a left inset of 4 and left radii of 20 and 10,
        // the reaches are 11 and 6, so modes 1 and 3 start at 11 and mode 0 at 4.
        rect->left = sides ? std::max({left, reach(r1), reach(r3)}) : left;
        rect->right -= sides ? std::max({right, reach(r2), reach(r4)}) : right;
        rect->top = ends ? std::max({top, reach(r1), reach(r2)}) : top;
        rect->bottom -= ends ? std::max({bottom, reach(r3), reach(r4)}) : bottom;
    }
    // Insets wider or taller than the window leave an empty rectangle, never a negative one.
    rect->right = std::max(rect->right, rect->left);
    rect->bottom = std::max(rect->bottom, rect->top);
    // When printing, the page replaces the rectangle worked out above, with margins of a quarter
    // inch at the sides and one and a half inches at the bottom. At 600 pixels per inch these are
    // 150 and 900 pixels.
    if (dc && dc->IsPrinting()) {
        const HDC attributes = dc->GetSafeHdc();
        const INT pixelsX = GetDeviceCaps(attributes, LOGPIXELSX);
        const INT pixelsY = GetDeviceCaps(attributes, LOGPIXELSY);
        rect->left = pixelsX / 4;
        rect->right = GetDeviceCaps(attributes, HORZRES) - pixelsX / 4;
        rect->top = 0;
        rect->bottom = GetDeviceCaps(attributes, VERTRES) - pixelsY * 3 / 2;
    }
}

// A null layout is allowed; AddChild then places children by position.
void CKvContainer::SetLayout(CKvLayoutManager* layout, bool owns)
{
    m_layout = layout;
    if (layout)
        layout->SetContainer(this);
    m_ownsLayout = owns;
}

INT CKvContainer::AddChild(CKvWndSimple* child, INT constraint, bool relayout)
{
    // Without a layout the constraint is a position, with x in the low word and y in the high
    // word: 0x0014000A means (10, 20). The casts to SHORT keep negative positions, so 0xFFFF is
    // -1. The answer is -1 as there is no layout index.
    if (!m_layout) {
        if (child && IsWindow(child->GetSafeHwnd()))
            SetWindowPos(child->GetSafeHwnd(), nullptr, static_cast<SHORT>(constraint & 0xFFFF),
                static_cast<SHORT>((constraint >> 16) & 0xFFFF), 0, 0,
                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return -1;
    }
    m_layout->Invalidate();
    const INT index = m_layout->AddComponent(child, constraint);
    // A caller adding several children can pass false and call DoLayout once at the end.
    if (relayout)
        m_layout->LayoutContainer(this, -1, -1);
    return index;
}

// Answers -1 without a layout, else what the layout reports. The child's window is not destroyed
// here.
INT CKvContainer::RemoveChildAt(INT index, bool relayout)
{
    if (!m_layout)
        return -1;
    m_layout->Invalidate();
    const INT answer = m_layout->RemoveAt(index);
    if (relayout)
        m_layout->LayoutContainer(this, -1, -1);
    return answer;
}

INT CKvContainer::RemoveChild(CKvWndSimple* child, bool relayout)
{
    if (!m_layout)
        return -1;
    m_layout->Invalidate();
    const INT answer = m_layout->RemoveComponent(child);
    if (relayout)
        m_layout->LayoutContainer(this, -1, -1);
    return answer;
}

bool CKvContainer::ContainsChild(CKvWndSimple* child) const
{
    return m_layout && child && m_layout->Contains(child);
}

void CKvContainer::DoLayout()
{
    if (m_layout)
        m_layout->LayoutContainer(this, -1, -1);
}

// Unlike DoLayout, this first runs OnSize with the present client size, as if the window had just
// been resized, and then arranges the children.
void CKvContainer::Relayout()
{
    if (!IsWindow(OwnerWindow()))
        return;
    RECT client {};
    GetClientRect(&client);
    OnSize(0, client.right - client.left, client.bottom - client.top, true);
    if (m_layout)
        m_layout->LayoutContainer(this, -1, -1);
}

void CKvContainer::SetBorder(CKvBorderI* border, bool relayout)
{
    m_border = border;
    // Without a window there is nothing to measure, so the border is only stored.
    if (relayout && IsWindow(OwnerWindow()))
        Relayout();
}

CKvBorderI* CKvContainer::GetBorder(bool create)
{
    // The empty border is created on first request and set through SetBorder, so asking for it can
    // trigger a relayout. Without create the answer may be null.
    if (!m_border && create)
        SetBorder(CreateEmptyBorder(0), true);
    return m_border;
}
