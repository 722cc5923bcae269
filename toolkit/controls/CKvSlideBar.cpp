/*
 * Turns pointer positions into values and values into thumb positions. A click on the track, a
 * drag, AddValue and a limit that cuts off the value all end in SetValue, which clamps, stores,
 * moves the thumb and then tells the outside. A drag starts in ButtonPressed, called by the thumb,
 * and goes on in this window's own mouse handlers because the bar takes the capture. Both
 * conversions depend on the track and thumb lengths, so these must be set first.
 */
#include "toolkit/controls/CKvSlideBar.h"

#include "platform/base/WideFormat.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvSlideBarListener.h"
#include "toolkit/core/CKvWndSettings.h"

#include <algorithm>
#include <cmath>

CKvSlideBar::CKvSlideBar(CKvWndSettings* settings, INT orientation)
    : CKvWndSimple(settings)
    , m_orientation(orientation)
{
}

BOOL CKvSlideBar::Create(
    const RECT& rect, CWnd* parent, const WCHAR* typeName, const WCHAR* windowName, DWORD style)
{
    if (!CKvWndSimple::Create(
            rect, parent, typeName ? typeName : u"CKvSlideBar", windowName, style))
        return FALSE;
    m_thumb = new CKvPushButton(GetId(), nullptr);
    if (const CKvWndSettings* settings = CKvWndSimple::GetSettings())
        m_thumb->GetSettings()->CopyFrom(settings, true, false);
    INT width = 0;
    INT height = 0;
    GetSizeBXY(&width, &height);
    if (width < 0 || height < 0)
        GetMinimumSizeXY(&width, &height);
    m_thumbLength = m_orientation == kVertical ? height : width;
    m_thumbBreadth = m_orientation == kVertical ? width : height;
    const RECT thumbRect {0, 0, std::max(width, 1), std::max(height, 1)};
    m_thumb->CKvWndSimple::Create(thumbRect, this, nullptr, u"o", WS_CHILD | WS_VISIBLE);
    m_thumb->AddButtonListener(this);
    m_trackLength = m_orientation == kVertical ? rect.bottom - rect.top : rect.right - rect.left;
    // The thumb was created at 0,0, the place of the minimum; a value set before there was a
    // window is shown only now.
    if (m_value != m_minimum)
        PlaceThumb();
    return TRUE;
}

INT CKvSlideBar::ValueFromPosition(INT position) const
{
    const INT room = m_trackLength - m_thumbLength;
    if (room <= 0)
        return m_minimum;
    // Clamped to the whole track, not to the room left by the thumb, so the result can pass the
    // maximum: with track 200, thumb 20 and range 0 to 100, position 90 gives 50 but 200 gives
    // 111. SetValue cuts that back.
    const double along = std::clamp(position, 0, m_trackLength);
    const double perPixel = double(m_maximum - m_minimum) / room;
    return m_minimum + INT(std::floor(perPixel * along + 0.5));
}

INT CKvSlideBar::PositionFromValue(INT value) const
{
    const INT room = m_trackLength - m_thumbLength;
    if (room <= 0)
        return 0;
    const double perPixel = double(m_maximum - m_minimum) / room;
    // An empty range would divide by zero below, and a reversed one would run backwards.
    if (perPixel <= 0)
        return 0;
    return INT(std::floor((value - m_minimum) / perPixel + 0.5));
}

void CKvSlideBar::SetMaximum(INT value)
{
    m_maximum = value;
    if (value < m_value)
        SetValue(value);
}

void CKvSlideBar::SetMinimum(INT value)
{
    m_minimum = value;
    if (value > m_value)
        SetValue(value);
}

void CKvSlideBar::AddValue(INT delta)
{
    SetValue(m_value + delta);
}

void CKvSlideBar::SetValue(INT value)
{
    // The upper limit is applied last, so it wins when the minimum exceeds the maximum.
    const INT clamped = std::min(std::max(value, m_minimum), m_maximum);
    if (clamped == m_value)
        return;
    m_value = clamped;
    if (m_showValue && m_thumb && m_thumb->GetTextLength() > 0) {
        WCHAR digits[16];
        swprintf(digits, 16, u"%d", m_value);
        m_thumb->SetText(digits, false);
        m_thumb->InvalidateWindow(true);
        m_thumb->UpdateWindow();
    }
    PlaceThumb();
    // Called after the store and the move, so a listener that asks for the value gets the new one.
    if (m_listener)
        m_listener->SlideBarValueChanged(GetId(), m_value);
    SetVariableInt(u"nNewPos", m_value);
    FireEvent(u"changePos", this, false);
    FreeVariable(u"nNewPos");
}

void CKvSlideBar::PlaceThumb()
{
    if (!m_thumb || !m_thumb->GetSafeHwnd())
        return;
    const INT position = PositionFromValue(m_value);
    const bool vertical = m_orientation == kVertical;
    const INT width = std::max(vertical ? m_thumbBreadth : m_thumbLength, 1);
    const INT height = std::max(vertical ? m_thumbLength : m_thumbBreadth, 1);
    m_thumb->SetWindowPos(nullptr, vertical ? 0 : position, vertical ? position : 0, width, height,
        SWP_NOZORDER | SWP_NOACTIVATE);
    m_thumb->InvalidateWindow(true);
    InvalidateWindow(true);
    UpdateWindow();
}

void CKvSlideBar::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndSimple::OnSize(type, width, height, relayout);
    m_trackLength = m_orientation == kVertical ? height : width;
    PlaceThumb();
}

void CKvSlideBar::OnLButtonDown(UINT flags, POINT point)
{
    CKvWndSimple::OnLButtonDown(flags, point);
    m_thumbPressed = false;
    // Taking off half the thumb centres it on the click: at 100 with a thumb of 20 it starts at
    // 90.
    SetValue(ValueFromPosition(std::max(AlongAxis(point) - m_thumbLength / 2, 0)));
}

void CKvSlideBar::ButtonPressed(INT)
{
    m_thumbPressed = true;
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Remembers where the thumb was grabbed, so it does not jump: grabbed at 97 while it starts at
    // 90, the offset is 7, and moving to 115 asks for position 108.
    m_dragOffset = AlongAxis(cursor) - PositionFromValue(m_value);
    m_dragging = true;
    SetCapture();
}

void CKvSlideBar::OnMouseMove(UINT flags, POINT point)
{
    if (m_dragging)
        SetValue(ValueFromPosition(std::clamp(AlongAxis(point), 0, m_trackLength) - m_dragOffset));
    CKvWndSimple::OnMouseMove(flags, point);
}

void CKvSlideBar::OnLButtonUp(UINT flags, POINT point)
{
    if (m_dragging) {
        m_dragging = false;
        ::ReleaseCapture();
    }
    m_thumbPressed = false;
    CKvWndSimple::OnLButtonUp(flags, point);
}
