/*
 * Shows a view through a viewport with a vertical and a horizontal scroll bar, and keeps the
 * view's position, the bars' values and their visibility in step. Viewport and bars are kept by
 * window handle and looked up on use, so one destroyed elsewhere counts as absent. New ranges and
 * pages may change a bar's value and whether it is needed; SetScrollPosition moves view and bars
 * together. Keys and the wheel go to the bars, which tell their followers, and the viewport is
 * made to follow them. ScrollTarget forwards to the same operations by axis.
 */
#include "toolkit/controls/CKvScrollPanel.h"

#include "framework/graphics/CKvColor.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvViewedComponentI.h"
#include "toolkit/controls/CKvViewport.h"
#include "toolkit/layout/CKvBorderLayout2.h"

#include <algorithm>

namespace {

constexpr INT kVerticalBar = 1;
constexpr INT kHorizontalBar = 0;
// The content rectangle mode that keeps clear of rounded corners at the sides.
constexpr INT kContentClearOfCorners = 1;
// A provisional page for a new view, in force until SetScrollMetrics or SetPage gives another.
constexpr INT kViewPage = 10;

template <typename T> T* ComponentOf(HWND window)
{
    return IsWindow(window) ? dynamic_cast<T*>(CKvContainer::FromWindow(window)) : nullptr;
}

} // namespace

CKvScrollPanel::CKvScrollPanel(INT id, INT verticalPolicy, INT horizontalPolicy)
    : CKvPanel(id)
    , m_layout(std::make_unique<CKvBorderLayout2>(0, 0, true, true))
    , m_verticalPolicy(verticalPolicy)
    , m_horizontalPolicy(horizontalPolicy)
{
    // The base gets a bare pointer, while m_layout keeps the ownership.
    SetLayout(m_layout.get(), false);
    m_layout->SetUserValue(kContentClearOfCorners);
}

CKvScrollPanel::~CKvScrollPanel()
{
    // Members are destroyed before the base class, so the base must let go of the layout here or
    // it would be left pointing at a deleted one.
    SetLayout(nullptr, false);
}

INT CKvScrollPanel::SlotOf(INT which)
{
    return which == kVerticalBar ? CKvBorderLayout2::kEast : CKvBorderLayout2::kSouth;
}

CKvScrollBar* CKvScrollPanel::GetScrollBar(INT which) const
{
    return which == kVerticalBar || which == kHorizontalBar
        ? ComponentOf<CKvScrollBar>(m_bars[which])
        : nullptr;
}

// The rectangle is a starting size; the bar gets its place from the layout slot assigned in
// SetScrollBar. Without a proportional thumb, the thumb keeps the length of its part.
CKvScrollBar* CKvScrollPanel::MakeBar(INT which)
{
    auto* bar = new CKvScrollBar(
        0, which == kVerticalBar ? CKvScrollBar::kVertical : CKvScrollBar::kHorizontal);
    bar->SetProportionalThumb(false);
    const RECT rect = which == kVerticalBar ? RECT {0, 0, kDefaultBarBreadth, 100}
                                            : RECT {0, 0, 100, kDefaultBarBreadth};
    if (!bar->CKvWndSimple::Create(
            rect, this, CKvScrollBar::kTypeName, u"", WS_CHILD | WS_VISIBLE)) {
        delete bar;
        return nullptr;
    }
    SetScrollBar(which, bar);
    return bar;
}

BOOL CKvScrollPanel::Create(const RECT& rect, CWnd* parent, DWORD style, const WCHAR* typeName)
{
    if (!CKvWndSimple::Create(rect, parent, typeName ? typeName : kTypeName, u"", style))
        return FALSE;
    // An as-needed bar starts hidden, and UpdateVisibility shows it once the content outgrows the
    // page. A bar that cannot be made does not fail the panel.
    if (m_verticalPolicy != kVerticalNever)
        if (CKvScrollBar* bar = MakeBar(kVerticalBar); bar && m_verticalPolicy == kVerticalAsNeeded)
            bar->SetVisible(false, false, false);
    if (m_horizontalPolicy != kHorizontalNever)
        if (CKvScrollBar* bar = MakeBar(kHorizontalBar);
            bar && m_horizontalPolicy == kHorizontalAsNeeded)
            bar->SetVisible(false, false, false);
    return TRUE;
}

