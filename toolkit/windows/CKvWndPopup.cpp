/*
 * Creates popup windows from a preferred or minimum size and tracks their topmost state and the
 * reason they closed. Both creation paths end in CreatePopup, which records the size and makes the
 * window.
 */
#include "toolkit/windows/CKvWndPopup.h"

CKvWndPopup::CKvWndPopup(const WCHAR* text, INT id)
    : CKvWndSimple(id, text)
{
}

CKvWndPopup::CKvWndPopup(CKvWndSettings* settings)
    : CKvWndSimple(settings)
{
}

BOOL CKvWndPopup::PreCreateWindow(CREATESTRUCTW& create)
{
    // Win32 reads hMenu as a control id for child windows only; for a popup it would be taken as a
    // menu handle.
    create.hMenu = nullptr;
    return CKvWndSimple::PreCreateWindow(create);
}

BOOL CKvWndPopup::CreatePopup(const RECT& rect, CWnd* parent)
{
    SetPreferredSize(rect.right - rect.left, rect.bottom - rect.top);
    return CreateEx(WS_EX_TOOLWINDOW, u"KvWndPopup", u"", WS_POPUP, rect, parent);
}

BOOL CKvWndPopup::Create(CWnd* parent)
{
    SIZE minimum {};
    GetMinimumSize(&minimum);
    const INT width = GetPreferredWidth() == -1 ? minimum.cx : GetPreferredWidth();
    const INT height = GetPreferredHeight() == -1 ? minimum.cy : GetPreferredHeight();
    return CreatePopup(RECT {0, 0, width, height}, parent);
}

void CKvWndPopup::SetOnTop(bool on)
{
    if (IsWindow(m_hWnd) && (on || m_onTop))
        ::SetWindowPos(m_hWnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
            SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    m_onTop = on;
}

void CKvWndPopup::OnActivate(UINT state, CWnd* other, bool minimized)
{
    CKvWndSimple::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE && m_hideOnDeactivate && IsVisible()) {
        // Set before hiding, so that code run by the hide already reads the new close code.
        m_closeCode = kClosedByDeactivation;
        SetVisible(false, false, false);
    }
}
