/*
 * Turns button presses, wheel turns and thumb drags into a value inside an integer range and keeps
 * five part windows placed to match. Input arrives as notifications from the parts, as mouse
 * messages and as timers. Line, page and drag steps end in FinishStep, which clamps, lays out and
 * tells the followers; the wheel takes its own path through WheelStep. LayOut derives the
 * positions from m_range, m_trackLength and the arrow sizes, so those must be current before it
 * runs. During a drag m_dragPixel replaces the position computed from the value.
 */
#include "toolkit/controls/CKvScrollBar.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvUIManager.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvScrollListener.h"
#include "toolkit/controls/CKvToolTip.h"

#include <algorithm>

namespace {

INT RoundHalfUp(double value)
{
    return static_cast<INT>(value + 0.5);
}

} // namespace

CKvScrollBar::CKvScrollBar(INT id, INT orientation)
    : CKvWndSimple(id, nullptr)
    , m_orientation(orientation)
{
}

CKvScrollBar::~CKvScrollBar() = default;

UINT CKvScrollBar::GetMessageCode() const
{
    return m_orientation == kVertical ? WM_VSCROLL : WM_HSCROLL;
}

CKvWndSimple* CKvScrollBar::GetPart(INT id) const
{
    if (id < kFirstArrow || id > kTrackAfter || !IsWindow(m_parts[static_cast<size_t>(id)]))
        return nullptr;
    return dynamic_cast<CKvWndSimple*>(FromWindow(m_parts[static_cast<size_t>(id)]));
}

INT CKvScrollBar::AddChild(CKvWndSimple* part, INT id, bool relayout)
{
    if (id < kFirstArrow || id > kTrackAfter || !part)
        return -1;
    CKvWndSimple* old = GetPart(id);
    if (old && old != part)
        old->DestroyWindow();
    part->SetId(id);
    if (auto* button = dynamic_cast<CKvPushButton*>(part)) {
        button->RemoveButtonListener(this);
        button->AddButtonListener(this);
    }
    m_parts[static_cast<size_t>(id)] = part->GetSafeHwnd();
    const bool vertical = m_orientation == kVertical;
    const INT length = vertical ? part->GetPreferredHeight() : part->GetPreferredWidth();
    if (id == kFirstArrow)
        m_arrowSize1 = length;
    else if (id == kSecondArrow)
        m_arrowSize2 = length;
    else if (id == kThumb) {
        m_thumbMinimum = length;
        m_thumbBreadth = vertical ? part->GetPreferredWidth() : part->GetPreferredHeight();
        if (vertical)
            SetPreferredSize(m_thumbBreadth, GetPreferredHeight());
        else
            SetPreferredSize(GetPreferredWidth(), m_thumbBreadth);
    }
    UpdateTrackLength();
    if (relayout)
        LayOut();
    return id;
}

void CKvScrollBar::AddScrollListener(CKvScrollListener* listener)
{
    if (listener)
        m_followers.push_back(listener);
}

void CKvScrollBar::RemoveScrollListener(CKvScrollListener* listener)
{
    std::erase(m_followers, listener);
}

void CKvScrollBar::Tell(const auto& call)
{
    // A follower may remove (and delete) another, or destroy this bar.
    UseScope use(*this);
    // The loop runs over a copy, so followers may change the list meanwhile; the search in the
    // live list skips one that an earlier follower removed, and one added now is first told next
    // time.
    for (CKvScrollListener* follower : std::vector(m_followers))
        if (!IsDeletePending() && std::ranges::find(m_followers, follower) != m_followers.end())
            call(follower);
}

// The last page ends exactly at the maximum: 0 to 100 with page 10 has last value 91, which shows
// 91 to 100.
INT CKvScrollBar::LastValue() const
{
    return m_range->maximum - m_range->page + 1;
}

// The minimum is applied last and so wins when the page exceeds the range: 0 to 4 with page 10 has
// last value -5, and the result is 0.
INT CKvScrollBar::Clamp(INT value) const
{
    return std::max(m_range->minimum, std::min(value, LastValue()));
}

void CKvScrollBar::SetRange(INT minimum, INT maximum, bool relayout)
{
    if (!m_range)
        return;
    const Range before = *m_range;
    m_range->minimum = minimum;
    m_range->maximum = maximum;
    m_range->value = Clamp(m_range->value);
    const bool changed
        = before.minimum != minimum || before.maximum != maximum || before.value != m_range->value;
    if (changed && relayout)
        LayOut();
}

