// The base component's input: listeners told, named events fired with their variables, the focus
// moved on a press and on Tab, Ctrl accelerators, the keys with a meaning of their own, activation,
// size, move and timers, and the tooltip delay timer.
#include "toolkit/core/CKvContainer.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/core/CKvDefaultFocusManager.h"
#include "toolkit/core/CKvFocusListener.h"
#include "toolkit/core/CKvKeyListener.h"
#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/core/CKvToolTipSite.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/core/KvToolkitState.h"

#include <vector>

namespace {

// A mouse move restarts the timer with this id, OnTimer recognises the id, ends the timer and
// shows the tooltip, and a press, a wheel turn or the mouse leaving ends it early. The shared
// ToolTipTimer() record holds the window and id of the running timer; id 0 means none is running.
constexpr UINT_PTR kToolTipTimerId = 2001;

// "Ctrl" means Ctrl held and Alt not held.
bool IsCtrlOnly()
{
    // A negative result has the top bit set, which means the key is down now. Ruling out Alt also
    // keeps AltGr, which Windows reports as Ctrl and Alt together, from starting accelerators.
    return GetAsyncKeyState(VK_CONTROL) < 0 && GetAsyncKeyState(VK_MENU) >= 0;
}

CKvAppSI* Script()
{
    return CKvAppSI::Get();
}

// The key a listener took during its press (0: none); one keyboard, one thread.
UINT g_takenKey = 0;

// Esc closes a frame that closes on it: the program's main frame through its close, as its close
// box closes it (hidden, the program would go on without a window), any other by hiding it.
void CloseFrameOnEsc(CKvContainer* frame)
{
    const CKvAppSI* script = Script();
    if (script && script->GetMainObject() == frame && IsWindow(frame->GetClientWindow())) {
        // Posted rather than sent, so the key handling that led here returns before the frame
        // starts to close.
        PostMessageW(frame->GetClientWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    frame->SetVisible(false, false, false);
}

bool IsHelpTracking()
{
    return Script() && Script()->IsHelpTracking();
}

void SetFocusDrawMode(INT mode)
{
    if (CKvUIManager* manager = GetUIManager())
        manager->GetDefaults()->Put(u"ui.focus.draw", KvUIValue::Number(mode));
}

// A press turns the focus marks of mode 1 off until the next Tab.
void ResetFocusMarks()
{
    if (!GetUIManager() || FindUIDefault(u"ui.focus.draw").AsNumber() != 1)
        return;
    const HWND focus = GetFocus();
    // InvalidateRect only marks the window for a later paint, so by the time it paints the mode
    // below has been stored.
    if (CKvContainer::FromWindow(focus))
        InvalidateRect(focus, nullptr, TRUE);
    SetFocusDrawMode(0);
}

// The timer belongs to the window it was started on; it died with that window.
void KillToolTipTimer()
{
    KvToolTipTimer& timer = ToolTipTimer();
    if (timer.id == 0)
        return;
    // The record is emptied when its window is gone or the timer was really stopped. If KillTimer
    // fails on a live window the record stays, so a later call tries again.
    if (!IsWindow(timer.window) || KillTimer(timer.window, timer.id))
        timer = {};
}

// The component's own listener is told first, then the application's. One object registered as
// both is told once.
template <typename Call> void TellMouseListeners(CKvMouseListener* own, Call call)
{
    if (own)
        call(own);
    if (CKvMouseListener* application = GetAppMouseListener(); application && application != own)
        call(application);
}

} // namespace

// Without a live window the point comes back unchanged, still in client coordinates.
POINT CKvContainer::ToScreen(POINT point) const
{
    if (IsWindow(OwnerWindow()))
        ClientToScreen(OwnerWindow(), &point);
    return point;
}

void CKvContainer::TellMouseButton(UINT message, UINT flags, POINT point)
{
    const POINT screen = ToScreen(point);
    TellMouseListeners(m_mouseListener, [&](CKvMouseListener* listener) {
        listener->MouseButton(m_owner, message, flags, screen);
    });
}

// One row of the mouse table: the listeners told, then the event, unless disabled rules it out.
void CKvContainer::ButtonEvent(
    UINT message, UINT flags, POINT point, bool evenDisabled, const WCHAR* event)
{
    // The double and triple clicks pass evenDisabled as true, so a disabled component still
    // reports them; the right and middle button's down and up pass false and stay silent.
    if (IsDisabled() && !evenDisabled)
        return;
    TellMouseButton(message, flags, point);
    FireEvent(event, this, false);
}

void CKvContainer::StartToolTipTimer()
{
    const CKvContainer* toolTip = GetSharedToolTip();
    const HWND window = OwnerWindow();
    if (!IsToolTipEnabled() || !toolTip || toolTip->IsVisible() || !IsWindow(window))
        return;
    // A negative delay is raised to 0, because the cast to UINT would turn -1 into about 4.29
    // billion milliseconds. Without a UI manager the delay is 0 as well.
    const INT delay = GetUIManager() ? FindUIDefault(u"tooltip.timer.delay").AsNumber() : 0;
    // SetTimer answers 0 on failure, and the record is then left alone, so it never names a timer
    // that was not started.
    if (const UINT_PTR id = SetTimer(window, kToolTipTimerId, UINT(std::max(delay, 0)), nullptr))
        ToolTipTimer() = KvToolTipTimer {window, id};
}

void CKvContainer::ShowToolTip(bool show)
{
    CKvContainer* shared = GetSharedToolTip();
    if (!shared)
        return;
    // Hiding works on the one shared tooltip, whichever component it was shown for.
    if (!show) {
        if (shared->IsVisible())
            shared->SetVisible(false, false, false);
        return;
    }
    auto* toolTip = dynamic_cast<CKvToolTipSite*>(shared);
    const WCHAR* text = m_toolTip ? m_toolTip->GetText() : nullptr;
    if (!toolTip || !IsToolTipEnabled() || shared->IsVisible() || !text || !*text)
        return;
    CKvContainer* frame = GetFrame();
    POINT cursor {};
    GetCursorPos(&cursor);
    // The position comes from where the cursor is now, after the delay, not from the mouse move
    // that started the timer.
    toolTip->ShowFor(OwnerWindow(), text, frame != nullptr, frame ? frame->GetWnd() : nullptr,
        cursor, FindUIDefault(u"tooltip.position.plus_x").AsNumber(),
        FindUIDefault(u"tooltip.position.plus_y").AsNumber());
}

void CKvContainer::OnLButtonDown(UINT flags, POINT point)
{
    // Set before the early return and the disabled test, so the flag tells where the press began
    // even when nobody is told of it.
    m_leftDownHere = true;
    ResetFocusMarks();
    if (IsHelpTracking())
        return;
    if (!IsDisabled()) {
        // The focus goes to this component or its nearest ancestor that takes focus: a press on a
        // plain label inside a focusable panel focuses the panel. When none does, the focus stays
        // where it is. Listeners and events follow the focus change.
        CKvContainer* taker = this;
        while (taker && !taker->IsFocusTraversable())
            taker = taker->GetParentComponent();
        if (taker)
            taker->SetFocus();
        TellMouseButton(WM_LBUTTONDOWN, flags, point);
        FireEvent(u"buttonDown", this, false);
        FireEvent(u"lButtonDown", this, false);
    }
    // Outside the disabled test, so a press on a disabled component hides the tooltip too.
    KillToolTipTimer();
    ShowToolTip(false);
}

void CKvContainer::OnLButtonUp(UINT flags, POINT point)
{
    // Copied and cleared before any return, so no press is left over for a later release. A
    // release whose press began elsewhere, as when the mouse is dragged in with the button held,
    // is dropped below.
    const bool wentDownHere = m_leftDownHere;
    m_leftDownHere = false;
    if (IsHelpTracking()) {
        // During help tracking the release only ends the tracking; neither the listeners nor the
        // events hear of it.
        Script()->EndHelpTracking();
        return;
    }
    if (IsDisabled() || !wentDownHere)
        return;
    TellMouseButton(WM_LBUTTONUP, flags, point);
    FireEvent(u"buttonUp", this, false);
    FireEvent(u"lButtonUp", this, false);
}

void CKvContainer::OnLButtonDblClk(UINT flags, POINT point)
{
    ResetFocusMarks();
    // Windows sends the double-click message in place of the second button-down, so the flag has
    // to be set here or the release that follows would be dropped.
    m_leftDownHere = true;
    TellMouseButton(WM_LBUTTONDBLCLK, flags, point);
    FireEvent(u"buttonDblClk", this, false);
    FireEvent(u"lButtonDblClk", this, false);
}

void CKvContainer::OnLButtonTripleClk(UINT flags, POINT point)
{
    ResetFocusMarks();
    ButtonEvent(CKvMouseListener::kTripleClick, flags, point, true, u"lButtonTripleClk");
}

void CKvContainer::OnRButtonDown(UINT flags, POINT point)
{
    ResetFocusMarks();
    ButtonEvent(WM_RBUTTONDOWN, flags, point, false, u"rButtonDown");
}

void CKvContainer::OnRButtonUp(UINT flags, POINT point)
{
    ButtonEvent(WM_RBUTTONUP, flags, point, false, u"rButtonUp");
}

void CKvContainer::OnRButtonDblClk(UINT flags, POINT point)
{
    ButtonEvent(WM_RBUTTONDBLCLK, flags, point, true, u"rButtonDblClk");
}

void CKvContainer::OnMButtonDown(UINT flags, POINT point)
{
    ButtonEvent(WM_MBUTTONDOWN, flags, point, false, u"mButtonDown");
}

void CKvContainer::OnMButtonUp(UINT flags, POINT point)
{
    ButtonEvent(WM_MBUTTONUP, flags, point, false, u"mButtonUp");
}

void CKvContainer::OnMButtonDblClk(UINT flags, POINT point)
{
    ButtonEvent(WM_MBUTTONDBLCLK, flags, point, true, u"mButtonDblClk");
}

void CKvContainer::OnMouseMove(UINT flags, POINT point)
{
    if (!IsDisabled()) {
        const POINT screen = ToScreen(point);
        TellMouseListeners(m_mouseListener,
            [&](CKvMouseListener* listener) { listener->MouseMoved(m_owner, flags, screen); });
        FireEvent(u"mouseMove", this, false);
    }
    // With nullptr the cursor's present position is tested, not the point of the message, which
    // may be older.
    const bool inside = IsCursorInside(nullptr);
    if (!IsMouseTracking() && inside)
        if (auto* window = dynamic_cast<CKvWndSimple*>(m_owner))
            window->TrackMouse();
    // The tooltip shows only once the mouse has rested for the delay.
    KillToolTipTimer();
    // Each move ends the running timer and starts a new one: with a delay of 500 ms, a move every
    // 100 ms keeps the tooltip from showing.
    if (inside)
        StartToolTipTimer();
}

void CKvContainer::OnMouseLeave(UINT flags, POINT point)
{
    if (!IsDisabled()) {
        const POINT screen = ToScreen(point);
        TellMouseListeners(m_mouseListener,
            [&](CKvMouseListener* listener) { listener->MouseLeft(m_owner, flags, screen); });
        FireEvent(u"mouseLeave", this, false);
    }
    KillToolTipTimer();
    const CKvContainer* toolTip = GetSharedToolTip();
    // A tooltip appearing under the cursor can itself make the mouse leave this component; it
    // stays up while the cursor is over it, which avoids flicker.
    if (toolTip && toolTip->IsVisible() && !toolTip->IsCursorInside(nullptr))
        ShowToolTip(false);
}

void CKvContainer::OnMouseWheel(UINT flags, INT delta, POINT screenPoint)
{
    // No ToScreen here, as the wheel's point already arrives in screen coordinates. A disabled
    // component reports the wheel too.
    TellMouseListeners(m_mouseListener, [&](CKvMouseListener* listener) {
        listener->MouseWheel(m_owner, flags, delta, screenPoint);
    });
    FireEvent(u"mouseWheel", this, false);
    KillToolTipTimer();
    ShowToolTip(false);
}

void CKvContainer::TellKeyTyped(UINT character, UINT repeat, UINT flags)
{
    // A listener removed by an earlier one is still called from the copy, so a listener object
    // must not be deleted while the loop runs.
    if (m_keyListeners)
        for (CKvKeyListener* listener : std::vector(*m_keyListeners))
            listener->KeyTyped(GetId(), character, repeat, flags);
}

void CKvContainer::OnKeyTyped(UINT character, UINT repeat, UINT flags)
{
    TellKeyTyped(character, repeat, flags);
    // The variable exists only while the event's actions run, and they read the character from it.
    SetVariableInt(u"nChar", INT(character));
    FireEvent(u"keyTyped", this, false);
    FreeVariable(u"nChar");
    // An action of "keyTyped" may have destroyed the window.
    if (IsDeletePending() || !IsWindow(OwnerWindow()))
        return;
    // The taken value is a virtual key while this is a character; the two agree for the keys
    // handled below, Esc being 27 and Tab 9 in both. The character message comes between the key's
    // press and release, so the mark still holds.
    if (g_takenKey && g_takenKey == character)
        return;
    if (character == VK_ESCAPE) {
        // The component's own closing comes first and ends the handling, so one Esc closes either
        // it or its frame, not both.
        if (IsCloseOnEsc()) {
            if (IsFrame())
                CloseFrameOnEsc(this);
            else
                SetVisible(false, false, false);
            return;
        }
        CKvContainer* frame = GetFrame();
        if (frame && frame != this && frame->IsCloseOnEsc())
            CloseFrameOnEsc(frame);
    } else if (character == VK_TAB) {
        // Stored before the focus moves, so the repaints caused by the move find the new mode.
        SetFocusDrawMode(2);
        CKvDefaultFocusManager* manager = CKvDefaultFocusManager::GetShared();
        if (GetAsyncKeyState(VK_SHIFT) < 0)
            manager->GetPreviousFocusable(m_owner);
        else
            manager->GetNextFocusable(m_owner);
    }
}

void CKvContainer::TakePressedKey(UINT key)
{
    g_takenKey = key;
}

void CKvContainer::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Auto-repeat sends further key-downs, and each clears the mark, so a listener must take the
    // key again on every repeat.
    g_takenKey = 0;
    // Keys up to VK_SPACE are left out, among them Ctrl itself (17), Tab (9), Enter (13) and Esc
    // (27); letters and digits, such as A (65), pass.
    if (IsCtrlOnly() && key > VK_SPACE) {
        const Record* record = FindAccelerator(OwnerWindow(), WORD(key), 0);
        // A key with no record goes to the application object with only nKey set. A record whose
        // target is missing or disabled fires nothing.
        if (!record) {
            if (CKvAppSI* script = Script()) {
                SetVariableInt(u"nKey", INT(key));
                script->FireEvent(u"onAccelerator", nullptr, false);
                FreeVariable(u"nKey");
            }
        } else if (CKvContainer* target = FromWindow(record->target);
                   target && !target->IsDisabled()) {
            SetVariableInt(u"nKey", record->key);
            SetVariableInt(u"nCmd", record->command);
            target->FireEvent(u"onAccelerator", nullptr, false);
            FreeVariable(u"nCmd");
            FreeVariable(u"nKey");
        }
    }
    // An accelerator does not use the key up: the listeners still hear it, and so does the switch
    // below, as with Ctrl+F1.
    if (m_keyListeners)
        for (CKvKeyListener* listener : std::vector(*m_keyListeners))
            listener->KeyPressed(GetId(), key, repeat, flags);
    // Tested after the accelerator's actions and the listeners, which may have destroyed the
    // window or taken the key.
    if (IsDeletePending() || !IsWindow(OwnerWindow()) || g_takenKey == key)
        return;
    switch (key) {
    case VK_RETURN:
        PressDefaultButton(TRUE);
        break;
    case VK_ESCAPE:
        PressCancelButton(TRUE);
        break;
    case VK_SPACE:
        OnSpaceKey(TRUE);
        break;
    case VK_F1:
        PressHelpButton(TRUE);
        break;
    default:
        break;
    }
}

void CKvContainer::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // Only the taken key's own release clears the mark: letting go of Shift while a taken Esc is
    // still held leaves Esc taken.
    if (g_takenKey == key)
        g_takenKey = 0;
    if (m_keyListeners)
        for (CKvKeyListener* listener : std::vector(*m_keyListeners))
            listener->KeyReleased(GetId(), key, repeat, flags);
}

