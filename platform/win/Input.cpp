// Input: raw events become messages when they are taken from the queue, routed by the window
// tree as it stands then; focus, activation, capture, mouse leave, key state and the cursor.
#include "platform/base/Clock.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Icon.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/win/Cursors.h"
#include "platform/win/UsLayout.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <cstdlib>

namespace {

WindowCore& Core()
{
    return WindowCore::Get();
}

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

bool IsDown(UINT vk)
{
    return (Core().KeyState(vk) & kDown) != 0;
}

// Reads the key table, so callers must have applied the current event to it first.
WPARAM MouseKeys()
{
    WPARAM keys = 0;
    if (IsDown(VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (IsDown(VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (IsDown(VK_MBUTTON))
        keys |= MK_MBUTTON;
    if (IsDown(VK_SHIFT))
        keys |= MK_SHIFT;
    if (IsDown(VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

void PushInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point,
    std::u16string characters = {})
{
    MessageQueue& queue = Core().Queue();
    InputMessage input;
    input.message = MSG {window, message, wParam, lParam, GetTickCount(), point, 0};
    // Stored before the string is moved from two lines below; the returned key lets
    // TranslateMessage find the text later.
    if (!characters.empty())
        input.message.lPrivate = queue.RememberCharacters(characters);
    input.characters = std::move(characters);
    queue.Converted().push_back(std::move(input));
}

// ---- Mouse ----

constexpr UINT kButtonDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
// Runs parallel to kButtonDown, with the event's button number as the index: 0 left, 1 right, 2
// middle.
constexpr UINT kButtonKey[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

bool IsDoubleClick(const LastPress& last, int button, HWND target, POINT point, DWORD time)
{
    // The unsigned difference survives the tick counter's wrap: a press at 0xFFFFFFF0 and one at
    // 0x10 are 0x20 = 32 ms apart. The metrics give the full width of the area, so half is allowed
    // to each side: with a metric of 4, up to 2 pixels.
    return last.button == button && last.window == target && !last.wasDouble
        && time - last.time <= GetDoubleClickTime()
        && std::abs(point.x - last.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2
        && std::abs(point.y - last.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

// Finds the window for a pointer event and queues its message. With a capture the event goes
// straight to the capturing window; otherwise hit testing, activation and WM_SETCURSOR come first.
// These send messages whose handlers can destroy windows, so the handle is kept and the pointer is
// looked up again after them.
void RouteMouse(UINT message, POINT screen, int button, bool isPress)
{
    WindowCore& core = Core();
    Window* target = core.Peek(core.CaptureHandle());
    const bool captured = target != nullptr;
    if (!captured) {
        target = core.HitTest(screen);
        if (!target) {
            core.RecomputeMouseLeave();
            return;
        }
    }
    HWND handle = target->handle;
    bool eaten = false;
    if (!captured) {
        if (isPress) {
            Window* top = core.TopLevelOf(target);
            // Only a press in a top-level that is not yet active asks about activation, and
            // WS_EX_NOACTIVATE leaves the question out altogether.
            if (top->handle != core.ActiveHandle() && (top->exStyle & WS_EX_NOACTIVATE) == 0) {
                const HWND topHandle = top->handle;
                const LRESULT answer = core.Send(handle, WM_MOUSEACTIVATE,
                    reinterpret_cast<WPARAM>(topHandle), MAKELPARAM(HTCLIENT, message));
                // Activating and eating are separate answers: MA_ACTIVATEANDEAT activates the
                // window but the press is not queued, while MA_NOACTIVATE does the reverse.
                eaten = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
                if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT)
                    core.Activate(topHandle, WA_CLICKACTIVE);
                if (!core.Peek(handle))
                    return;
            }
        }
        core.Send(
            handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle), MAKELPARAM(HTCLIENT, message));
        target = core.Peek(handle);
        if (!target || eaten) {
            core.RecomputeMouseLeave();
            return;
        }
    }
    const DWORD now = GetTickCount();
    if (isPress) {
        const bool wantsDouble = (target->windowClass->style & CS_DBLCLKS) != 0;
        // The down, up and double-click codes of a button follow one another, so the distance
        // taken from the left button fits all three: WM_RBUTTONDOWN 0x204 + 2 = WM_RBUTTONDBLCLK
        // 0x206. Classes without CS_DBLCLKS get a plain press instead.
        if (core.RecordPress(button, handle, screen, now, wantsDouble))
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    // The position is relative to the target and may be negative under capture: screen x 90 with
    // an origin of 100 is -10, sent as 0xFFF6.
    const POINT origin = core.ScreenOrigin(target);
    PushInput(handle, message, MouseKeys(),
        MAKELPARAM(unsigned(screen.x - origin.x) & 0xFFFF, unsigned(screen.y - origin.y) & 0xFFFF),
        screen);
    core.RecomputeMouseLeave();
}

// ---- Keys ----

UINT SideOf(UINT vk, UINT scanCode, bool extended)
{
    // The two Shift keys are told apart by scan code, Ctrl and Alt by the extended flag. Codes
    // that already name a side, and all other keys, pass through.
    switch (vk) {
    case VK_SHIFT:
        return scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return vk;
    }
}

void SetKey(UINT vk, bool down)
{
    Core().SetKeyDown(vk, down);
}

// Updates the key table for one key event and answers whether the key was down before.
bool ApplyKey(UINT vk, UINT scanCode, bool extended, bool down)
{
    const UINT generic = GenericVirtualKey(vk);
    const UINT side = generic == vk ? SideOf(vk, scanCode, extended) : vk;
    // Must be read before SetKey changes the table; RouteKey turns it into the repeat bit of the
    // message.
    const bool wasDown = IsDown(side) || (side == generic && IsDown(generic));
    SetKey(side, down);
    if (side != generic) {
        const UINT left = generic == VK_SHIFT ? VK_LSHIFT
            : generic == VK_CONTROL           ? VK_LCONTROL
                                              : VK_LMENU;
        // Each right-hand code is its left-hand code plus 1. The generic key follows both: with
        // both Shift keys held, releasing the left one leaves VK_SHIFT down until the right one is
        // up too.
        const bool anyDown = IsDown(left) || IsDown(left + 1);
        SetKey(generic, anyDown);
    }
    return wasDown;
}

// The characters of a key as Win32 makes them: control characters for Enter, Backspace, Tab,
// Esc and Ctrl+letter, nothing for the cursor block, else what the layout gave.
std::u16string CharactersFor(UINT vk, const std::u16string& given)
{
    const bool ctrl = IsDown(VK_CONTROL);
    const bool alt = IsDown(VK_MENU);
    // Ctrl together with Alt is left out because AltGr arrives as that pair and its characters
    // must come from the layout. With Ctrl alone, C (0x43) gives 0x43 - 0x41 + 1 = 3.
    if (ctrl && !alt) {
        if (vk >= 'A' && vk <= 'Z')
            return std::u16string(1, char16_t(vk - 'A' + 1));
        if (vk == VK_BACK)
            return u"\x7F";
    }
    if (IsCursorBlockKey(vk))
        return {};
    switch (vk) {
    case VK_RETURN:
        return u"\r";
    case VK_BACK:
        return u"\b";
    case VK_TAB:
        return u"\t";
    case VK_ESCAPE:
        return u"\x1B";
    default:
        return given;
    }
}

// Makes one key message: it fills in the scan code, updates the key table, chooses between plain
// and system messages, packs lParam and queues the result for the target. The table is updated
// even when no window takes the message, so the key state stays right.
void RouteKey(const RawInput& event)
{
    WindowCore& core = Core();
    // Text from the input method that belongs to no key: it must not touch the key table and keeps
    // its scan code of 0.
    const bool committed = event.inputMethod && event.vk == 0;
    const UINT scanCode = event.scanCode != 0 || committed ? event.scanCode
        : core.Backend()                                   ? core.Backend()->ScanCodeOfKey(event.vk)
                                                           : UsScanCodeOfKey(event.vk);
    // Taken before ApplyKey, because releasing Alt clears it. The release is judged by this older
    // value and so still goes out as WM_SYSKEYUP.
    const bool altBefore = IsDown(VK_MENU);
    const bool wasDown = !committed && ApplyKey(event.vk, scanCode, event.extended, event.down);
    // A key the input method took reaches the window as VK_PROCESSKEY (its release as itself),
    // so a key that confirms a composition is not taken for a command.
    const UINT vk = event.inputMethod && event.down ? VK_PROCESSKEY : GenericVirtualKey(event.vk);
    const bool alt = event.down ? IsDown(VK_MENU) : altBefore;
    const bool ctrl = IsDown(VK_CONTROL);
    // Alt without Ctrl, or F10, makes a system key. AltGr counts as Ctrl+Alt and stays an ordinary
    // key, and so does anything the input method took.
    const bool system = !event.inputMethod && ((alt && !ctrl) || vk == VK_F10);
    const UINT message
        = event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, scan code in bits 16-23, then extended (24), Alt (29), was down (30) and
    // release (31). A first press of A with scan code 0x1E gives 0x001E0001, its release
    // 0xC01E0001.
    const LPARAM lParam = LPARAM(
        DWORD(1 | ((scanCode & 0xFF) << 16) | (event.extended ? 1u << 24 : 0) | (alt ? 1u << 29 : 0)
            | (event.down ? (wasDown ? 1u << 30 : 0) : 1u << 30) | (event.down ? 0 : 1u << 31)));
    // While a menu tracks, the keys are the menu's whatever window has the focus.
    Window* target = core.Peek(core.TrackingMenu());
    if (!target)
        target = core.Peek(core.FocusHandle());
    if (!target)
        target = core.Peek(core.ActiveHandle());
    // A disabled window swallows the key; it is not offered to another one.
    if (!target || target->IsDisabledFlag())
        return;
    std::u16string characters;
    // Only presses carry text. What the input method delivers is used unchanged, since
    // CharactersFor would see VK_PROCESSKEY and not the real key.
    if (event.down)
        characters = event.inputMethod ? event.characters : CharactersFor(vk, event.characters);
    PushInput(target->handle, message, vk, lParam, core.PointerPos(), std::move(characters));
}

// The wheel goes to the focus window, or else the active one, not to the window under the pointer.
// Unlike the other mouse messages it carries screen coordinates. A delta of -120 travels as 0xFF88
// in the high word.
void RouteWheel(const RawInput& event)
{
    WindowCore& core = Core();
    Window* target = core.Peek(core.FocusHandle());
    if (!target)
        target = core.Peek(core.ActiveHandle());
    if (!target || target->IsDisabledFlag())
        return;
    PushInput(target->handle, WM_MOUSEWHEEL,
        MAKEWPARAM(unsigned(MouseKeys()), unsigned(event.wheelDelta) & 0xFFFF),
        MAKELPARAM(unsigned(event.point.x) & 0xFFFF, unsigned(event.point.y) & 0xFFFF),
        event.point);
}

Window* TopLevelOfHost(HostId host)
{
    for (Window* top : Core().TopLevels()) {
        if (top->host == host)
            return top;
    }
    return nullptr;
}

} // namespace

// Takes one event from the raw queue, a run of pointer moves counting as one. True means that an
// event was used up, not that a message came of it: a caller looking for messages has to check the
// queue again.
bool WindowCore::ConvertRawInput()
{
    std::deque<RawInput>& raw = m_queue.Raw();
    if (raw.empty())
        return false;
    RawInput event = std::move(raw.front());
    raw.pop_front();
    switch (event.kind) {
    case RawInputKind::PointerMove:
        // Moves with nothing between them coalesce into the last.
        while (!raw.empty() && raw.front().kind == RawInputKind::PointerMove) {
            // Stops at the first event of another kind, so a move never overtakes a press or key
            // that came before it.
            event = std::move(raw.front());
            raw.pop_front();
        }
        // Set before anything is sent, because handlers ask for the pointer position and
        // RecomputeMouseLeave tests against it.
        m_cursorPos = event.point;
        if (m_pointerObserver) {
            // For moves the observer is told the window under the pointer even while another has
            // the capture; for buttons, below, the capturing window comes first.
            const Window* under = HitTest(event.point);
            m_pointerObserver(WM_MOUSEMOVE, event.point, under ? under->handle : nullptr);
        }
        RouteMouse(WM_MOUSEMOVE, event.point, -1, false);
        break;
    case RawInputKind::Button: {
        // The number indexes the two button tables, so other buttons are dropped here.
        if (event.button < 0 || event.button > 2)
            break;
        m_cursorPos = event.point;
        // Goes before routing, so that MouseKeys sees the new state: a left press carries
        // MK_LBUTTON, its release does not.
        SetKeyDown(kButtonKey[event.button], event.down);
        // Each up code is the down code plus 1: WM_LBUTTONDOWN 0x201 becomes WM_LBUTTONUP 0x202.
        const UINT message = kButtonDown[event.button] + (event.down ? 0 : 1);
        if (m_pointerObserver) {
            const Window* target = Peek(m_capture);
            if (!target)
                target = HitTest(event.point);
            m_pointerObserver(message, event.point, target ? target->handle : nullptr);
        }
        RouteMouse(message, event.point, event.button, event.down);
        break;
    }
    case RawInputKind::Wheel:
        RouteWheel(event);
        break;
    case RawInputKind::Key:
        RouteKey(event);
        break;
    case RawInputKind::AppFocus:
        if (event.active) {
            Window* top = TopLevelOfHost(event.host);
            if (!top)
                top = Peek(m_active);
            if (top)
                Activate(top->handle, WA_ACTIVE);
        } else {
            DeactivateApp();
        }
        break;
    case RawInputKind::HostMoved:
        if (Window* top = TopLevelOfHost(event.host)) {
            // The host has already moved, so only the geometry is taken over; stacking order and
            // activation stay as they are.
            SetPosition(top->handle, nullptr, event.rect.left, event.rect.top,
                event.rect.right - event.rect.left, event.rect.bottom - event.rect.top,
                SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case RawInputKind::CloseRequest:
        if (Window* top = TopLevelOfHost(event.host))
            PushInput(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0, m_cursorPos);
        break;
    case RawInputKind::ClipboardChanged:
    case RawInputKind::DragOver:
    case RawInputKind::DragLeave:
    case RawInputKind::Drop:
    case RawInputKind::TrayEvent:
        DeliverShellInput(event);
        break;
    case RawInputKind::Expose:
        if (Window* top = TopLevelOfHost(event.host)) {
            const PixelRegion area(event.rect);
            Invalidate(top, &area, true, RDW_ALLCHILDREN);
        }
        break;
    }
    return true;
}

// ---- Activation and focus ---------------------------------------------------------------------

void WindowCore::DeactivateApp()
{
    // Activation goes first, since Activate also drops a focus inside the window it deactivates;
    // the next step catches a focus that is still left.
    if (m_active)
        Activate(nullptr, WA_INACTIVE);
    if (m_focus)
        MoveFocus(nullptr);
    if (!m_appActive)
        return;
    // Cleared before the messages go out, so a handler that calls GetForegroundWindow already gets
    // null.
    m_appActive = false;
    // Handles are copied first because a handler may create or destroy top-levels, which would
    // invalidate an iteration over m_topLevels.
    std::vector<HWND> tops;
    for (const Window* top : m_topLevels)
        tops.push_back(top->handle);
    for (const HWND top : tops)
        Send(top, WM_ACTIVATEAPP, FALSE, LPARAM(GetCurrentThreadId()));
}

// Hands the activation over in a fixed order: the old window hears WM_ACTIVATE while m_active
// still names it, then m_active changes, the application hears WM_ACTIVATEAPP if it was inactive,
// the new window is raised and hears WM_ACTIVATE last. Handlers run between these steps, so
// windows are looked up again each time. A null handle only deactivates and leaves m_appActive
// alone.
void WindowCore::Activate(HWND topLevel, WPARAM how)
{
    if (topLevel == m_active)
        return;
    if (topLevel) {
        Window* window = Find(topLevel);
        if (!window || window->IsChild())
            return;
    }
    const HWND previous = m_active;
    if (Window* old = Peek(previous)) {
        Send(previous, WM_ACTIVATE, MAKEWPARAM(unsigned(WA_INACTIVE), old->minimized ? 1 : 0),
            reinterpret_cast<LPARAM>(topLevel));
    }
    // The old window's handler destroyed the new one: give up, with m_active unchanged.
    if (topLevel && !Peek(topLevel))
        return;
    m_active = topLevel;
    if (!topLevel) {
        // Only a focus inside the window just deactivated is dropped; one that a handler has
        // meanwhile put elsewhere stays.
        if (Window* focused = Peek(m_focus); focused && TopLevelOf(focused)->handle == previous)
            SetFocus(nullptr);
        return;
    }
    if (!m_appActive) {
        m_appActive = true;
        std::vector<HWND> tops;
        for (const Window* top : m_topLevels)
            tops.push_back(top->handle);
        for (const HWND top : tops)
            Send(top, WM_ACTIVATEAPP, TRUE, LPARAM(GetCurrentThreadId()));
    }
    Window* window = Peek(topLevel);
    // A WM_ACTIVATEAPP handler may have destroyed this window or activated another, and that later
    // choice stands.
    if (!window || m_active != topLevel)
        return;
    // Activation raises the window within its band.
    std::erase(m_topLevels, window);
    m_topLevels.insert(m_topLevels.begin(), window);
    // Putting the window in front of the whole list may have lifted it out of its band; this
    // restores the order of the bands.
    NormaliseTopLevelOrder();
    Send(topLevel, WM_ACTIVATE, MAKEWPARAM(unsigned(how), window->minimized ? 1 : 0),
        reinterpret_cast<LPARAM>(previous));
    // Keys must not keep going to a window of the top-level that lost the activation.
    if (Window* focused = Peek(m_focus);
        focused && m_active == topLevel && TopLevelOf(focused)->handle != topLevel)
        SetFocus(nullptr);
}

// Moves the focus and then the activation away from a window that is not to keep them. The two are
// separate: a child can hold the focus but is never the active window, so for a child the second
// half normally ends at once.
void WindowCore::PassFocusAndActivation(Window* window)
{
    const HWND handle = window->handle;
    if (Window* focused = Peek(m_focus);
        focused && (focused == window || IsDescendant(window, focused))) {
        Window* target = window->IsChild() ? window->parent : nullptr;
        // Climbs to the nearest ancestor that is visible and enabled. When a child has none, its
        // top-level is tried; a top-level window leaves the focus at null.
        while (target && !(IsVisible(target) && !target->IsDisabledFlag()))
            target = target->IsChild() ? target->parent : nullptr;
        if (!target && window->IsChild())
            target = TopLevelOf(window);
        SetFocus(target ? target->handle : nullptr);
    }
    // SetFocus sends messages, so the window may be gone or no longer active.
    window = Peek(handle);
    if (!window || m_active != handle)
        return;
    Window* next = nullptr;
    // Windows owned by the one giving up the activation are left out, along with hidden, disabled,
    // minimised and dying ones.
    const auto canActivate = [&](const Window* candidate) {
        return candidate && candidate != window && candidate->owner != window
            && candidate->IsVisibleFlag() && !candidate->IsDisabledFlag() && !candidate->minimized
            && (candidate->exStyle & WS_EX_NOACTIVATE) == 0 && !candidate->destroying;
    };
    // The owner comes first, as when a dialog closes over its main window. Failing that, the
    // frontmost suitable top-level is taken; tool windows are skipped in this search only.
    if (canActivate(window->owner)) {
        next = window->owner;
    } else {
        for (Window* top : m_topLevels) {
            if (canActivate(top) && (top->exStyle & WS_EX_TOOLWINDOW) == 0) {
                next = top;
                break;
            }
        }
    }
    Activate(next ? next->handle : nullptr, WA_ACTIVE);
}

void WindowCore::RecomputeMouseLeave()
{
    if (m_leaveTracking.empty())
        return;
    const Window* under = HitTest(m_cursorPos);
    // Iterates over a copy, because entries are erased from m_leaveTracking inside the loop.
    const std::vector<HWND> tracking = m_leaveTracking;
    for (const HWND handle : tracking) {
        Window* window = Peek(handle);
        // Only the very window under the pointer counts as inside: moving onto one of its children
        // is a leave for the parent. A request is used up by one WM_MOUSELEAVE and must be made
        // again, and entries of destroyed windows are dropped without a message.
        if (window && window == under)
            continue;
        std::erase(m_leaveTracking, handle);
        if (window)
            m_queue.Post(MSG {handle, WM_MOUSELEAVE, 0, 0, GetTickCount(), m_cursorPos, 0});
    }
}

bool WindowCore::RecordPress(int button, HWND window, POINT screen, DWORD time, bool wantsDouble)
{
    // A double click marks the record instead of replacing it, so the next press starts afresh.
    // Four quick presses on one spot give single, double, single, double.
    if (wantsDouble && IsDoubleClick(m_lastPress, button, window, screen, time)) {
        m_lastPress.wasDouble = true;
        return true;
    }
    m_lastPress = LastPress {button, time, screen, window, false};
    return false;
}

// Moves the focus and activates the top-level first if need be. Returns the focus window from
// before the call, also when nothing changed, and null when the target is unknown, disabled or
// could not be activated.
HWND WindowCore::MoveFocus(HWND handle)
{
    const HWND previous = m_focus;
    if (handle) {
        Window* window = Find(handle);
        if (!window)
            return nullptr;
        if (window->IsDisabledFlag())
            return nullptr;
        Window* top = TopLevelOf(window);
        if (top->handle != m_active) {
            Activate(top->handle, WA_ACTIVE);
            if (!Peek(handle) || m_active != top->handle)
                return nullptr;
        }
    }
    // Read again, since activation runs handlers that may have moved the focus: the default
    // WM_ACTIVATE handling focuses the top-level itself. That window then gets the WM_KILLFOCUS,
    // while the caller still gets the earlier one.
    const HWND old = m_focus;
    if (old == handle)
        return previous;
    if (Peek(old))
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // The WM_KILLFOCUS handler may have destroyed the target; m_focus is then left as it is.
    if (handle && !Peek(handle))
        return previous;
    m_focus = handle;
    if (handle)
        Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return previous;
}

HWND SetFocus(HWND handle)
{
    return Core().MoveFocus(handle);
}

HWND GetFocus()
{
    // The stored handle can outlive its window, so it is returned only while it still resolves.
    return Core().Peek(Core().FocusHandle()) ? Core().FocusHandle() : nullptr;
}

HWND GetActiveWindow()
{
    return Core().Peek(Core().ActiveHandle()) ? Core().ActiveHandle() : nullptr;
}

HWND SetActiveWindow(HWND handle)
{
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window || window->IsChild())
        return nullptr;
    const HWND previous = core.ActiveHandle();
    core.Activate(handle, WA_ACTIVE);
    return previous;
}

BOOL SetForegroundWindow(HWND handle)
{
    // Handles that belong to a remote set are answered there and never reach this window tree.
    if (RemoteWindows* remote = RemoteFor(handle))
        return remote->SetForeground(handle) ? TRUE : FALSE;
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window)
        return FALSE;
    // A child stands for its top-level: that is what gets the host's focus and the activation. A
    // hidden top-level is activated without asking the backend for focus.
    Window* top = core.TopLevelOf(window);
    if (core.Backend() && top->IsVisibleFlag())
        core.Backend()->FocusHost(top->host);
    core.Activate(top->handle, WA_ACTIVE);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return Core().IsAppActive() ? GetActiveWindow() : nullptr;
}

HWND WindowCore::TakeCapture(HWND handle)
{
    Window* window = Find(handle);
    if (!window)
        return nullptr;
    const HWND previous = m_capture;
    if (previous == handle)
        return previous;
    // Changed before WM_CAPTURECHANGED goes out, so the window losing the capture already finds
    // the new owner in GetCapture.
    m_capture = handle;
    if (m_backend)
        m_backend->GrabPointer(TopLevelOf(window)->host);
    if (Peek(previous))
        Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    // Looked up once more, because the handler may have destroyed the previous window.
    return Peek(previous) ? previous : nullptr;
}

void WindowCore::EndCapture()
{
    const HWND previous = m_capture;
    if (!previous)
        return;
    // Cleared before the message, so a handler that calls ReleaseCapture in reply returns at the
    // check above and does not send it again.
    m_capture = nullptr;
    if (m_backend)
        m_backend->UngrabPointer();
    if (Peek(previous))
        Send(previous, WM_CAPTURECHANGED, 0, 0);
}

HWND SetCapture(HWND handle)
{
    return Core().TakeCapture(handle);
}

BOOL ReleaseCapture()
{
    Core().EndCapture();
    return TRUE;
}

HWND GetCapture()
{
    return Core().Peek(Core().CaptureHandle()) ? Core().CaptureHandle() : nullptr;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    WindowCore& core = Core();
    // Hover tracking is refused as an invalid parameter, even when it is combined with TME_LEAVE.
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || (track->dwFlags & TME_HOVER) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!core.Find(track->hwndTrack))
        return FALSE;
    // TME_CANCEL, or a request without TME_LEAVE, ends the tracking of this window.
    core.TrackMouseLeave(track->hwndTrack,
        (track->dwFlags & TME_CANCEL) == 0 && (track->dwFlags & TME_LEAVE) != 0);
    return TRUE;
}

void WindowCore::TrackMouseLeave(HWND window, bool track)
{
    // Erasing first keeps at most one entry per window, so repeated requests do not produce
    // several leave messages.
    std::erase(m_leaveTracking, window);
    if (!track)
        return;
    m_leaveTracking.push_back(window);
    // If the pointer is already outside, the leave message is posted at once and the entry is gone
    // again.
    RecomputeMouseLeave();
}

// ---- Key state --------------------------------------------------------------------------------

void WindowCore::SetKeyDown(UINT vk, bool down)
{
    BYTE& state = m_keyState[vk & 0xFF];
    if (down) {
        // The toggle bit flips only when the key goes from up to down. Auto-repeat sends more
        // presses without a release, and Caps Lock held down must change state just once.
        if ((state & kDown) == 0)
            state ^= kToggled;
        state |= kDown;
    } else {
        state &= BYTE(~kDown);
    }
}

void WindowCore::CopyKeyState(BYTE* state) const
{
    // Copies the whole table, so the caller's buffer needs room for every key.
    std::copy(m_keyState.begin(), m_keyState.end(), state);
}

void WindowCore::ReplaceKeyState(const BYTE* state)
{
    std::copy(state, state + m_keyState.size(), m_keyState.begin());
}

void WindowCore::ResyncKeyState(const std::array<bool, 256>& down, bool capsLock, bool numLock)
{
    // The mouse buttons (below VK_BACK) follow the pointer's own events.
    for (UINT vk = VK_BACK; vk < m_keyState.size(); ++vk) {
        // Only lets go of keys whose release was missed; a key held but not recorded stays up
        // until its own event. The sided codes are looked up under their generic key, so VK_LSHIFT
        // and VK_RSHIFT both follow down[VK_SHIFT].
        if ((m_keyState[vk] & kDown) != 0 && !down[GenericVirtualKey(vk)])
            m_keyState[vk] &= BYTE(~kDown);
    }
    const auto setToggle = [&](UINT vk, bool on) {
        m_keyState[vk] = BYTE(on ? (m_keyState[vk] | kToggled) : (m_keyState[vk] & ~kToggled));
    };
    setToggle(VK_CAPITAL, capsLock);
    setToggle(VK_NUMLOCK, numLock);
}

SHORT GetKeyState(int vk)
{
    const BYTE state = Core().KeyState(UINT(vk));
    // The high byte makes the result negative while the key is down, so both a test for < 0 and
    // one for 0x8000 work. Down and toggled gives 0xFF81, up and toggled gives 1.
    return SHORT(((state & kDown) != 0 ? 0xFF80 : 0) | (state & kToggled));
}

SHORT GetAsyncKeyState(int vk)
{
    const BYTE state = Core().KeyState(UINT(vk));
    // Reports only whether the key is down now; the low bit is never set. It reads the same table
    // as GetKeyState and so knows no input that is still unconverted.
    return SHORT((state & kDown) != 0 ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    Core().CopyKeyState(state);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state)
{
    if (!state)
        return FALSE;
    Core().ReplaceKeyState(state);
    return TRUE;
}

void keybd_event(BYTE vk, BYTE scanCode, DWORD flags, ULONG_PTR)
{
    WindowCore& core = Core();
    RawInput event;
    event.kind = RawInputKind::Key;
    event.vk = vk;
    event.scanCode = scanCode;
    event.extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
    event.down = (flags & KEYEVENTF_KEYUP) == 0;
    // Converted at once: the key table changes now, as the caller expects, and the message waits
    // in the queue for the focus window.
    event.characters
        = UsCharactersOf(vk, IsDown(VK_SHIFT), (core.KeyState(VK_CAPITAL) & kToggled) != 0);
    // Goes around the raw queue, so this key is handled ahead of events still waiting there.
    RouteKey(event);
}

UINT MapVirtualKeyExW(UINT code, UINT mapType, HKL)
{
    WindowBackend* backend = Core().Backend();
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        return backend ? backend->ScanCodeOfKey(code) : UsScanCodeOfKey(code);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
        // The scan code gives a key with its side; only the EX form keeps it, while the plain form
        // turns VK_RSHIFT into VK_SHIFT.
        const UINT vk = backend ? backend->KeyOfScanCode(code) : UsKeyOfScanCode(code);
        if (mapType == MAPVK_VSC_TO_VK_EX)
            return vk;
        return GenericVirtualKey(vk);
    }
    case MAPVK_VK_TO_CHAR:
        // Answered from the built-in US layout even when a backend is present.
        return UsUnshiftedCharacter(code);
    default:
        return 0;
    }
}

UINT MapVirtualKeyW(UINT code, UINT mapType)
{
    return MapVirtualKeyExW(code, mapType, nullptr);
}

HKL GetKeyboardLayout(DWORD)
{
    // A layout the program activated for itself wins over the desktop's.
    if (const HKL active = KeyboardActiveLayout())
        return active;
    WindowBackend* backend = Core().Backend();
    return reinterpret_cast<HKL>(ULONG_PTR(backend ? backend->KeyboardLayout() : kUsLayout));
}

// ---- Cursor -----------------------------------------------------------------------------------

HCURSOR WindowCore::ChangeCursor(HCURSOR cursor)
{
    const HCURSOR previous = m_cursor;
    // The requested cursor is recorded even while a wait cursor covers it on screen, so GetCursor
    // and the returned previous value speak of the program's cursor, not of the hourglass.
    m_cursor = cursor;
    if (m_backend)
        m_backend->SetCursor(m_waitCursorCount > 0 ? LoadCursorW(nullptr, IDC_WAIT) : cursor);
    return previous;
}

void WindowCore::EndWaitCursor()
{
    // Stops at 0, so one call too many does not unbalance later waits. The backend is not told
    // here.
    if (m_waitCursorCount > 0)
        --m_waitCursorCount;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return Core().ChangeCursor(cursor);
}

HCURSOR GetCursor()
{
    return Core().CurrentCursor();
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    WindowCore& core = Core();
    // The backend's display is the window thread's; other threads get what the input told.
    if (core.Backend() && core.IsUiThread()) {
        // The backend may not know the position; then the one recorded from the input is used.
        if (const std::optional<POINT> pointer = core.Backend()->PointerPosition()) {
            *point = *pointer;
            return TRUE;
        }
    }
    *point = core.PointerPos();
    return TRUE;
}

void WindowCore::WarpPointer(POINT screen)
{
    // Recorded at once, without waiting for a move event, so GetCursorPos and the leave check
    // below already use the new place.
    m_cursorPos = screen;
    if (m_backend)
        m_backend->SetCursorPos(m_cursorPos);
    RecomputeMouseLeave();
}

BOOL SetCursorPos(int x, int y)
{
    Core().WarpPointer(POINT {x, y});
    return TRUE;
}

// Folds the left and right codes of Shift, Ctrl and Alt into the generic key. ApplyKey relies on
// other codes coming back unchanged to tell whether a key has sides.
UINT GenericVirtualKey(UINT vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}
