#pragma once
// The state of the window system, held once for the process: the window table with its
// generation-checked handles, the top-level z-order, focus, activation and capture, the queue,
// the timers, the key state and the backend. The Win32 calls in platform/win are thin layers over
// it. Windows are reached by handle: code that sends a message never keeps a Window pointer
// across the send, because the handler may destroy the window.

#include "platform/win/Backend.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/TimerTable.h"
#include "platform/win/Window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// One message as delivered, for order tests.
struct LoggedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int level = 0; // send nesting depth at delivery
    bool sent = false; // sent (true) or taken from the queue and dispatched (false)
};

// The last button press, for double-click synthesis.
struct LastPress {
    int button = -1;
    DWORD time = 0;
    POINT point {};
    HWND window = nullptr;
    bool wasDouble = false;
};

// A message box as shown (or answered by a test's handler).
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    int answer = 0;
};

struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::u16string text;
};

// A popup menu as tracked: its items, flags, point and where its window lay.
struct TrackedMenuRecord {
    std::vector<MenuItem> items;
    UINT flags = 0;
    POINT point {};
    RECT rect {};
};

// The system caret: its window and its rectangle in that window's client coordinates.
struct CaretRecord {
    HWND window = nullptr;
    RECT rect {};
};

class WindowCore {
public:
    static WindowCore& Get();

    // Destroys every window (with its messages), empties queue, timers and state, and
    // unregisters the classes.
    void Reset();

    // ---- Backend ----
    WindowBackend* Backend() const { return m_backend; }
    void SetBackend(WindowBackend* backend) { m_backend = backend; }

    // ---- Handles ----
    // The live window of a handle; null with ERROR_INVALID_WINDOW_HANDLE when stale or unknown.
    Window* Find(HWND handle);
    // The same without touching the last error.
    Window* Peek(HWND handle) const;
    Window* Insert(std::unique_ptr<Window> window);
    // Frees the slot; the handle is stale from now on.
    void Release(Window* window);
    std::vector<HWND> AllWindows() const;

    // ---- Tree ----
    // The top-levels in z-order, topmost first.
    const std::vector<Window*>& TopLevels() const { return m_topLevels; }
    // The child list of the window's parent, or the top-levels.
    const std::vector<Window*>& SiblingsOf(const Window* window) const;
    // Links a window into its parent's child list (or the top-levels) at the given position.
    void Link(Window* window, std::size_t position);
    void Unlink(Window* window);
    // Puts the top-levels into band order (topmost first, owned above their owner) and tells the
    // backend.
    void NormaliseTopLevelOrder();
    Window* TopLevelOf(Window* window) const;
    bool IsDescendant(const Window* ancestor, const Window* window) const;
    bool IsVisible(const Window* window) const;
    // Client origin in the top-level's surface, and on the screen.
    POINT SurfaceOrigin(const Window* window) const;
    POINT ScreenOrigin(const Window* window) const;
    // The deepest visible, enabled window at a screen point (regions honoured); null outside our
    // windows. `disabledTopLevel` tells when the point lies on a disabled top-level.
    Window* HitTest(POINT screen, bool* disabledTopLevel = nullptr);

    // ---- Messages ----
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
    int SendDepth() const { return m_sendDepth; }
    MessageQueue& Queue() { return m_queue; }
    TimerTable& Timers() { return m_timers; }
    void Log(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool sent);
    // Every message delivered from now on is logged (for order tests); Reset stops it.
    void StartMessageLog();
    const std::vector<LoggedMessage>& LogEntries() const { return m_log; }