void CKvScrollPanel::SetScrollBar(INT which, CKvScrollBar* bar)
{
    if (which != kVerticalBar && which != kHorizontalBar)
        return;
    CKvViewport* viewport = GetViewport(false);
    CKvScrollBar* old = GetScrollBar(which);
    if (old && old != bar) {
        // The old bar leaves the panel and the viewport before its window is destroyed, so neither
        // is left with a bar that is gone.
        RemoveChild(old, false);
        if (viewport)
            viewport->Unfollow(old);
        old->DestroyWindow();
    }
    m_bars[which] = bar ? bar->GetSafeHwnd() : nullptr;
    if (!bar)
        return;
    AddChild(bar, SlotOf(which), true);
    // Without a viewport yet, SetViewport does this later, so bars and viewport may come in either
    // order.
    if (viewport)
        viewport->Follow(bar);
}

CKvViewport* CKvScrollPanel::GetViewport(bool create)
{
    if (auto* viewport = ComponentOf<CKvViewport>(m_viewport); viewport || !create)
        return viewport;
    auto* viewport = new CKvViewport(
        m_verticalPolicy == kVerticalNever, m_horizontalPolicy == kHorizontalNever);
    if (!viewport->Create(
            RECT {0, 0, 100, 100}, this, CKvViewport::kTypeName, u"", WS_CHILD | WS_VISIBLE)) {
        delete viewport;
        return nullptr;
    }
    SetViewport(viewport);
    return viewport;
}

void CKvScrollPanel::SetViewport(CKvViewport* viewport)
{
    CKvViewport* old = ComponentOf<CKvViewport>(m_viewport);
    if (old && old != viewport) {
        for (INT which : {kVerticalBar, kHorizontalBar})
            old->Unfollow(GetScrollBar(which));
        RemoveChild(old, false);
        old->DestroyWindow();
    }
    m_viewport = viewport ? viewport->GetSafeHwnd() : nullptr;
    if (!viewport)
        return;
    AddChild(viewport, CKvBorderLayout2::kCenter, true);
    for (INT which : {kVerticalBar, kHorizontalBar})
        viewport->Follow(GetScrollBar(which));
}

void CKvScrollPanel::SetView(CKvWndSimple* view)
{
    CKvViewport* viewport = GetViewport(true);
    if (!viewport)
        return;
    viewport->SetView(view);
    auto* viewed = dynamic_cast<CKvViewedComponentI*>(view);
    for (INT which : {kVerticalBar, kHorizontalBar}) {
        CKvScrollBar* bar = GetScrollBar(which);
        if (!bar)
            continue;
        // A view that does not report its size gets extent 0 and so a range of 0 to -1, where the
        // bar's clamp holds the value at 0. An extent of 500 from 0 gives 0 to 499.
        const INT minimum = viewed ? viewed->GetViewMinimum(which) : 0;
        const INT extent = viewed ? viewed->GetViewExtent(which) : 0;
        bar->SetRange(minimum, minimum + extent - 1, false);
        bar->SetPage(kViewPage, false);
        const bool stepChanged = bar->GetLineStep() != 1;
        bar->SetLineStep(1);
        if (stepChanged)
            bar->SetValue(bar->GetValue(), true);
    }
}

CKvWndSimple* CKvScrollPanel::GetView() const
{
    const CKvViewport* viewport = ComponentOf<CKvViewport>(m_viewport);
    return viewport ? viewport->GetView() : nullptr;
}