bool CKvScrollBar::GetRange(INT* minimum, INT* maximum) const
{
    if (minimum)
        *minimum = m_range ? m_range->minimum : 0;
    if (maximum)
        *maximum = m_range ? m_range->maximum : 0;
    return m_range.has_value();
}

// Lays out even when the value stays the same, which CKvScrollPanel uses to refresh a bar after
// changes made without layout.
void CKvScrollBar::SetValue(INT value, bool relayout)
{
    if (!m_range)
        return;
    m_range->value = Clamp(value);
    if (relayout)
        LayOut();
}

void CKvScrollBar::SetPage(INT page, bool relayout)
{
    if (!m_range)
        return;
    const Range before = *m_range;
    m_range->page = page;
    m_range->value = Clamp(m_range->value);
    if (relayout && (before.page != page || before.value != m_range->value))
        LayOut();
}

INT CKvScrollBar::ThumbLength() const
{
    if (!m_range)
        return 0;
    INT length = m_thumbMinimum;
    if (m_range->page > 0 && m_proportionalThumb) {
        // The thumb covers the share of the track that a page covers of the range: 101 values with
        // page 10 are 10.1 pages, so a track of 200 gives 20. Fewer than one page counts as one,
        // so this share cannot exceed the track.
        const double pages = double(m_range->maximum - m_range->minimum + 1) / m_range->page;
        length = std::max(length, RoundHalfUp(m_trackLength / std::max(1.0, pages)));
    }
    return length;
}

INT CKvScrollBar::ValueToPixel(INT value) const
{
    if (!m_range)
        return 0;
    // While dragging, the thumb stays where the pointer put it, whatever the value, so rounding or
    // snapping does not pull it back.
    if (m_dragging)
        return m_dragPixel;
    const INT free = m_trackLength - ThumbLength();
    const INT divisor = LastValue() - m_range->minimum;
    // A thumb that fills the track, or a page as large as the range, has nowhere to go.
    if (free <= 0 || divisor <= 0)
        return 0;
    INT pixel = RoundHalfUp(double(value - m_range->minimum) * free / divisor);
    // In the default range with 20 free pixels, value 89 rounds to 20 and is pulled back to 19,
    // while 90, where LineStep stops, may keep 20.
    if (value + m_range->page < m_range->maximum && pixel == free)
        pixel = free - 1; // the thumb reaches the end only at the last value
    return std::clamp(pixel, 0, free);
}

INT CKvScrollBar::PixelToValue(INT pixel) const
{
    if (!m_range)
        return 0;
    const INT free = m_trackLength - ThumbLength();
    const INT divisor = LastValue() - m_range->minimum;
    if (free <= 0 || divisor <= 0)
        return m_range->minimum;
    pixel = std::clamp(pixel, 0, m_trackLength);
    // The inverse of ValueToPixel: in the default range with 180 free pixels, pixel 90 gives 45.5
    // and so 46. A pixel beyond the free part, such as 200, gives 101 and is brought back to 91.
    return Clamp(RoundHalfUp(double(pixel) * divisor / free) + m_range->minimum);
}

INT CKvScrollBar::Length() const
{
    RECT client {};
    GetClientRect(&client);
    return m_orientation == kVertical ? client.bottom - client.top : client.right - client.left;
}

INT CKvScrollBar::AlongAxis(POINT point) const
{
    return m_orientation == kVertical ? point.y : point.x;
}

void CKvScrollBar::UpdateTrackLength()
{
    if (m_range)
        m_trackLength = Length() - m_arrowSize1 - m_arrowSize2;
}

