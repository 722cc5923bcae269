/*
 * Implements a button that turns mouse, keyboard and dialog-style commands into listener calls and
 * named events. Mouse handlers spread a click over separate press and release messages, while
 * DoClick plays both halves in one call. The pressed, selected and mouse-over states decide the
 * look, which ApplyStateShape carries to the border image. Listeners run in the middle of these
 * handlers and may destroy the window, so the handlers hold a UseScope, remember the window handle
 * and test both after calling out.
 */
#include "toolkit/controls/CKvPushButton.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvWndColor.h"
#include "framework/system/Messages.h"
#include "platform/base/Clock.h"
#include "platform/mfc/Dc.h"
#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/core/CKvButtonSettings.h"

#include <algorithm>

namespace {

// These numbers serve both as indexes for GetStateImage and as the states asked of HasLook.
constexpr INT kNormalState = 0;
constexpr INT kMouseOverState = 1;
constexpr INT kPressedState = 2;
constexpr UINT kEnter = 13;

} // namespace

CKvPushButton::CKvPushButton(INT id, const WCHAR* text)
    : CKvWndSimple(new CKvButtonSettings(id, text))
{
}

CKvPushButton::~CKvPushButton() = default;

CKvButtonSettings* CKvPushButton::GetButtonSettings() const
{
    // Null when the window holds no settings or settings of another type, which is why callers
    // test the result.
    return dynamic_cast<CKvButtonSettings*>(GetSettings());
}

bool CKvPushButton::IsCheckAble() const
{
    const CKvButtonSettings* settings = GetButtonSettings();
    return settings && settings->GetFirstFlag();
}

CKvCloneable* CKvPushButton::Clone() const
{
    // Two passes are needed: with release set, CopyFrom stops after the base class part, so the
    // listeners are taken over only by the second call.
    auto* copy = new CKvPushButton(0, nullptr);
    copy->CopyFrom(this, true, true);
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvPushButton::CopyFrom(const CKvCloneable* source, bool deep, bool release)
{
    CKvWndSimple::CopyFrom(source, deep, release);
    const auto* other = dynamic_cast<const CKvPushButton*>(source);
    if (release || !other || other == this)
        return;
    m_listeners.clear();
    // The list is replaced, not merged, and holds the same listener pointers as the source. An
    // entry that is the source itself is not carried over; this button, cast to a listener, takes
    // its place.
    for (CKvButtonListener* listener : other->m_listeners)
        m_listeners.push_back(listener == dynamic_cast<const CKvButtonListener*>(other)
                ? dynamic_cast<CKvButtonListener*>(this)
                : listener);
    // A press or click under way in the source does not belong to the copy.
    m_wentDown = false;
    m_clicking = false;
}

BOOL CKvPushButton::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    return CKvWndSimple::Create(rect, parent, kTypeName, kWindowName, style);
}

BOOL CKvPushButton::Create(CWnd* parent, INT x, INT y)
{
    return Create(kWindowName, WS_CHILD | WS_VISIBLE, POINT {x, y}, parent);
}

BOOL CKvPushButton::Create(const WCHAR* windowName, DWORD style, POINT position, CWnd* parent)
{
    const RECT rect = PlaceAt(*this, GetButtonSettings(), position);
    return CKvWndSimple::Create(rect, parent, kTypeName, windowName, style | WS_CHILD);
}

// Works out a window rectangle from the content's minimum size plus the border insets. At position
// (10, 20), a minimum of 80 by 24 with insets of 2 on each side gives right 94 and bottom 48.
RECT CKvPushButton::PlaceAt(CKvContainer& button, const CKvButtonSettings* look, POINT position)
{
    INT left = 0;
    INT right = 0;
    INT top = 0;
    INT bottom = 0;
    if (CKvBorderI* border = button.GetBorder(false))
        border->GetInsets(&left, &right, &top, &bottom);
    if (look && look->CountImageStates() > 0 && (button.GetStateBits() & kUseShape))
        button.GetBorder(true)->SetImage(look->GetStateImage(kNormalState));
    INT width = 0;
    INT height = 0;
    button.GetMinimumSizeXY(&width, &height);
    return RECT {position.x, position.y, position.x + width + left + right,
        position.y + height + top + bottom};
}

void CKvPushButton::ApplyStateShape()
{
    ApplyLookShape(*this, GetButtonSettings());
}

