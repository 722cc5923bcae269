/*
 * Passes the questions of the back buffer and the borders on to one component, which it points to
 * but does not own, so the component must outlive it.
 */
#include "toolkit/core/CKvContainerPaintSite.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvContainer.h"

bool CKvContainerPaintSite::IsPainting() const
{
    return m_component->IsPainting();
}

bool CKvContainerPaintSite::GetClientRect(RECT* rect) const
{
    m_component->GetClientRect(rect);
    // The rectangle is filled in either way; false tells the caller that there is no window behind
    // it.
    return m_component->GetWnd() && m_component->GetWnd()->GetSafeHwnd();
}

void CKvContainerPaintSite::AfterPaint(CDC* target)
{
    m_component->BeforeBackBufferCopy(target);
}

HRGN CKvContainerPaintSite::GetShapeRegion() const
{
    const HRGN shape = m_component->GetWindowShape();
    RECT box {};
    return shape && GetRgnBox(shape, &box) != NULLREGION ? shape : nullptr;
}

HRGN CKvContainerPaintSite::GetWindowRegion() const
{
    return m_component->GetWindowRegion();
}

CDC* CKvContainerPaintSite::GetPaintDC() const
{
    return m_component->GetCurrentDC();
}

CKvFont* CKvContainerPaintSite::GetComponentFont() const
{
    return m_component->GetFont(0);
}
