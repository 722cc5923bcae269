/*
 * Each handler casts its window to CKvWndSimple and hands the call over with the remaining
 * arguments unchanged; a window of another class gets a refusal instead.
 */
#include "toolkit/controls/CKvOleDropTarget.h"

#include "toolkit/core/CKvWndSimple.h"

namespace {

CKvWndSimple* ComponentWindow(CWnd* window)
{
    // A null pointer gives null as well, so the single test in each handler covers both cases.
    return dynamic_cast<CKvWndSimple*>(window);
}

} // namespace

DROPEFFECT CKvOleDropTarget::OnDragEnter(
    CWnd* window, COleDataObject* data, DWORD keyState, POINT point)
{
    CKvWndSimple* component = ComponentWindow(window);
    return component ? component->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT CKvOleDropTarget::OnDragOver(
    CWnd* window, COleDataObject* data, DWORD keyState, POINT point)
{
    CKvWndSimple* component = ComponentWindow(window);
    return component ? component->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

void CKvOleDropTarget::OnDragLeave(CWnd* window)
{
    if (CKvWndSimple* component = ComponentWindow(window))
        component->OnDragLeave();
}

DROPEFFECT CKvOleDropTarget::OnDropEx(
    CWnd* window, COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT effects, POINT point)
{
    CKvWndSimple* component = ComponentWindow(window);
    // In MFC, -1 from OnDropEx means the drop was not handled here, so the framework goes on to
    // call OnDrop, which answers FALSE for the same window.
    return component ? component->OnDropEx(data, defaultEffect, effects, point)
                     : static_cast<DROPEFFECT>(-1);
}

BOOL CKvOleDropTarget::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point)
{
    CKvWndSimple* component = ComponentWindow(window);
    return component ? component->OnDrop(data, effect, point) : FALSE;
}
