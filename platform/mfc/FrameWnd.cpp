/*
 * Runs the life of a frame window and the view inside it. Create leads to WM_CREATE, where
 * OnCreateClient makes the view and RecalcLayout fits it; only after that does Create send the
 * initial update. The frame remembers its active view to pass focus on, and the view clears that
 * pointer in WM_DESTROY. Both objects delete themselves in PostNcDestroy, so they must be
 * allocated with new.
 */
#include "platform/mfc/FrameWnd.h"

#include "platform/mfc/Dc.h"

BOOL CFrameWnd::Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect,
    CWnd* parent, LPCWSTR, DWORD exStyle, CCreateContext* context)
{
    if (!className)
        className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW));
    // CreateEx takes a size, not corners: a rect of 10, 20, 410, 320 gives position 10, 20 and
    // size 400 by 300. After a failure no member is touched, since the frame may already have
    // deleted itself.
    if (!CreateEx(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
            rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr, nullptr, context))
        return FALSE;
    if (parent)
        SetOwner(parent);
    // Done here rather than in WM_CREATE so OnInitialUpdate runs with the frame fully created;
    // FALSE leaves visibility to the style.
    if (context && context->m_pNewViewClass)
        InitialUpdateFrame(FALSE);
    return TRUE;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    const HWND pane = GetDlgItem(m_hWnd, int(AFX_IDW_PANE_FIRST));
    if (!pane)
        return;
    RECT client;
    GetClientRect(&client);
    ::MoveWindow(pane, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

void CFrameWnd::InitialUpdateFrame(BOOL makeVisible)
{
    if (m_activeView)
        m_activeView->OnInitialUpdate();
    if (makeVisible)
        ShowWindow(SW_SHOW);
}

BOOL CFrameWnd::OnCreateClient(const CREATESTRUCTW*, CCreateContext* context)
{
    // Having no view class is not an error: TRUE lets creation go on with an empty frame.
    if (!context || !context->m_pNewViewClass)
        return TRUE;
    return CreateView(context) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CWnd* made = context->m_pNewViewClass->CreateObject();
    // A class whose object is not a CView is rejected, and the object is deleted here because it
    // has no window to trigger its own deletion.
    auto* view = dynamic_cast<CView*>(made);
    if (!view) {
        delete made;
        return nullptr;
    }
    RECT client;
    GetClientRect(&client);
    // The view frees itself after WM_NCDESTROY, also when creation fails.
    if (!view->CreateEx(0, AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), u"",
            WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, m_hWnd,
            reinterpret_cast<HMENU>(ULONG_PTR(id)), context))
        return nullptr;
    // Only the first view becomes active by itself; later ones need SetActiveView.
    if (!m_activeView)
        m_activeView = view;
    context->m_pCurrentView = view;
    return view;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Returning -1 from WM_CREATE makes the window creation fail.
        if (!OnCreateClient(create, static_cast<CCreateContext*>(create->lpCreateParams)))
            return -1;
        RecalcLayout();
        return 0;
    }
    case WM_SIZE:
        RecalcLayout();
        return 0;
    case WM_SETFOCUS:
        if (m_activeView && m_activeView->GetSafeHwnd()) {
            ::SetFocus(m_activeView->GetSafeHwnd());
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return TRUE; // the view covers the client area
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}

CFrameWnd* CView::GetParentFrame() const
{
    for (HWND window = ::GetParent(m_hWnd); window; window = ::GetParent(window)) {
        // The style test follows the frame test, so a top-level frame is still found. It stops the
        // walk at the first non-child window, because GetParent on a popup would give its owner: a
        // view in a popup owned by a frame gets null.
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(window)))
            return frame;
        if ((GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    return nullptr;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, void*)
{
    Invalidate(TRUE);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        OnDraw(&dc);
        return 0;
    }
    case WM_DESTROY:
        // Must happen before the view is deleted, or the frame's WM_SETFOCUS would use a dead
        // pointer.
        if (CFrameWnd* frame = GetParentFrame(); frame && frame->m_activeView == this)
            frame->m_activeView = nullptr;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CView::PostNcDestroy()
{
    delete this;
}