void CKvScrollPanel::SetScrollMetrics(
    INT contentWidth, INT contentHeight, SIZE pageSize, SIZE lineSize)
{
    auto* viewed = dynamic_cast<CKvViewedComponentI*>(GetView());
    for (INT which : {kVerticalBar, kHorizontalBar}) {
        CKvScrollBar* bar = GetScrollBar(which);
        if (!bar)
            continue;
        const bool vertical = which == kVerticalBar;
        INT oldMinimum = 0;
        INT oldMaximum = 0;
        bar->GetRange(&oldMinimum, &oldMaximum);
        const INT minimum = viewed ? viewed->GetViewMinimum(which) : oldMinimum;
        // The maximum is the last unit, not the size: a height of 500 from 0 gives 0 to 499, and
        // with a page of 100 the value goes up to 400.
        const INT maximum = minimum + (vertical ? contentHeight : contentWidth) - 1;
        const INT page = vertical ? pageSize.cy : pageSize.cx;
        const INT step = vertical ? lineSize.cy : lineSize.cx;
        // Read before SetRange and SetPage, which may both clamp the value.
        const INT oldValue = bar->GetValue();
        const bool changed = oldMinimum != minimum || oldMaximum != maximum
            || bar->GetPage() != page || bar->GetLineStep() != step;
        bar->SetRange(minimum, maximum, false);
        bar->SetPage(page, false);
        bar->SetLineStep(step);
        // Decided before the test below, so that a bar that has just appeared is laid out and one
        // that has just been hidden is not.
        if (changed)
            UpdateVisibility(which);
        if (bar->IsVisible())
            bar->SetValue(bar->GetValue(), true);
        // When content shrinks to 500 with a page of 100, a value of 450 has been cut to 400; the
        // view must follow, or it would show a place the bar no longer reaches. The other axis
        // keeps its position.
        if (bar->GetValue() != oldValue) {
            const INT value = bar->GetValue();
            SetScrollPosition(vertical ? GetScrollPosition(kHorizontalBar) : value,
                vertical ? value : GetScrollPosition(kVerticalBar), true);
        }
    }
}

// A direction without a bar keeps the viewport's present position. SetValue does not send
// Scrolled, so the bars' followers get no scroll step from the moves made here.
void CKvScrollPanel::SetScrollPosition(INT x, INT y, bool repaint)
{
    CKvScrollBar* vertical = GetScrollBar(kVerticalBar);
    CKvScrollBar* horizontal = GetScrollBar(kHorizontalBar);
    CKvViewport* viewport = GetViewport(false);
    // Clamped first, so the view never goes where the bars cannot show.
    if (vertical)
        vertical->SetValue(y, false);
    if (horizontal)
        horizontal->SetValue(x, false);
    if (viewport)
        viewport->SetViewPosition(horizontal ? horizontal->GetValue() : viewport->GetViewX(),
            vertical ? vertical->GetValue() : viewport->GetViewY(), repaint);
    // Setting the same value again lays the bar out, which was put off until the view had moved.
    if (vertical)
        vertical->SetValue(vertical->GetValue(), true);
    if (horizontal)
        horizontal->SetValue(horizontal->GetValue(), true);
}

// Clamps as the bar does, so a target beyond the end is recognised as no change: with 0 to 499,
// page 100 and value 400, asking for 450 does nothing.
void CKvScrollPanel::ScrollTo(INT which, INT value, bool repaint)
{
    CKvScrollBar* bar = GetScrollBar(which);
    INT minimum = 0;
    INT maximum = 0;
    if (!bar || !bar->GetRange(&minimum, &maximum))
        return;
    value = std::max(minimum, std::min(value, maximum - bar->GetPage() + 1));
    if (value == bar->GetValue())
        return;
    SetScrollPosition(which == kHorizontalBar ? value : GetScrollPosition(kHorizontalBar),
        which == kVerticalBar ? value : GetScrollPosition(kVerticalBar), repaint);
}