void CKvContainer::OnFocusGained(CWnd* losing)
{
    // The bit changes before the repaint, so the paint sees the new focus state; the listener and
    // the event come after both.
    SetStateBits(kFocused);
    if (IsFocusMarkShown())
        Repaint(false, true);
    if (m_focusListener)
        m_focusListener->FocusGained(losing, m_owner);
    FireEvent(u"focusGained", this, false);
}

void CKvContainer::OnFocusLost(CWnd* gaining)
{
    ClearStateBits(kFocused);
    if (IsFocusMarkShown())
        Repaint(false, true);
    if (m_focusListener)
        m_focusListener->FocusLost(m_owner, gaining);
    FireEvent(u"focusLost", this, false);
}

void CKvContainer::OnActivate(UINT state, CWnd* other, bool minimized)
{
    // While the action table is quiet the container listeners are not told.
    if (!IsQuiet() && m_containerListeners)
        for (CKvContainerListener* listener : std::vector(*m_containerListeners))
            listener->Activated(m_owner, state, other, minimized);
    SetVariableInt(u"bMinimized", minimized ? 1 : 0);
    if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        // Only onActivate gets this variable; bMinimized is there for both events.
        SetVariableInt(u"bClickActivate", state == WA_CLICKACTIVE ? 1 : 0);
        FireEvent(u"onActivate", this, false);
    } else {
        FireEvent(u"onInactivate", this, false);
    }
    FreeVariable(u"bClickActivate");
    FreeVariable(u"bMinimized");
}

