/*
 * Forwards scroll calls to the attached panel and substitutes a neutral answer when there is none,
 * so callers need no check of their own.
 */
#include "framework/graphics/CKvScrollableI.h"

void CKvScrollableI::SetScrollPosition(INT axis, INT value, bool notify)
{
    if (m_panel)
        m_panel->SetScrollPosition(axis, value, notify);
}

INT CKvScrollableI::GetScrollPosition(INT axis) const
{
    return m_panel ? m_panel->GetScrollPosition(axis) : 0;
}

void CKvScrollableI::SetScrollRange(INT axis, INT minimum, INT maximum, INT visible)
{
    if (m_panel)
        m_panel->SetScrollRange(axis, minimum, maximum, visible);
}

void CKvScrollableI::GetScrollRange(INT axis, INT* minimum, INT* maximum) const
{
    // Starting at 0 keeps both outputs defined without a panel. Either pointer may be null when
    // only one bound is wanted.
    INT low = 0;
    INT high = 0;
    if (m_panel)
        m_panel->GetScrollRange(axis, &low, &high);
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
}

INT CKvScrollableI::GetScrollStep(INT axis) const
{
    return m_panel ? m_panel->GetScrollStep(axis) : 1;
}

// The panel keeps its own step; the view's is for the entry views that override this.
void CKvScrollableI::SetScrollSizes(
    INT contentWidth, INT viewWidth, INT contentHeight, INT viewHeight, INT)
{
    if (!m_panel)
        return;
    // Content size becomes the maximum and view size the visible part: content 500 in a view of
    // 200 passes 0, 500, 200, and the panel's clamp then allows positions 0 to 301.
    m_panel->SetScrollRange(0, 0, contentWidth, viewWidth);
    m_panel->SetScrollRange(1, 0, contentHeight, viewHeight);
}

bool CKvScrollableI::AcceptsScroll(INT, INT, INT) const
{
    return false;
}
