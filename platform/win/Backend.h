#pragma once
// The only thing a display backend implements. The window core keeps the whole window tree,
// z-order, focus, activation, capture, timers and painting; a backend hosts the top-level
// windows, shows their surfaces' pixels, reports raw input and waits. Headless (tests) and X11
// implement it; neither changes how the core behaves.

#include "platform/gdi/PixelRegion.h"
#include "platform/gdi/Surface.h"
#include "platform/win/WinUserTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A host window of the backend (one per top-level window of the core).
using HostId = std::uint64_t;

enum class HostKind {
    Managed, // a window the window manager places and focuses (frames, dialogs)
    Popup, // a tool popup the window manager leaves alone (menus, tooltips, drop-down lists)
    Tool, // a managed tool window
};

struct HostDescription {
    HostKind kind = HostKind::Managed;
    bool decorated = true; // the window manager draws a title bar and frame (WS_CAPTION)
    bool topmost = false;
    HostId owner = 0;
    RECT rect {}; // screen coordinates; the client area (there is no non-client area)
    std::u16string title;
};

// One format of clipboard or drop data, as bytes.
struct FormatData {
    UINT format = 0;
    std::vector<std::uint8_t> bytes;
};

// The steps of a drag of this program over other programs' windows.
enum class OutgoingDragStep { Move, Leave, Drop, Cancel };

// A tray icon as the backend shows it.
struct TrayIconDescription {
    HWND window = nullptr;
    UINT id = 0;
    HICON icon = nullptr;
    std::u16string tip;
    UINT callbackMessage = 0;
};

enum class RawInputKind {
    PointerMove,
    Button, // button: 0 left, 1 right, 2 middle
    Wheel,
    Key,
    AppFocus, // the application gained (active) or lost the input focus; host: which one got it
    HostMoved, // the window manager moved or resized a host (rect in screen coordinates)
    CloseRequest,
    Expose,
    ClipboardChanged, // another program set the clipboard: data, owner
    DragOver, // a drag from another program moved over the screen: point, data, keyState
    DragLeave,
    Drop, // point, data, keyState
    TrayEvent, // a pointer event on a tray icon: trayId, trayMessage
};

// One event of the raw input queue, as taken from the display or injected by a test.
struct RawInput {
    RawInputKind kind = RawInputKind::PointerMove;
    POINT point {}; // screen coordinates (pointer events)
    int button = 0;
    bool down = false; // Button, Key
    int wheelDelta = 0;
    UINT vk = 0;
    UINT scanCode = 0;
    bool extended = false;
    std::u16string characters; // what the key produces in the current layout
    // Key: the input method took the key (its message carries VK_PROCESSKEY and no characters;
    // the key, if any, still changes the key state) or committed `characters` (vk 0).
    bool inputMethod = false;
    bool active = false; // AppFocus
    HostId host = 0; // AppFocus, HostMoved, CloseRequest, Expose
    RECT rect {}; // HostMoved, Expose (host client coordinates)
    std::vector<FormatData> data; // ClipboardChanged, DragOver, Drop
    DWORD keyState = 0; // MK_* of a drag
    std::uint32_t owner = 0; // ClipboardChanged: which other program owns the data
    UINT trayId = 0;
    UINT trayMessage = 0;
};

