/*
 * Passes painting, clicks and the wheel of the row area on to the owning list, which holds the
 * rows; focus changes run through the base window first.
 */
#include "toolkit/lists/CKvListExtView.h"

#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvListExt.h"

CKvListExtView::CKvListExtView(CKvListExt* list)
    : CKvWndSimple(0, nullptr)
    , m_list(list)
{
    // GetSettings can return null, so the flag is set only when there are settings to hold it.
    if (CKvWndSettings* settings = GetSettings())
        settings->SetFocusTraversable(true);
    SetFocusMarkWanted(true);
}

BOOL CKvListExtView::Create(const RECT& rect, CWnd* parent, const WCHAR*, const WCHAR*, DWORD)
{
    return CKvWndSimple::Create(rect, parent, kTypeName, kWindowName, WS_CHILD | WS_VISIBLE);
}

void CKvListExtView::ShowToolTip(bool show)
{
    m_list->ShowRowToolTip(show);
}

bool CKvListExtView::OnEraseBackground(CDC* dc)
{
    m_list->EraseBelowRows(dc);
    return true;
}

void CKvListExtView::PaintComponent(CDC* dc)
{
    m_list->PaintRows(dc);
}

void CKvListExtView::OnLButtonDown(UINT flags, POINT point)
{
    // No base call here: the list gets the press first and can run the base handling itself
    // through BaseLButtonDown.
    m_list->ViewLButtonDown(flags, point);
}

void CKvListExtView::OnLButtonDblClk(UINT flags, POINT point)
{
    m_list->ViewLButtonDblClk(flags, point);
}

void CKvListExtView::OnMouseWheel(UINT flags, INT delta, POINT screenPoint)
{
    m_list->OnMouseWheel(flags, delta, screenPoint);
}

void CKvListExtView::OnFocusLost(CWnd* gaining)
{
    CKvWndSimple::OnFocusLost(gaining);
    m_list->OnFocusLost(gaining);
}

void CKvListExtView::OnFocusGained(CWnd* losing)
{
    CKvWndSimple::OnFocusGained(losing);
    m_list->OnFocusGained(losing);
}