    // ---- Painting ----
    // Adds `area` (client coordinates; none = all) to the update region of the window and of its
    // children as WS_CLIPCHILDREN and the flags say.
    void Invalidate(Window* window, const PixelRegion* area, bool erase, UINT flags);
    void Validate(Window* window, const PixelRegion* area, bool children);
    // The surface pixels the window may draw on (surface coordinates).
    PixelRegion VisibleRegion(const Window* window, bool clipChildren) const;
    // The first window needing a paint, in queue order (top-levels in z-order, parents before
    // children, children from the bottom of the list to the top); null when none.
    Window* FirstWindowToPaint(HWND filter);
    void PresentAll();
    // Surface DCs handed out, so they follow their top-level's surface when it is reallocated.
    void RegisterDc(HDC dc, HWND window);
    void UnregisterDc(HDC dc);
    HWND WindowOfDc(HDC dc) const;
    bool HasDc(HDC dc) const;
    void RetargetDcs(Window* topLevel);
    // Draws the top-levels into `target` by z-order (the screen as our windows show on it).
    void Compose(Surface& target, std::uint32_t background);
    // Copies `area` of the composed screen back into the top-level surfaces it covers.
    void Decompose(const Surface& source, const RECT& area);

    // ---- Focus, activation, capture, pointer ----
    // The focus, active and capture windows (null when none).
    HWND FocusHandle() const { return m_focus; }
    HWND ActiveHandle() const { return m_active; }
    HWND CaptureHandle() const { return m_capture; }
    // Whether one of our top-levels has the desktop's input focus.
    bool IsAppActive() const { return m_appActive; }
    // SetFocus: activates the window's top-level first, then WM_KILLFOCUS and WM_SETFOCUS;
    // answers the focus before (null when the window cannot take it).
    HWND MoveFocus(HWND window);
    // SetCapture and ReleaseCapture: the pointer grab of the backend and WM_CAPTURECHANGED.
    HWND TakeCapture(HWND window);
    void EndCapture();
    // The application lost the desktop's input focus: nothing is active or focused any more and
    // the top-levels get WM_ACTIVATEAPP.
    void DeactivateApp();
    // Where the pointer was last seen (moved by input or by WarpPointer).
    POINT PointerPos() const { return m_cursorPos; }
    // SetCursorPos: the pointer jumps there (the backend moves it too).
    void WarpPointer(POINT screen);
    // SetCursor: answers the cursor before; the backend shows the wait cursor instead while one
    // is asked for.
    HCURSOR ChangeCursor(HCURSOR cursor);
    HCURSOR CurrentCursor() const { return m_cursor; }
    // The wait cursor is shown from the first begin to the last end.
    void BeginWaitCursor() { ++m_waitCursorCount; }
    void EndWaitCursor();
    // A window asks for one WM_MOUSELEAVE (or cancels its request).
    void TrackMouseLeave(HWND window, bool track);
    bool IsTrackingMouseLeave() const { return !m_leaveTracking.empty(); }
    // A button press at the time: true when it completes a double click (the window's class
    // wants them), else it is remembered as the first click of one.
    bool RecordPress(int button, HWND window, POINT screen, DWORD time, bool wantsDouble);
    // The key table of GetKeyState (0x80 down, 0x01 toggled).
    BYTE KeyState(UINT vk) const { return m_keyState[vk & 0xFF]; }
    // A key goes down (toggling it) or up.
    void SetKeyDown(UINT vk, bool down);
    void CopyKeyState(BYTE* state) const;
    void ReplaceKeyState(const BYTE* state);
    // The desktop's keys as they are now, after events we missed: a key that is no longer down is
    // up, and Caps Lock and Num Lock take the given state (the mouse buttons keep theirs).
    void ResyncKeyState(const std::array<bool, 256>& down, bool capsLock, bool numLock);
    // Activates a top-level (or deactivates with null), sending the messages in order.
    void Activate(HWND topLevel, WPARAM how);
    // After a window was hidden or is being destroyed: focus and activation move on.
    void PassFocusAndActivation(Window* window);
    // Sends WM_MOUSELEAVE to every tracking window the pointer is no longer over.
    void RecomputeMouseLeave();
    // ---- Caret ----
    // The system caret (none while no window has one); a window's new caret replaces any other.
    const std::optional<CaretRecord>& Caret() const { return m_caret; }
    void SetCaret(const CaretRecord& caret) { m_caret = caret; }
    // Moves the caret's top-left corner to the point of its window; false when there is none.
    bool MoveCaret(POINT point);
    void RemoveCaret() { m_caret.reset(); }