INT CKvScrollPanel::GetScrollPosition(INT which) const
{
    const CKvScrollBar* bar = GetScrollBar(which);
    return bar ? bar->GetValue() : 0;
}

void CKvScrollPanel::SetBarFlag(INT which, bool on)
{
    if (CKvScrollBar* bar = GetScrollBar(which))
        bar->SetOwnerFlag(on);
}

// -1 leaves a policy as it is. As-needed leaves the bar as it stands until the next
// UpdateVisibility. No bar is made here, so one that the never policy left out must first be given
// by SetScrollBar.
void CKvScrollPanel::SetScrollPolicy(INT vertical, INT horizontal)
{
    if (vertical != -1) {
        m_verticalPolicy = vertical;
        if (CKvScrollBar* bar = GetScrollBar(kVerticalBar); bar && vertical != kVerticalAsNeeded)
            bar->SetVisible(vertical == kVerticalAlways, false, false);
    }
    if (horizontal != -1) {
        m_horizontalPolicy = horizontal;
        if (CKvScrollBar* bar = GetScrollBar(kHorizontalBar);
            bar && horizontal != kHorizontalAsNeeded)
            bar->SetVisible(horizontal == kHorizontalAlways, false, false);
    }
}

void CKvScrollPanel::UpdateVisibility(INT which)
{
    CKvScrollBar* bar = GetScrollBar(which);
    const bool asNeeded = which == kVerticalBar ? m_verticalPolicy == kVerticalAsNeeded
                                                : m_horizontalPolicy == kHorizontalAsNeeded;
    INT minimum = 0;
    INT maximum = 0;
    if (!bar || !asNeeded || !bar->GetRange(&minimum, &maximum))
        return;
    // Content that just fits needs no bar: 0 to 499 with page 500 hides it, page 499 shows it.
    const bool needed = bar->GetPage() < maximum - minimum + 1;
    if (needed != bar->IsVisible())
        bar->SetVisible(needed, false, false);
}

void CKvScrollPanel::SetPage(INT which, INT page, bool relayout)
{
    if (CKvScrollBar* bar = GetScrollBar(which)) {
        bar->SetPage(page, relayout);
        // The page is one side of the test for need, so visibility is decided again; SetRange does
        // the same for the other side.
        UpdateVisibility(which);
    }
}

INT CKvScrollPanel::GetPage(INT which) const
{
    const CKvScrollBar* bar = GetScrollBar(which);
    return bar ? bar->GetPage() : 0;
}

void CKvScrollPanel::SetLineStep(INT which, INT step)
{
    if (CKvScrollBar* bar = GetScrollBar(which))
        bar->SetLineStep(step);
}

INT CKvScrollPanel::GetLineStep(INT which) const
{
    const CKvScrollBar* bar = GetScrollBar(which);
    return bar ? bar->GetLineStep() : 0;
}

void CKvScrollPanel::SetRange(INT which, INT minimum, INT maximum, bool relayout)
{
    if (CKvScrollBar* bar = GetScrollBar(which)) {
        bar->SetRange(minimum, maximum, relayout);
        UpdateVisibility(which);
    }
}

void CKvScrollPanel::GetRange(INT which, INT* minimum, INT* maximum) const
{
    const CKvScrollBar* bar = GetScrollBar(which);
    if (bar) {
        bar->GetRange(minimum, maximum);
        return;
    }
    // Written even without a bar, so callers need not preset their variables.
    if (minimum)
        *minimum = 0;
    if (maximum)
        *maximum = 0;
}

void CKvScrollPanel::SetDoubleBuffered(bool on)
{
    CKvPanel::SetDoubleBuffered(on);
    if (CKvViewport* viewport = GetViewport(false))
        viewport->SetDoubleBuffered(on);
    for (INT which : {kVerticalBar, kHorizontalBar})
        if (CKvScrollBar* bar = GetScrollBar(which))
            bar->SetDoubleBuffered(on);
}