INT CKvContainer::HitTestBorder(INT, INT, INT defaultCode)
{
    return defaultCode;
}

bool CKvContainer::OnCopyData(COPYDATASTRUCT*)
{
    return true;
}

void CKvContainer::OnTimer(UINT_PTR id)
{
    if (id == kToolTipTimerId) {
        if (ToolTipTimer().id != 0) {
            // A Windows timer keeps ticking until it is killed, so it is stopped before the
            // tooltip shows.
            KillToolTipTimer();
            ShowToolTip(true);
        } else if (IsWindow(OwnerWindow())) {
            // A tick with an empty record belongs to a timer no longer tracked, so it is stopped
            // on this window and shows nothing.
            KillTimer(OwnerWindow(), kToolTipTimerId);
        }
    }
    // The event fires for the tooltip's own id as well, so an action on onTimer should check
    // nTimerID.
    SetVariableInt(u"nTimerID", INT(id));
    FireEvent(u"onTimer", this, false);
    FreeVariable(u"nTimerID");
}

void CKvContainer::OnSize(UINT, INT width, INT height, bool redraw)
{
    ApplyShapeForSize(width, height, redraw);
    // The shape above is updated for an empty size too, but listeners hear only of sizes with both
    // sides above zero.
    if (width > 0 && height > 0 && m_containerListeners)
        for (CKvContainerListener* listener : std::vector(*m_containerListeners))
            listener->Resized(m_owner, width, height);
    // Looking for an action first avoids setting variables for an event nobody handles; onMove has
    // no such check and learns it from the result of firing.
    if (m_fireOnSize && FindActionByEvent(u"onSize", nullptr))
        FireSizeOrMove(u"onSize", u"nWidth", width, u"nHeight", height, &m_fireOnSize);
}

void CKvContainer::OnMove(INT x, INT y, bool)
{
    if (m_fireOnMove)
        FireSizeOrMove(u"onMove", u"nPosX", x, u"nPosY", y, &m_fireOnMove);
}

// A skin without an action for the event stops it being fired, once the skin is complete; a
// quiet table says nothing about that.
void CKvContainer::FireSizeOrMove(const WCHAR* event, const WCHAR* first, INT firstValue,
    const WCHAR* second, INT secondValue, bool* fire)
{
    SetVariableInt(first, firstValue);
    SetVariableInt(second, secondValue);
    // Read before firing, so the state judged is the one the event met, even if an action changes
    // it.
    const bool quiet = IsQuiet();
    const bool fired = FireEvent(event, this, false);
    // With a complete skin and no onMove action, the first move fires, gets false and clears the
    // flag, and later moves skip the work. While the skin is still loading the flag is set back to
    // true, as the action may yet be added.
    if (!quiet)
        *fire = fired;
    if (!IsSkinLoaded())
        *fire = true;
    FreeVariable(second);
    FreeVariable(first);
}
