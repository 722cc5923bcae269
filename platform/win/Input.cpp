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
    return (Core().keyState[vk & 0xFF] & kDown) != 0;
}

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
    if (!characters.empty())
        input.message.lPrivate = queue.RememberCharacters(characters);
    input.characters = std::move(characters);
    queue.Converted().push_back(std::move(input));
}

// ---- Mouse ----

constexpr UINT kButtonDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kButtonKey[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

bool IsDoubleClick(int button, HWND target, POINT point, DWORD time)
{
    const LastPress& last = Core().lastPress;
    return last.button == button && last.window == target && !last.wasDouble
        && time - last.time <= GetDoubleClickTime()
        && std::abs(point.x - last.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2
        && std::abs(point.y - last.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void RouteMouse(UINT message, POINT screen, int button, bool isPress)
{
    WindowCore& core = Core();
    Window* target = core.Peek(core.capture);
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
            if (top->handle != core.active && (top->exStyle & WS_EX_NOACTIVATE) == 0) {
                const HWND topHandle = top->handle;
                const LRESULT answer = core.Send(handle, WM_MOUSEACTIVATE,
                    reinterpret_cast<WPARAM>(topHandle), MAKELPARAM(HTCLIENT, message));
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
        if (wantsDouble && IsDoubleClick(button, handle, screen, now)) {
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            core.lastPress.wasDouble = true;
        } else {
            core.lastPress = LastPress {button, now, screen, handle, false};
        }
    }
    const POINT origin = core.ScreenOrigin(target);
    PushInput(handle, message, MouseKeys(),
        MAKELPARAM(unsigned(screen.x - origin.x) & 0xFFFF, unsigned(screen.y - origin.y) & 0xFFFF),
        screen);
    core.RecomputeMouseLeave();
}

// ---- Keys ----

UINT SideOf(UINT vk, UINT scanCode, bool extended)
{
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
    BYTE& state = Core().keyState[vk & 0xFF];
    if (down) {
        if ((state & kDown) == 0)
            state ^= kToggled;
        state |= kDown;
    } else {
        state &= BYTE(~kDown);
    }
}

// Updates the key table for one key event and answers whether the key was down before.
bool ApplyKey(UINT vk, UINT scanCode, bool extended, bool down)
{
    const UINT generic = GenericVirtualKey(vk);
    const UINT side = generic == vk ? SideOf(vk, scanCode, extended) : vk;
    const bool wasDown = IsDown(side) || (side == generic && IsDown(generic));
    SetKey(side, down);
    if (side != generic) {
        const UINT left = generic == VK_SHIFT ? VK_LSHIFT
            : generic == VK_CONTROL           ? VK_LCONTROL
                                              : VK_LMENU;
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

void RouteKey(const RawInput& event)
{
    WindowCore& core = Core();
    const bool committed = event.inputMethod && event.vk == 0;
    const UINT scanCode = event.scanCode != 0 || committed ? event.scanCode
        : core.Backend()                                   ? core.Backend()->ScanCodeOfKey(event.vk)
                                                           : UsScanCodeOfKey(event.vk);
    const bool altBefore = IsDown(VK_MENU);
    const bool wasDown = !committed && ApplyKey(event.vk, scanCode, event.extended, event.down);
    // A key the input method took reaches the window as VK_PROCESSKEY (its release as itself),
    // so a key that confirms a composition is not taken for a command.
    const UINT vk = event.inputMethod && event.down ? VK_PROCESSKEY : GenericVirtualKey(event.vk);
    const bool alt = event.down ? IsDown(VK_MENU) : altBefore;
    const bool ctrl = IsDown(VK_CONTROL);
    const bool system = !event.inputMethod && ((alt && !ctrl) || vk == VK_F10);
    const UINT message
        = event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    const LPARAM lParam = LPARAM(
        DWORD(1 | ((scanCode & 0xFF) << 16) | (event.extended ? 1u << 24 : 0) | (alt ? 1u << 29 : 0)
            | (event.down ? (wasDown ? 1u << 30 : 0) : 1u << 30) | (event.down ? 0 : 1u << 31)));
    // While a menu tracks, the keys are the menu's whatever window has the focus.
    Window* target = core.Peek(core.TrackingMenu());
    if (!target)
        target = core.Peek(core.focus);
    if (!target)
        target = core.Peek(core.active);
    if (!target || target->IsDisabledFlag())
        return;
    std::u16string characters;
    if (event.down)
        characters = event.inputMethod ? event.characters : CharactersFor(vk, event.characters);
    PushInput(target->handle, message, vk, lParam, core.cursorPos, std::move(characters));
}

void RouteWheel(const RawInput& event)
{
    WindowCore& core = Core();
    Window* target = core.Peek(core.focus);
    if (!target)
        target = core.Peek(core.active);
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

void DeactivateApp()
{
    WindowCore& core = Core();
    if (core.active)
        core.Activate(nullptr, WA_INACTIVE);
    if (core.focus)
        SetFocus(nullptr);
    if (!core.appActive)
        return;
    core.appActive = false;
    std::vector<HWND> tops;
    for (const Window* top : core.TopLevels())
        tops.push_back(top->handle);
    for (const HWND top : tops)
        core.Send(top, WM_ACTIVATEAPP, FALSE, LPARAM(GetCurrentThreadId()));
}

} // namespace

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
            event = std::move(raw.front());
            raw.pop_front();
        }
        cursorPos = event.point;
        if (m_pointerObserver) {
            const Window* under = HitTest(event.point);
            m_pointerObserver(WM_MOUSEMOVE, event.point, under ? under->handle : nullptr);
        }
        RouteMouse(WM_MOUSEMOVE, event.point, -1, false);
        break;
    case RawInputKind::Button: {
        if (event.button < 0 || event.button > 2)
            break;
        cursorPos = event.point;
        SetKey(kButtonKey[event.button], event.down);
        const UINT message = kButtonDown[event.button] + (event.down ? 0 : 1);
        if (m_pointerObserver) {
            const Window* target = Peek(capture);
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
                top = Peek(active);
            if (top)
                Activate(top->handle, WA_ACTIVE);
        } else {
            DeactivateApp();
        }
        break;
    case RawInputKind::HostMoved:
        if (Window* top = TopLevelOfHost(event.host)) {
            SetPosition(top->handle, nullptr, event.rect.left, event.rect.top,
                event.rect.right - event.rect.left, event.rect.bottom - event.rect.top,
                SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case RawInputKind::CloseRequest:
        if (Window* top = TopLevelOfHost(event.host))
            PushInput(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0, cursorPos);
        break;
    case RawInputKind::ClipboardChanged:
    case RawInputKind::DragOver:
    case RawInputKind::DragLeave:
    case RawInputKind::Drop:
    case RawInputKind::TrayEvent:
        if (m_shellInput)
            m_shellInput(event);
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

void WindowCore::Activate(HWND topLevel, WPARAM how)
{
    if (topLevel == active)
        return;
    if (topLevel) {
        Window* window = Find(topLevel);
        if (!window || window->IsChild())
            return;
    }
    const HWND previous = active;
    if (Window* old = Peek(previous)) {
        Send(previous, WM_ACTIVATE, MAKEWPARAM(unsigned(WA_INACTIVE), old->minimized ? 1 : 0),
            reinterpret_cast<LPARAM>(topLevel));
    }
    if (topLevel && !Peek(topLevel))
        return;
    active = topLevel;
    if (!topLevel) {
        if (Window* focused = Peek(focus); focused && TopLevelOf(focused)->handle == previous)
            SetFocus(nullptr);
        return;
    }
    if (!appActive) {
        appActive = true;
        std::vector<HWND> tops;
        for (const Window* top : m_topLevels)
            tops.push_back(top->handle);
        for (const HWND top : tops)
            Send(top, WM_ACTIVATEAPP, TRUE, LPARAM(GetCurrentThreadId()));
    }
    Window* window = Peek(topLevel);
    if (!window || active != topLevel)
        return;
    // Activation raises the window within its band.
    std::erase(m_topLevels, window);
    m_topLevels.insert(m_topLevels.begin(), window);
    NormaliseTopLevelOrder();
    Send(topLevel, WM_ACTIVATE, MAKEWPARAM(unsigned(how), window->minimized ? 1 : 0),
        reinterpret_cast<LPARAM>(previous));
    // Keys must not keep going to a window of the top-level that lost the activation.
    if (Window* focused = Peek(focus);
        focused && active == topLevel && TopLevelOf(focused)->handle != topLevel)
        SetFocus(nullptr);
}

void WindowCore::PassFocusAndActivation(Window* window)
{
    const HWND handle = window->handle;
    if (Window* focused = Peek(focus);
        focused && (focused == window || IsDescendant(window, focused))) {
        Window* target = window->IsChild() ? window->parent : nullptr;
        while (target && !(IsVisible(target) && !target->IsDisabledFlag()))
            target = target->IsChild() ? target->parent : nullptr;
        if (!target && window->IsChild())
            target = TopLevelOf(window);
        SetFocus(target ? target->handle : nullptr);
    }
    window = Peek(handle);
    if (!window || active != handle)
        return;
    Window* next = nullptr;
    const auto canActivate = [&](const Window* candidate) {
        return candidate && candidate != window && candidate->owner != window
            && candidate->IsVisibleFlag() && !candidate->IsDisabledFlag() && !candidate->minimized
            && (candidate->exStyle & WS_EX_NOACTIVATE) == 0 && !candidate->destroying;
    };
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
    if (leaveTracking.empty())
        return;
    const Window* under = HitTest(cursorPos);
    const std::vector<HWND> tracking = leaveTracking;
    for (const HWND handle : tracking) {
        Window* window = Peek(handle);
        if (window && window == under)
            continue;
        std::erase(leaveTracking, handle);
        if (window)
            m_queue.Post(MSG {handle, WM_MOUSELEAVE, 0, 0, GetTickCount(), cursorPos, 0});
    }
}

HWND SetFocus(HWND handle)
{
    WindowCore& core = Core();
    const HWND previous = core.focus;
    if (handle) {
        Window* window = core.Find(handle);
        if (!window)
            return nullptr;
        if (window->IsDisabledFlag())
            return nullptr;
        Window* top = core.TopLevelOf(window);
        if (top->handle != core.active) {
            core.Activate(top->handle, WA_ACTIVE);
            if (!core.Peek(handle) || core.active != top->handle)
                return nullptr;
        }
    }
    const HWND old = core.focus;
    if (old == handle)
        return previous;
    if (core.Peek(old))
        core.Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (handle && !core.Peek(handle))
        return previous;
    core.focus = handle;
    if (handle)
        core.Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return previous;
}

HWND GetFocus()
{
    return Core().Peek(Core().focus) ? Core().focus : nullptr;
}

HWND GetActiveWindow()
{
    return Core().Peek(Core().active) ? Core().active : nullptr;
}

HWND SetActiveWindow(HWND handle)
{
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window || window->IsChild())
        return nullptr;
    const HWND previous = core.active;
    core.Activate(handle, WA_ACTIVE);
    return previous;
}

BOOL SetForegroundWindow(HWND handle)
{
    if (RemoteWindows* remote = RemoteFor(handle))
        return remote->SetForeground(handle) ? TRUE : FALSE;
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window)
        return FALSE;
    Window* top = core.TopLevelOf(window);
    if (core.Backend() && top->IsVisibleFlag())
        core.Backend()->FocusHost(top->host);
    core.Activate(top->handle, WA_ACTIVE);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return Core().appActive ? GetActiveWindow() : nullptr;
}

HWND SetCapture(HWND handle)
{
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window)
        return nullptr;
    const HWND previous = core.capture;
    if (previous == handle)
        return previous;
    core.capture = handle;
    if (core.Backend())
        core.Backend()->GrabPointer(core.TopLevelOf(window)->host);
    if (core.Peek(previous))
        core.Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    return core.Peek(previous) ? previous : nullptr;
}

BOOL ReleaseCapture()
{
    WindowCore& core = Core();
    const HWND previous = core.capture;
    if (!previous)
        return TRUE;
    core.capture = nullptr;
    if (core.Backend())
        core.Backend()->UngrabPointer();
    if (core.Peek(previous))
        core.Send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return Core().Peek(Core().capture) ? Core().capture : nullptr;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    WindowCore& core = Core();
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || (track->dwFlags & TME_HOVER) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!core.Find(track->hwndTrack))
        return FALSE;
    std::erase(core.leaveTracking, track->hwndTrack);
    if ((track->dwFlags & TME_CANCEL) != 0)
        return TRUE;
    if ((track->dwFlags & TME_LEAVE) != 0) {
        core.leaveTracking.push_back(track->hwndTrack);
        core.RecomputeMouseLeave();
    }
    return TRUE;
}

// ---- Key state --------------------------------------------------------------------------------

SHORT GetKeyState(int vk)
{
    const BYTE state = Core().keyState[std::size_t(vk) & 0xFF];
    return SHORT(((state & kDown) != 0 ? 0xFF80 : 0) | (state & kToggled));
}

SHORT GetAsyncKeyState(int vk)
{
    const BYTE state = Core().keyState[std::size_t(vk) & 0xFF];
    return SHORT((state & kDown) != 0 ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    std::copy(Core().keyState.begin(), Core().keyState.end(), state);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state)
{
    if (!state)
        return FALSE;
    std::copy(state, state + 256, Core().keyState.begin());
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
        = UsCharactersOf(vk, IsDown(VK_SHIFT), (core.keyState[VK_CAPITAL] & kToggled) != 0);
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
        const UINT vk = backend ? backend->KeyOfScanCode(code) : UsKeyOfScanCode(code);
        if (mapType == MAPVK_VSC_TO_VK_EX)
            return vk;
        return GenericVirtualKey(vk);
    }
    case MAPVK_VK_TO_CHAR:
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

HCURSOR SetCursor(HCURSOR cursor)
{
    WindowCore& core = Core();
    const HCURSOR previous = core.cursor;
    core.cursor = cursor;
    if (core.Backend())
        core.Backend()->SetCursor(
            core.waitCursorCount > 0 ? LoadCursorW(nullptr, IDC_WAIT) : cursor);
    return previous;
}

HCURSOR GetCursor()
{
    return Core().cursor;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    WindowCore& core = Core();
    // The backend's display is the window thread's; other threads get what the input told.
    if (core.Backend() && core.IsUiThread()) {
        if (const std::optional<POINT> pointer = core.Backend()->PointerPosition()) {
            *point = *pointer;
            return TRUE;
        }
    }
    *point = core.cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    WindowCore& core = Core();
    core.cursorPos = POINT {x, y};
    if (core.Backend())
        core.Backend()->SetCursorPos(core.cursorPos);
    core.RecomputeMouseLeave();
    return TRUE;
}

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