void CKvScrollPanel::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    CKvPanel::SetColor(state, foreground, background);
    CKvViewport* viewport = GetViewport(false);
    if (!viewport)
        return;
    // The viewport holds references of its own.
    if (foreground)
        foreground->AddRef();
    if (background)
        background->AddRef();
    viewport->SetColor(state, foreground, background);
}

void CKvScrollPanel::SetVisible(bool visible, bool activate, bool repaint)
{
    CKvPanel::SetVisible(visible, activate, repaint);
    // The bars are left out, because showing them here would undo the policy that hides them.
    if (CKvViewport* viewport = GetViewport(false))
        viewport->SetVisible(visible, activate, repaint);
}

// Hidden bars take no keys. Up, down and the page keys belong to the vertical bar, and when it is
// hidden they fall through to the last test, which accepts left and right alone.
void CKvScrollPanel::ScrollByKey(UINT key)
{
    CKvScrollBar* vertical = GetScrollBar(kVerticalBar);
    if (vertical && vertical->IsVisible()) {
        switch (key) {
        case VK_DOWN:
            vertical->LineStep(false);
            return;
        case VK_UP:
            vertical->LineStep(true);
            return;
        case VK_PRIOR:
            vertical->PageStep(SB_PAGEUP);
            return;
        case VK_NEXT:
            vertical->PageStep(SB_PAGEDOWN);
            return;
        default:
            break;
        }
    }
    CKvScrollBar* horizontal = GetScrollBar(kHorizontalBar);
    if (horizontal && horizontal->IsVisible() && (key == VK_LEFT || key == VK_RIGHT))
        horizontal->LineStep(key == VK_LEFT);
}

void CKvScrollPanel::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // The bar's followers may destroy the panel during the scroll, so the handle is kept in a
    // local and tested before the base is called.
    const HWND window = GetSafeHwnd();
    ScrollByKey(key);
    if (IsWindow(window))
        CKvPanel::OnKeyDown(key, repeat, flags);
}

void CKvScrollPanel::KeyPressed(INT, UINT key, UINT, UINT)
{
    ScrollByKey(key);
}

void CKvScrollPanel::OnMouseWheel(UINT flags, INT delta, POINT screenPoint)
{
    const HWND window = GetSafeHwnd();
    // Unlike keys, the wheel reaches the vertical bar even while it is hidden; with a page that
    // covers the range, WheelStep then goes to the minimum.
    if (CKvScrollBar* bar = GetScrollBar(kVerticalBar))
        bar->WheelStep(delta);
    if (IsWindow(window))
        CKvPanel::OnMouseWheel(flags, delta, screenPoint);
}

void CKvScrollPanel::OnFocusGained(CWnd* losing)
{
    if (CKvWndSimple* view = GetView())
        view->OnFocusGained(losing);
    CKvPanel::OnFocusGained(losing);
}

void CKvScrollPanel::ScrollTarget::SetScrollPosition(INT axis, INT value, bool notify)
{
    // The notify flag becomes the repaint flag of the view's move.
    m_panel.ScrollTo(axis, value, notify);
}

INT CKvScrollPanel::ScrollTarget::GetScrollPosition(INT axis) const
{
    return m_panel.GetScrollPosition(axis);
}

void CKvScrollPanel::ScrollTarget::SetScrollRange(INT axis, INT minimum, INT maximum, INT visible)
{
    // Range and page are set without layout, so the single Relayout at the end works with both new
    // values.
    m_panel.SetRange(axis, minimum, maximum, false);
    m_panel.SetPage(axis, visible, false);
    m_panel.Relayout();
}

void CKvScrollPanel::ScrollTarget::GetScrollRange(INT axis, INT* minimum, INT* maximum) const
{
    m_panel.GetRange(axis, minimum, maximum);
}

INT CKvScrollPanel::ScrollTarget::GetScrollStep(INT axis) const
{
    return m_panel.GetLineStep(axis);
}