// Windows of other programs, reached through the backend (X11: by their X window). Their
// handles carry the core's foreign-handle mark, so they never reach a window of this program.
class RemoteWindows {
public:
    virtual ~RemoteWindows() = default;
    virtual bool Exists(HWND window) = 0;
    virtual std::u16string Text(HWND window) = 0;
    virtual std::u16string ClassName(HWND window) = 0;
    virtual bool IsVisible(HWND window) = 0;
    virtual bool Show(HWND window, int command) = 0;
    virtual bool SetForeground(HWND window) = 0;
    virtual bool SetPosition(
        HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
        = 0;
    // A WM_COPYDATA send carries the bytes its COPYDATASTRUCT points at.
    virtual LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The top-level windows of other programs, for EnumWindows and FindWindowW.
    virtual std::vector<HWND> TopLevels() = 0;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // The screen: a backend sets the virtual screen (SetScreenConfig) and its monitors
    // (SetMonitorLayout) when it learns them; the core reads them from there.

    // ---- Host windows ----
    virtual HostId CreateHost(const HostDescription& description) = 0;
    virtual void DestroyHost(HostId host) = 0;
    virtual void MoveHost(HostId host, const RECT& rect) = 0;
    virtual void ShowHost(HostId host, bool visible) = 0;
    virtual void IconifyHost(HostId host) = 0;
    // The hosts from top to bottom, as the core stacks them.
    virtual void RestackHosts(const std::vector<HostId>& topToBottom) = 0;
    virtual void SetHostTopmost(HostId host, bool topmost) = 0;
    virtual void SetHostTitle(HostId host, const std::u16string& title) = 0;
    virtual void SetHostIcon(HostId host, HICON icon) = 0;
    // The sizes the window manager may give the host (WM_GETMINMAXINFO); none = unbounded.
    virtual void SetHostSizeLimits(HostId, SIZE /*minimum*/, std::optional<SIZE> /*maximum*/) { }
    // The host's shape in client coordinates; none = rectangular.
    virtual void SetHostShape(HostId host, const std::optional<PixelRegion>& shape) = 0;
    // The pixels of `area` (surface coordinates) changed since the last present.
    virtual void Present(HostId host, const Surface& surface, const RECT& area) = 0;
    // Raises the host and gives it the input focus; a window manager may refuse.
    virtual void FocusHost(HostId host) = 0;
    // Where the input method composes: the bottom-left corner of the system caret in host client
    // coordinates (none: no caret). A backend without an input method ignores it.
    virtual void SetInputSpot(HostId /*host*/, std::optional<POINT> /*spot*/) { }

    // ---- Pointer and keyboard ----
    virtual void SetCursor(HCURSOR cursor) = 0;
    virtual void SetCursorPos(POINT point) = 0;
    virtual void GrabPointer(HostId host) = 0;
    virtual void UngrabPointer() = 0;
    virtual void GrabKeyboard(HostId host) = 0;
    virtual void UngrabKeyboard() = 0;
    // The current layout's scan code of a virtual key (0 when it has none) and its identifier.
    virtual UINT ScanCodeOfKey(UINT vk) = 0;
    virtual UINT KeyOfScanCode(UINT scanCode) = 0;
    virtual DWORD KeyboardLayout() = 0;

    // ---- Shell services ----
    // This program now owns the clipboard with these formats.
    virtual void PublishClipboard(const std::vector<FormatData>& data) = 0;
    // False where no tray host exists.
    virtual bool AddTrayIcon(const TrayIconDescription& icon) = 0;
    virtual void ModifyTrayIcon(const TrayIconDescription& icon) = 0;
    virtual void RemoveTrayIcon(HWND window, UINT id) = 0;
    // What the drop target under another program's drag answered: its effect (DROPEFFECT_*) for
    // the last DragOver, and whether it took the Drop.
    virtual void DragAnswered(DWORD /*effect*/) { }
    virtual void DropAnswered(bool /*accepted*/) { }
    // A drag of this program outside its own windows (screen point, MK_* key state, the data,
    // the DROPEFFECT_* the source allows). Move answers the effect the other program's target
    // would take so far; Leave and Cancel end the visit (answer 0); Drop answers the effect
    // taken, 0 when the target refused or did not answer in time. Without other programs every
    // step answers 0.
    virtual DWORD OutgoingDrag(OutgoingDragStep /*step*/, POINT /*point*/, DWORD /*keyState*/,
        const std::vector<FormatData>& /*data*/, DWORD /*allowed*/)
    {
        return 0;
    }
    // Report pointer moves anywhere on the screen as PointerMove input (for the mouse hook).
    virtual void WatchPointer(bool on) = 0;
    // The PRIMARY selection (the text last selected anywhere): take it with this text, read it
    // (ours or another program's; none when nobody owns it or the owner does not answer in
    // time), be told when another program takes it (null: nobody is told). Without a display
    // nothing is owned or read.
    virtual bool SetPrimaryText(const std::u16string& /*text*/) { return false; }
    virtual std::optional<std::u16string> ReadPrimaryText() { return std::nullopt; }
    virtual void SetPrimaryChangedHandler(std::function<void()> /*handler*/) { }

    // Windows of other programs; null where the backend cannot reach them.
    virtual RemoteWindows* Remote() { return nullptr; }
    // The interface that answers for this foreign handle, where a backend reaches other programs'
    // windows in more than one way (X11: our programs through the channel, any client's top-level
    // by its X window).
    virtual RemoteWindows* RemoteOwning(HWND /*window*/) { return Remote(); }
    // Another program's top-level under a screen point, above ours (X11: another client's window
    // found in the server's stacking); null where none is or the backend cannot tell, and the
    // core's own windows answer.
    virtual HWND ForeignWindowAt(POINT /*screen*/) { return nullptr; }
    // Where the pointer is on the screen, wherever it is (X11: asked of the server); none where
    // the backend knows only what its input told the core.
    virtual std::optional<POINT> PointerPosition() { return std::nullopt; }

    // ---- Waiting ----
    // Called when nothing is runnable. Delivers raw input into the core (WindowCoreQueueInput),
    // returns at the deadline (a tick count; none = no timer pending) or when another thread
    // posted. False when waiting would block forever (the headless backend with nothing left to
    // do): the caller's loop then fails instead of hanging.
    virtual bool Wait(std::optional<std::uint64_t> deadline) = 0;
    // Another thread posted a message: make a Wait in progress return.
    virtual void Wake() = 0;
};