    // ---- Placement ----
    // The whole SetWindowPos: WM_WINDOWPOSCHANGING, the change, WM_WINDOWPOSCHANGED.
    bool SetPosition(
        HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

    // ---- Creation and destruction ----
    void DestroyTree(HWND window);

    // ---- Queue ----
    // Converts the next raw input event into input messages (zero or more); false when the raw
    // queue is empty.
    bool ConvertRawInput();
    // Whether GetMessageW would find something now (sent, posted, quit, input, paint, due timer).
    bool HasWork();
    // Takes the next message as PeekMessageW does.
    bool TakeMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove);
    // Waits through the backend for more work, at most until `limit` (a tick count); false when
    // that would block forever.
    bool WaitForWork(std::optional<std::uint64_t> limit = std::nullopt);
    // The calling thread owns the windows from now on (the first thread to use them does until
    // then).
    void AdoptCurrentThread() { m_uiThread = std::this_thread::get_id(); }
    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    // The time and pointer position of the message taken last.
    DWORD MessageTime() const { return m_messageTime; }
    POINT MessagePos() const { return m_messagePos; }
    // Delivers the sends of other threads and processes queued for the loop, each answered with
    // its window's result (or earlier, through ReplyToIncomingSend).
    void DispatchIncomingSends();
    // Whether a message of another thread or process is being handled now.
    bool InIncomingSend() const { return m_incomingSendDepth > 0; }
    // Answers the innermost incoming send at once; false when none is being handled.
    bool ReplyToIncomingSend(LRESULT result);

    // Called once, for the next window created, before its first message (the MFC subset
    // attaches its object there, so even WM_NCCREATE reaches it); null removes it.
    void SetCreationHook(std::function<void(HWND)> hook) { m_creationHook = std::move(hook); }
    // Takes the creation hook for the window being created (empty when none is set).
    std::function<void(HWND)> TakeCreationHook() { return std::exchange(m_creationHook, nullptr); }

    // The shell services plug in here (registered once at start-up, kept by Reset): raw events
    // of the clipboard, drags and the tray, and for the mouse hook every pointer move and button
    // press or release (WM_MOUSEMOVE, WM_LBUTTONDOWN ...) with the window it goes to (null
    // outside our windows), before that window gets it. The receiver of the raw events is kept
    // apart from the core, so that registering it does not make the core at start.
    static void SetShellInput(void (*receiver)(const RawInput&));
    void SetPointerObserver(std::function<void(UINT, POINT, HWND)> observer)
    {
        m_pointerObserver = std::move(observer);
    }
    // The window-event hook's: every window that moved or changed size, once the change is done.
    void SetLocationObserver(std::function<void(HWND)> observer)
    {
        m_locationObserver = std::move(observer);
    }

    // ---- Message boxes and menus ----
    using MessageBoxHandler
        = std::function<int(HWND, const std::u16string&, const std::u16string&, UINT)>;
    using PopupMenuHandler = std::function<UINT_PTR(const std::vector<MenuItem>&, UINT, POINT)>;
    // A test's stand-in: answers at once instead of running the box or the menu.
    void SetMessageBoxHandler(MessageBoxHandler handler) { m_messageBoxHandler = std::move(handler); }
    void SetPopupMenuHandler(PopupMenuHandler handler) { m_popupMenuHandler = std::move(handler); }
    const MessageBoxHandler& MessageBoxStandIn() const { return m_messageBoxHandler; }
    const PopupMenuHandler& PopupMenuStandIn() const { return m_popupMenuHandler; }
    // False: a box without a handler is recorded and answers what Enter would choose.
    void SetRunMessageBoxes(bool run) { m_runMessageBoxes = run; }
    bool RunsMessageBoxes() const { return m_runMessageBoxes; }
    // Every box and menu shown or answered, in order.
    void RecordMessageBox(MessageBoxRecord box) { m_messageBoxes.push_back(std::move(box)); }
    void RecordTrackedMenu(TrackedMenuRecord menu) { m_trackedMenus.push_back(std::move(menu)); }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_messageBoxes; }
    const std::vector<TrackedMenuRecord>& TrackedMenus() const { return m_trackedMenus; }
    // The window of the menu that tracks now (key input goes to it); null ends the tracking.
    void SetTrackingMenu(HWND window) { m_menuWindow = window; }
    HWND TrackingMenu() const { return m_menuWindow; }

    // ---- Loops ----
    // Told when a loop would wait forever (the headless backend reports it to the test).
    void SetWouldBlockReport(std::function<void(const char*)> report)
    {
        m_wouldBlockReport = std::move(report);
    }
    // How many modal loops (dialogs) run now, innermost last: a loop that only a person can end
    // tells the backend so while it runs, and a backend without a person to ask (headless) does
    // not wait for one without bound.
    void EnterModalLoop() { ++m_modalLoops; }
    void LeaveModalLoop() { --m_modalLoops; }
    int ModalLoops() const { return m_modalLoops; }