void CKvScrollBar::LayOut()
{
    if (!m_range || !IsWindow(GetSafeHwnd()))
        return;
    const INT length = Length();
    const INT thumbStart = m_arrowSize1 + ValueToPixel(m_range->value);
    const INT thumbEnd = thumbStart + ThumbLength();
    const INT trackEnd = length - m_arrowSize2;
    const bool vertical = m_orientation == kVertical;
    HDWP batch = BeginDeferWindowPos(kTrackAfter);
    const auto place = [&](INT id, INT start, INT end) {
        // DeferWindowPos can move the batch to a new handle, so each call must replace the old
        // one. An empty track part keeps one pixel.
        if (CKvWndSimple* part = GetPart(id))
            batch = DeferWindowPos(batch, part->GetSafeHwnd(), nullptr, vertical ? 0 : start,
                vertical ? start : 0,
                vertical ? std::max(1, m_thumbBreadth) : std::max(1, end - start),
                vertical ? std::max(1, end - start) : std::max(1, m_thumbBreadth),
                SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(kFirstArrow, 0, m_arrowSize1);
    place(kTrackBefore, m_arrowSize1, thumbStart);
    place(kThumb, thumbStart, thumbEnd);
    place(kTrackAfter, thumbEnd, trackEnd);
    place(kSecondArrow, trackEnd, length);
    EndDeferWindowPos(batch);
    if (!m_autoHide)
        return;
    const bool fits = m_range->page >= m_range->maximum - m_range->minimum + 1;
    if (fits == !IsVisible())
        return;
    SetVisible(!fits, false, false);
    Tell([fits](CKvScrollListener* follower) { follower->ScrollBarHidden(fits); });
}

// Followers are told even when the value did not move, for example on a line step at the end.
// Message and value are copied first, because a follower may change the bar during the calls.
void CKvScrollBar::FinishStep(INT value, INT code)
{
    value = Clamp(value);
    if (value != m_range->value) {
        m_range->value = value;
        LayOut();
    }
    const UINT message = GetMessageCode();
    const INT now = m_range->value;
    Tell([&](CKvScrollListener* follower) { follower->Scrolled(message, code, now); });
}

// Down stops at maximum - page, 90 for the default range, and FinishStep lifts the result to the
// minimum when the page exceeds the range.
void CKvScrollBar::LineStep(bool up)
{
    if (!m_range)
        return;
    const INT value = up ? std::max(m_range->value - m_lineStep, m_range->minimum)
                         : std::min(m_range->value + m_lineStep, m_range->maximum - m_range->page);
    FinishStep(value, up ? SB_LINEUP : SB_LINEDOWN);
}

void CKvScrollBar::PageStep(INT code)
{
    if (!m_range)
        return;
    const bool up = code == SB_PAGEUP;
    const INT value = up
        ? std::max(m_range->value - m_range->page, m_range->minimum)
        : std::min(m_range->value + m_range->page, m_range->maximum - m_range->page);
    FinishStep(value, up ? SB_PAGEUP : SB_PAGEDOWN);
}

bool CKvScrollBar::WheelStep(INT delta)
{
    if (!m_range)
        return false;
    const INT old = m_range->value;
    INT target = m_range->minimum;
    // The size of the delta plays no part, just its sign. In the default range with a line step of
    // 1, turning down from 90 gives 91, since 93 lies beyond the last value.
    if (m_range->page < m_range->maximum - m_range->minimum + 1)
        target = delta < 0 ? std::min(old + 3 * m_lineStep, LastValue())
                           : std::max(old - 3 * m_lineStep, m_range->minimum);
    if (target != old) {
        m_range->value = target;
        LayOut();
    }
    const UINT message = GetMessageCode();
    Tell([&](CKvScrollListener* follower) { follower->ScrolledTo(message, old, target); });
    return target != old;
}

CKvToolTip* CKvScrollBar::GetPositionTip() const
{
    return IsWindow(m_positionTip) ? dynamic_cast<CKvToolTip*>(FromWindow(m_positionTip)) : nullptr;
}

void CKvScrollBar::ShowPositionTip(const WCHAR* text)
{
    CKvToolTip* tip = GetPositionTip();
    if (!tip) {
        tip = new CKvToolTip;
        tip->LoadColors();
        if (!IsWindow(tip->GetSafeHwnd())) {
            delete tip;
            return;
        }
        m_positionTip = tip->GetSafeHwnd();
    }
    tip->SetText(text);
    POINT point {};
    if (CKvWndSimple* thumb = GetPart(kThumb)) {
        RECT rect {};
        ::GetWindowRect(thumb->GetSafeHwnd(), &rect);
        point = POINT {rect.left, rect.top};
    } else {
        ::GetCursorPos(&point);
    }
    tip->PlaceAt(point, FindUIDefault(u"scrollBar.scrollInfo.position.plus_x").AsNumber(),
        FindUIDefault(u"scrollBar.scrollInfo.position.plus_y").AsNumber());
    tip->SetVisible(true, false, false);
    tip->InvalidateWindow(true);
    ::UpdateWindow(tip->GetSafeHwnd());
}

// Runs once per press and again for each repeat tick. With the default range, 17-pixel arrows, a
// thumb of 20 and a track of 200, holding the pointer at 150 pages from 0 to 60, where the thumb
// covers 136 to 155 and the paging ends.
void CKvScrollBar::StepPart(INT part)
{
    if (!m_range)
        return;
    m_range->value = Clamp(m_range->value);
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetSafeHwnd(), &cursor);
    const INT thumbStart = m_arrowSize1 + ValueToPixel(m_range->value);
    switch (part) {
    case kFirstArrow:
        FinishStep(m_range->value - m_lineStep, SB_LINEUP);
        break;
    case kSecondArrow:
        FinishStep(m_range->value + m_lineStep, SB_LINEDOWN);
        break;
    case kTrackBefore:
        // The repetition stops once the thumb has reached the pointer.
        if (AlongAxis(cursor) < thumbStart)
            FinishStep(m_range->value - m_range->page, SB_PAGEUP);
        break;
    case kTrackAfter:
        if (AlongAxis(cursor) >= thumbStart + ThumbLength())
            FinishStep(m_range->value + m_range->page, SB_PAGEDOWN);
        break;
    default:
        break;
    }
}

void CKvScrollBar::StartDrag()
{
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetSafeHwnd(), &cursor);
    // Read before m_dragging is set, since from then on ValueToPixel returns m_dragPixel. The
    // offset is how far into the thumb it was grabbed: pointer 22, arrow 17 and pixel 0 give 5.
    const INT pixel = ValueToPixel(m_range->value);
    m_grabOffset = AlongAxis(cursor) - (pixel + m_arrowSize1);
    m_dragPixel = pixel;
    m_range->trackValue = m_range->value - m_range->minimum;
    // From here the bar itself handles the drag: the capture below sends it the mouse messages
    // instead of the thumb button, so OnMouseMove and OnLButtonUp run even when the pointer is
    // outside.
    m_dragging = true;
    if (CKvWndSimple* thumb = GetPart(kThumb))
        thumb->SetPressed(true);
    ::SetCapture(GetSafeHwnd());
}

