/*
 * Shows one part of a larger view and moves it as scroll bars are used. A followed bar calls
 * Scrolled or ScrolledTo, which change one axis through SetViewPosition; that stores the position,
 * tells the view and repaints. View and bars are kept as window handles and looked up when needed,
 * so a destroyed one is skipped.
 */
#include "toolkit/controls/CKvViewport.h"

#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvViewedComponentI.h"

#include <algorithm>

CKvViewport::CKvViewport(bool noVerticalScrolling, bool noHorizontalScrolling)
    : CKvWndSimple(0, nullptr)
    , m_noVerticalScrolling(noVerticalScrolling)
    , m_noHorizontalScrolling(noHorizontalScrolling)
{
}

void CKvViewport::SetView(CKvWndSimple* view)
{
    // A view without a window is stored as none, so its window must be made first.
    m_view = view ? view->GetSafeHwnd() : nullptr;
}

CKvWndSimple* CKvViewport::GetView() const
{
    return IsWindow(m_view) ? dynamic_cast<CKvWndSimple*>(FromWindow(m_view)) : nullptr;
}

void CKvViewport::SetViewPosition(INT x, INT y, bool repaint)
{
    if (x == m_viewX && y == m_viewY)
        return;
    m_viewX = x;
    m_viewY = y;
    if (auto* viewed = dynamic_cast<CKvViewedComponentI*>(GetView()))
        viewed->ScrollViewTo(x, y, repaint);
    if (repaint && IsWindow(GetSafeHwnd())) {
        InvalidateWindow(true);
        ::UpdateWindow(GetSafeHwnd());
    }
}

void CKvViewport::Follow(CKvScrollBar* bar)
{
    if (!bar || std::ranges::find(m_followed, bar->GetSafeHwnd()) != m_followed.end())
        return;
    bar->AddScrollListener(this);
    m_followed.push_back(bar->GetSafeHwnd());
}

void CKvViewport::Unfollow(CKvScrollBar* bar)
{
    if (!bar)
        return;
    bar->RemoveScrollListener(this);
    std::erase(m_followed, bar->GetSafeHwnd());
}

void CKvViewport::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndSimple::OnSize(type, width, height, relayout);
    if (auto* viewed = dynamic_cast<CKvViewedComponentI*>(GetView()))
        viewed->ViewResized(width, height);
}

void CKvViewport::OnDestroy()
{
    // Unfollow erases from m_followed, so the loop runs over a copy.
    for (HWND window : std::vector(m_followed))
        if (IsWindow(window))
            Unfollow(dynamic_cast<CKvScrollBar*>(FromWindow(window)));
    m_followed.clear();
    CKvWndSimple::OnDestroy();
}

void CKvViewport::Scrolled(UINT message, INT, INT value)
{
    // With the view at (10, 0), a vertical value of 40 gives (10, 40); a barred axis or another
    // message changes nothing.
    if (message == WM_VSCROLL && !m_noVerticalScrolling)
        SetViewPosition(m_viewX, value, true);
    else if (message == WM_HSCROLL && !m_noHorizontalScrolling)
        SetViewPosition(value, m_viewY, true);
}

void CKvViewport::ScrolledTo(UINT message, INT, INT newValue)
{
    Scrolled(message, SB_THUMBPOSITION, newValue);
}
