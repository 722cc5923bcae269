/*
 * Bridges the drop callbacks of a window to overridable handlers. Register enters the object as
 * the sink of one window; the enter, over and drop callbacks then wrap the offered formats in a
 * COleDataObject and pass it on with the window's CWnd. The default handlers refuse the data.
 */
#include "platform/mfc/OleDropTarget.h"

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

BOOL COleDropTarget::Register(CWnd* window)
{
    // One target serves one window at a time: a second Register fails until Revoke has cleared
    // m_window.
    if (!window || m_window || !RegisterDropSink(window->m_hWnd, this))
        return FALSE;
    m_window = window->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_window)
        RevokeDropSink(m_window);
    m_window = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, POINT)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, POINT)
{
    return DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd*)
{
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, POINT)
{
    return DROPEFFECT(-1);
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, POINT)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::DragEnter(
    HWND window, const FormatSet& data, DWORD keyState, POINT point)
{
    // The data object lives on the stack for this call, so a handler must not keep its pointer.
    COleDataObject object(data);
    return OnDragEnter(CWnd::FromHandle(window), &object, keyState, point);
}

DROPEFFECT COleDropTarget::DragOver(HWND window, const FormatSet& data, DWORD keyState, POINT point)
{
    COleDataObject object(data);
    return OnDragOver(CWnd::FromHandle(window), &object, keyState, point);
}

void COleDropTarget::DragLeave(HWND window)
{
    OnDragLeave(CWnd::FromHandle(window));
}

BOOL COleDropTarget::Drop(HWND window, const FormatSet& data, DROPEFFECT effect, POINT point)
{
    COleDataObject object(data);
    CWnd* target = CWnd::FromHandle(window);
    const DROPEFFECT result = OnDropEx(target, &object, effect, effect, point);
    // Any answer but -1 settles the drop without asking OnDrop, and DROPEFFECT_NONE reports it as
    // refused.
    if (result != DROPEFFECT(-1))
        return result != DROPEFFECT_NONE;
    return OnDrop(target, &object, effect, point);
}