void CKvScrollBar::ButtonPressed(INT id)
{
    if (!m_range || id < kFirstArrow || id > kTrackAfter)
        return;
    m_pressedPart = id;
    if (id == kThumb) {
        StartDrag();
        return;
    }
    const HWND window = GetSafeHwnd();
    UseScope use(*this);
    StepPart(id);
    // StepPart tells followers, who may destroy the bar or end the press; the repeat timer starts
    // only if neither happened.
    if (!IsDeletePending() && IsWindow(window) && m_pressedPart == id)
        ::SetTimer(window, kPressDelayTimer, kPressDelay, nullptr);
}

// Windows sends a double-click in place of the second quick press, so without this a fast second
// click would not step.
void CKvScrollBar::ButtonDoubleClicked(INT id)
{
    ButtonPressed(id);
}

void CKvScrollBar::EndPress()
{
    const HWND window = GetSafeHwnd();
    ::KillTimer(window, kPressDelayTimer);
    ::KillTimer(window, kRepeatTimer);
    if (CKvWndSimple* part = GetPart(m_pressedPart))
        if (m_pressedPart != kThumb || m_dragging)
            part->SetPressed(false);
    m_pressedPart = 0;
}

void CKvScrollBar::ButtonReleased(INT id)
{
    if (id == kThumb && m_dragging) {
        // Cleared before LayOut, so the thumb is placed from the value again and jumps to it if
        // the drag had been snapped.
        m_dragging = false;
        EndPress();
        if (CKvWndSimple* thumb = GetPart(kThumb))
            thumb->InvalidateWindow(true);
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        LayOut();
        return;
    }
    if (id == m_pressedPart)
        EndPress();
}

void CKvScrollBar::ButtonMouseLeft(INT id)
{
    // A dragged thumb keeps its drag.
    if (id == m_pressedPart && id != kThumb)
        EndPress();
}