// Puts the image of the current look state on the border, but only if the third settings flag and
// the kUseShape bit are both set. A state outside 0 to kStates - 1 is dropped before it can be
// used as an image index.
void CKvPushButton::ApplyLookShape(CKvContainer& button, const CKvButtonSettings* look)
{
    if (!look || !look->GetThirdFlag() || !(button.GetStateBits() & kUseShape))
        return;
    const INT state = button.GetLookState();
    if (state < 0 || state >= CKvWndSettings::kStates)
        return;
    button.GetBorder(true)->SetImage(look->GetStateImage(state));
    RECT client {};
    button.GetClientRect(&client);
    // The size has not changed; the qualified call runs the container's own layout directly,
    // bypassing any OnSize override in the button's class.
    button.CKvContainer::OnSize(0, client.right - client.left, client.bottom - client.top, true);
}

// Null and duplicates are ignored, so a listener hears each call once. The button does not own its
// listeners: one that is destroyed earlier must be removed first.
void CKvPushButton::AddButtonListener(CKvButtonListener* listener)
{
    if (listener
        && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CKvPushButton::RemoveButtonListener(CKvButtonListener* listener)
{
    std::erase(m_listeners, listener);
}

void CKvPushButton::TellListeners(void (CKvButtonListener::*operation)(INT))
{
    if (IsQuiet())
        return;
    const INT id = GetId();
    // Iterates over a copy because a listener may add or remove listeners while it is called. One
    // removed during the round is therefore still called in that round.
    for (CKvButtonListener* listener : std::vector(m_listeners))
        (listener->*operation)(id);
}

bool CKvPushButton::IsInside(POINT point) const
{
    RECT client {};
    GetClientRect(&client);
    // PtInRect leaves out the right and bottom edges: in a client area 80 wide, x = 79 is inside
    // and x = 80 is not.
    return PtInRect(&client, point) != FALSE;
}

bool CKvPushButton::HasLook(INT state) const
{
    const CKvWndSettings* settings = GetSettings();
    return settings && settings->HasStateBit(state);
}

void CKvPushButton::DoClick()
{
    // The message pump below can deliver another Enter or command to this button; a nested click
    // is ignored.
    if (m_clicking)
        return;
    const HWND window = GetSafeHwnd();
    // Listeners, actions and the messages pumped below may destroy the window; the object
    // then lives on until this scope ends, and the click stops at once.
    UseScope use(*this);
    m_clicking = true;
    const auto gone = [&] { return IsDeletePending() || !IsWindow(window); };

    TellListeners(&CKvButtonListener::ButtonPressed);
    FireEvent(u"pushButtonDown", this, false);
    if (gone())
        return;
    // SetSelected also sets the pressed state, so for a checkable button it must come after this
    // line: one that was selected ends up neither selected nor pressed.
    SetPressed(true);
    if (IsCheckAble())
        SetSelected(!IsSelected(), false);
    ApplyStateShape();
    InvalidateWindow(true);

    // Lets the pending paint run, so that the pressed look is on screen before Sleep blocks the
    // thread.
    PumpWaitingMessages();
    if (gone())
        return;
    Sleep(kClickMilliseconds);
    if (gone())
        return;

    // Pumped messages, such as the pointer leaving, may already have released the button. A
    // checkable button keeps its pressed state, since that shows the selection.
    if (IsPressed()) {
        if (!IsCheckAble())
            SetPressed(false);
        ApplyStateShape();
        InvalidateWindow(true);
    }
    TellListeners(&CKvButtonListener::ButtonReleased);
    FireEvent(u"pushButtonUp", this, false);
    m_clicking = false;
}

// Only visibility counts in this search; whether the button is disabled is checked later, when the
// press command arrives.
HWND CKvPushButton::FindDefaultButton()
{
    return IsDefaultButton() && IsVisible() ? GetSafeHwnd() : nullptr;
}

HWND CKvPushButton::FindCancelButton()
{
    return IsCancelButton() && IsVisible() ? GetSafeHwnd() : nullptr;
}

HWND CKvPushButton::FindHelpButton()
{
    return IsHelpButton() && IsVisible() ? GetSafeHwnd() : nullptr;
}

void CKvPushButton::PressDefaultButton(LPARAM)
{
    if (IsDefaultButton() && !IsDisabled())
        DoClick();
}

void CKvPushButton::PressCancelButton(LPARAM argument)
{
    // A button without the cancel role passes the command to the base class. A disabled cancel
    // button neither clicks nor passes it on.
    if (!IsCancelButton()) {
        CKvWndSimple::PressCancelButton(argument);
        return;
    }
    if (!IsDisabled())
        DoClick();
}

void CKvPushButton::PressHelpButton(LPARAM argument)
{
    if (!IsHelpButton()) {
        CKvWndSimple::PressHelpButton(argument);
        return;
    }
    if (!IsDisabled())
        DoClick();
}

// Space toggles a checkable button through SetSelected alone, so listeners get no pressed or
// released call. A plain button does nothing here.
void CKvPushButton::OnSpaceKey(LPARAM)
{
    if (IsCheckAble())
        SetSelected(!IsSelected(), true);
}

void CKvPushButton::SetBorder(CKvBorderI* border, bool relayout)
{
    const CKvButtonSettings* settings = GetButtonSettings();
    const CKvImageIcon* image = settings ? settings->GetStateImage(kNormalState) : nullptr;
    // Resizes the window so that the normal image fits inside the new border: a 32 by 16 image
    // with insets of 3 needs 38 by 22. The minimum size is only ever raised to that, never
    // lowered.
    if (image && border && IsWindow(GetSafeHwnd())) {
        INT left = 0;
        INT right = 0;
        INT top = 0;
        INT bottom = 0;
        border->GetInsets(&left, &right, &top, &bottom);
        const INT width = std::max(image->GetWidth() + left + right, 1);
        const INT height = std::max(image->GetHeight() + top + bottom, 1);
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        INT minimumWidth = 0;
        INT minimumHeight = 0;
        GetMinimumSizeXY(&minimumWidth, &minimumHeight);
        SetMinimumSize(std::max(minimumWidth, width), std::max(minimumHeight, height));
    }
    CKvWndSimple::SetBorder(border, relayout);
}

void CKvPushButton::PaintComponent(CDC* dc)
{
    const CKvWndSettings* settings = GetSettings();
    CKvString* caption = settings ? settings->GetText() : nullptr;
    if (!dc || !caption)
        return;
    const INT state = GetLookState();
    const CKvColor* colour = GetForeground(state);
    const COLORREF previous = colour ? dc->SetTextColor(colour->GetColor()) : 0;
    RECT client {};
    GetClientRect(&client);
    caption->Draw(dc->GetSafeHdc(), &client, -1, GetFont(state));
    // The device context belongs to the caller, so its text colour is put back, but only if it was
    // changed above.
    if (colour)
        dc->SetTextColor(previous);
}

// Returns whether the button survived its listeners. The caller must hold a UseScope, because the
// object is still read after they have run.
bool CKvPushButton::ReportPress(
    void (CKvButtonListener::*operation)(INT), const WCHAR* event, POINT point)
{
    const HWND window = GetSafeHwnd();
    // Set before anyone is told, as OnLButtonUp ignores a release without it.
    m_wentDown = true;
    if (IsInside(point)) {
        TellListeners(operation);
        FireEvent(event, this, false);
    }
    return !IsDeletePending() && IsWindow(window);
}

void CKvPushButton::OnLButtonDown(UINT flags, POINT point)
{
    if (IsDisabled())
        return;
    const HWND window = GetSafeHwnd();
    UseScope use(*this);
    CKvWndSimple::OnLButtonDown(flags, point);
    if (IsDeletePending() || !IsWindow(window)
        || !ReportPress(&CKvButtonListener::ButtonPressed, u"pushButtonDown", point))
        return;
    // A checkable button changes on the press; the later release only refreshes its look and
    // reports, without toggling again.
    if (IsCheckAble()) {
        SetSelected(!IsSelected(), true);
        return;
    }
    SetPressed(true);
    ApplyStateShape();
    InvalidateWindow(true);
}

void CKvPushButton::OnLButtonUp(UINT flags, POINT point)
{
    if (IsDisabled() || !m_wentDown)
        return;
    m_wentDown = false;
    const HWND window = GetSafeHwnd();
    UseScope use(*this);
    CKvWndSimple::OnLButtonUp(flags, point);
    if (IsDeletePending() || !IsWindow(window))
        return;
    // The look is released even if the pointer is now outside, whereas the release is reported
    // only inside the client area.
    if (IsPressed()) {
        if (!IsCheckAble())
            SetPressed(false);
        ApplyStateShape();
        InvalidateWindow(true);
    }
    if (IsInside(point)) {
        TellListeners(&CKvButtonListener::ButtonReleased);
        FireEvent(u"pushButtonUp", this, false);
    }
}

void CKvPushButton::OnLButtonDblClk(UINT flags, POINT point)
{
    if (IsDisabled())
        return;
    const HWND window = GetSafeHwnd();
    UseScope use(*this);
    CKvWndSimple::OnLButtonDblClk(flags, point);
    if (IsDeletePending() || !IsWindow(window)
        || !ReportPress(&CKvButtonListener::ButtonDoubleClicked, u"pushButtonDblClk", point))
        return;
    SetPressed(true);
    // Windows sends a double click as down, up, double click, up. A checkable button has already
    // toggled on the first down, so this second toggle returns it to where it started.
    if (IsCheckAble())
        SetSelected(!IsSelected(), false);
    ApplyStateShape();
    InvalidateWindow(true);
}

void CKvPushButton::OnMouseMove(UINT flags, POINT point)
{
    // The mouse-over state makes this run on entry only, not on each move.
    if (!IsDisabled() && !IsMouseOver()) {
        SetMouseOver(true);
        if (!IsMouseTracking()) {
            TellListeners(&CKvButtonListener::ButtonMouseEntered);
            if (HasLook(kMouseOverState))
                ApplyStateShape();
        }
    }
    CKvWndSimple::OnMouseMove(flags, point);
}

void CKvPushButton::OnMouseLeave(UINT flags, POINT point)
{
    // While the button holds the mouse capture, its press is still in progress, so the states stay
    // as they are.
    if (!IsDisabled() && GetCapture() != GetSafeHwnd()) {
        // A release after the pointer left is never a click, wherever the press happened.
        m_wentDown = false;
        SetMouseOver(false);
        bool pressedLookLost = false;
        if (!IsCheckAble() && IsPressed()) {
            SetPressed(false);
            pressedLookLost = HasLook(kPressedState);
        }
        // Repaints only if the settings have a separate look for a state that was just left.
        if (HasLook(kMouseOverState) || pressedLookLost) {
            ApplyStateShape();
            InvalidateWindow(true);
        }
    }
    const HWND window = GetSafeHwnd();
    UseScope use(*this);
    CKvWndSimple::OnMouseLeave(flags, point);
    if (!IsDisabled() && !IsDeletePending() && IsWindow(window))
        TellListeners(&CKvButtonListener::ButtonMouseLeft);
}

void CKvPushButton::OnKeyTyped(UINT character, UINT repeat, UINT flags)
{
    // A default button was already clicked by the Enter key's key-down (PressDefaultButton):
    // the character that follows it must not click a second time.
    if (character == kEnter && !IsDisabled() && !IsDefaultButton()) {
        const HWND window = GetSafeHwnd();
        // DoClick's own scope ends when it returns; this one keeps the object alive for the check
        // after it.
        UseScope use(*this);
        DoClick();
        if (IsDeletePending() || !IsWindow(window))
            return;
    }
    CKvWndSimple::OnKeyTyped(character, repeat, flags);
}

void CKvPushButton::SetSelected(bool selected, bool repaint)
{
    CKvButtonSettings* settings = GetButtonSettings();
    if (!IsDisabled() && settings) {
        // The first flag, which makes the button checkable, is written back unchanged; the second
        // holds the selection. The pressed state follows it, so a selected button looks pressed.
        settings->SetFlags(settings->GetFirstFlag(), selected);
        SetPressed(selected);
        ApplyStateShape();
    }
    if (repaint)
        InvalidateWindow(true);
    // Fires even if the selection was already the same. A disabled button changes nothing and
    // stays silent.
    if (!IsDisabled())
        FireEvent(selected ? u"selected" : u"deselected", this, false);
}

bool CKvPushButton::IsSelected()
{
    const CKvButtonSettings* settings = GetButtonSettings();
    return settings && settings->GetSecondFlag();
}

void CKvPushButton::GetText(WCHAR* buffer, INT size)
{
    const CKvWndSettings* settings = GetSettings();
    CKvString::CopyToBuffer(settings ? settings->GetText() : nullptr, buffer, size);
}

INT CKvPushButton::GetTextLength()
{
    const CKvWndSettings* settings = GetSettings();
    const CKvString* caption = settings ? settings->GetText() : nullptr;
    return caption ? caption->GetLength() : 0;
}

void CKvPushButton::SetText(const WCHAR* text, bool)
{
    CKvWndSettings* settings = GetSettings();
    if (!settings)
        return;
    // An existing caption is edited in place. Nothing here repaints, so a caller that wants the
    // new text shown at once must invalidate the window.
    if (CKvString* caption = settings->GetText()) {
        caption->SetText(text);
        return;
    }
    CKvString caption(text);
    settings->SetText(&caption, false);
}

// Both arguments are ignored and the caption stays as it is.
void CKvPushButton::AppendText(const WCHAR*, const WCHAR*)
{
}