private:
    // Hands a raw event of the clipboard, drags or the tray to the shell services' receiver.
    static void DeliverShellInput(const RawInput& event);
    struct Slot {
        std::unique_ptr<Window> window;
        std::uint32_t generation = 1;
    };

    std::vector<Window*>& SiblingList(Window* window);
    void ApplyZOrder(Window* window, HWND insertAfter);
    void SendWindowPosChanged(HWND window, WINDOWPOS position);

    WindowBackend* m_backend = nullptr;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    std::vector<Window*> m_topLevels;
    MessageQueue m_queue;
    TimerTable m_timers;
    int m_sendDepth = 0;
    bool m_logging = false;
    std::vector<LoggedMessage> m_log;
    std::vector<std::pair<HDC, HWND>> m_dcs;

    HWND m_focus = nullptr;
    HWND m_active = nullptr;
    HWND m_capture = nullptr;
    bool m_appActive = false;
    POINT m_cursorPos {0, 0};
    HCURSOR m_cursor = nullptr;
    int m_waitCursorCount = 0;
    // Windows that asked for one WM_MOUSELEAVE.
    std::vector<HWND> m_leaveTracking;
    std::array<BYTE, 256> m_keyState {};
    LastPress m_lastPress;
    std::optional<CaretRecord> m_caret;

    std::thread::id m_uiThread;
    DWORD m_messageTime = 0;
    POINT m_messagePos {0, 0};
    int m_incomingSendDepth = 0;
    std::vector<std::function<void(LRESULT)>*> m_pendingReplies;
    std::function<void(HWND)> m_creationHook;
    std::function<void(UINT, POINT, HWND)> m_pointerObserver;
    std::function<void(HWND)> m_locationObserver;
    MessageBoxHandler m_messageBoxHandler;
    PopupMenuHandler m_popupMenuHandler;
    bool m_runMessageBoxes = true;
    std::vector<MessageBoxRecord> m_messageBoxes;
    std::vector<TrackedMenuRecord> m_trackedMenus;
    HWND m_menuWindow = nullptr;
    std::function<void(const char*)> m_wouldBlockReport;
    int m_modalLoops = 0;
};

// A handle standing for a window of another program, and the test for one.
HWND ForeignWindowHandle(std::uint32_t id);
bool IsForeignHandle(HWND window);
// The id a foreign handle was made from.
std::uint32_t ForeignWindowId(HWND window);
// The remote-window interface for a foreign handle, or null (then the handle is simply invalid).
RemoteWindows* RemoteFor(HWND window);

// A top-level's surface at its size (null while its size is 0).
void AllocateSurface(Window& topLevel);
PixelRegion RegionOf(HRGN region);
HRGN MakeRegion(const PixelRegion& region);
// WM_GETMINMAXINFO's answer, starting from the defaults of the window's monitor.
MINMAXINFO QueryMinMaxInfo(HWND window);
// The largest a top-level window may be: the desktop's maximum tracking size (four times the
// virtual screen, within kWindowCoordinateLimit). Placement and creation hold every top-level
// window to it, so its surface never grows past what the screen could show.
SIZE MaxTopLevelSize();
// Tells the backend the top-level's size limits, so a window manager keeps to them.
void PublishSizeLimits(HWND window, const MINMAXINFO& info);
// The side-less key of a left or right modifier (VK_LSHIFT and VK_RSHIFT are VK_SHIFT); any
// other key is itself.
UINT GenericVirtualKey(UINT vk);