void CKvScrollBar::OnMouseMove(UINT flags, POINT point)
{
    CKvWndSimple::OnMouseMove(flags, point);
    // Each move during a drag restarts the settle timer, so ScrollFinished comes once the pointer
    // has rested for kSettleDelay.
    if (!m_dragging || !m_range || !IsWindow(GetSafeHwnd()))
        return;
    ::SetTimer(GetSafeHwnd(), kSettleTimer, kSettleDelay, nullptr);
    // The pointer at 117 with an arrow of 17 and a grab offset of 5 gives pixel 95, which is value
    // 48 in the default range with 180 free pixels.
    m_dragPixel
        = std::max(0, std::clamp(AlongAxis(point) - m_arrowSize1, 0, m_trackLength) - m_grabOffset);
    INT value = PixelToValue(m_dragPixel);
    m_range->trackValue = value - m_range->minimum;
    // Snapping cuts to a multiple of the step, 48 to 40 with step 10. The last value is exempt, as
    // 91 would otherwise become 90 and the end be out of reach.
    if (!m_continuous && m_snapStep != 0 && value != LastValue())
        value = Clamp(value / m_snapStep * m_snapStep);
    if (value == m_range->value)
        return;
    FinishStep(value, SB_THUMBTRACK);
}

void CKvScrollBar::OnLButtonUp(UINT flags, POINT point)
{
    if (!m_dragging) {
        CKvWndSimple::OnLButtonUp(flags, point);
        return;
    }
    ::KillTimer(GetSafeHwnd(), kSettleTimer);
    // The capture kept the button-up from the thumb, so the release is passed on by hand. The
    // settle timer was stopped first, leaving one ScrollFinished for the end.
    ButtonReleased(kThumb);
    if (CKvToolTip* tip = GetPositionTip())
        tip->SetVisible(false, false, false);
    const INT value = m_range->value;
    Tell([value](CKvScrollListener* follower) { follower->ScrollFinished(value); });
}

void CKvScrollBar::OnMouseWheel(UINT flags, INT delta, POINT screenPoint)
{
    const HWND window = GetSafeHwnd();
    UseScope use(*this);
    WheelStep(delta);
    if (!IsDeletePending() && IsWindow(window))
        CKvWndSimple::OnMouseWheel(flags, delta, screenPoint);
}

void CKvScrollBar::OnTimer(UINT_PTR id)
{
    const HWND window = GetSafeHwnd();
    switch (id) {
    case kPressDelayTimer:
        ::KillTimer(window, kPressDelayTimer);
        ::SetTimer(window, kRepeatTimer, kRepeatPeriod, nullptr);
        break;
    case kRepeatTimer:
        StepPart(m_pressedPart);
        break;
    case kSettleTimer: {
        ::KillTimer(window, kSettleTimer);
        const INT value = GetValue();
        Tell([value](CKvScrollListener* follower) { follower->ScrollFinished(value); });
        break;
    }
    default:
        CKvWndSimple::OnTimer(id);
        break;
    }
}

INT CKvScrollBar::OnCreate(CREATESTRUCTW* create)
{
    // Each new window starts with the default range; until this line the operations that test
    // m_range do nothing. The first track length comes from the create data, and OnSize later
    // takes it from the client area.
    m_range = Range {}; // not emplace(): clang sees Range as not yet default-constructible
    m_trackLength
        = (m_orientation == kVertical ? create->cy : create->cx) - m_arrowSize1 - m_arrowSize2;
    return CKvWndSimple::OnCreate(create);
}

void CKvScrollBar::OnDestroy()
{
    const HWND window = GetSafeHwnd();
    ::KillTimer(window, kPressDelayTimer);
    ::KillTimer(window, kRepeatTimer);
    ::KillTimer(window, kSettleTimer);
    if (::GetCapture() == window)
        ::ReleaseCapture();
    m_dragging = false;
    if (CKvToolTip* tip = GetPositionTip())
        tip->DestroyWindow();
    CKvWndSimple::OnDestroy();
}

void CKvScrollBar::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndSimple::OnSize(type, width, height, relayout);
    UpdateTrackLength();
    LayOut();
}

void CKvScrollBar::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    CKvWndSimple::SetColor(state, foreground, background);
    // Each part is handed a reference of its own, added before the call, so the colours stay alive
    // while a part holds them.
    for (INT id = kFirstArrow; id <= kTrackAfter; ++id)
        if (CKvWndSimple* part = GetPart(id)) {
            if (foreground)
                foreground->AddRef();
            if (background)
                background->AddRef();
            part->SetColor(state, foreground, background);
        }
}
