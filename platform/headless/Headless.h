#pragma once
// The headless backend's test interface: reset, input injection, the virtual clock, read-back of
// pixels and introspection of what the window system did.

#include "platform/dlg/Dialogs.h"
#include "platform/gdi/Surface.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/win/WindowCore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace headless {

struct Config {
    std::vector<MonitorLayout> monitors {
        MonitorLayout {RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 738}, true}};
    UINT doubleClickTime = 500;
    std::int64_t clockStartUnixMilliseconds = 1'700'000'000'000;
    std::uint64_t clockStartTick = 100'000;
};

// Destroys every window (with its messages), empties queue, timers, key state and classes,
// installs the headless backend with this configuration and puts the clock on virtual time.
void Reset(const Config& config = Config {});
HeadlessBackend& Backend();

// ---- Injection into the raw input queue (screen coordinates) ----
enum Button { Left = 0, Right = 1, Middle = 2 };
void MoveMouse(POINT point);
void Press(int button, bool down, POINT point);
void Click(POINT point, int button = Left);
void DoubleClick(POINT point, int button = Left);
void Wheel(int delta, POINT point);
struct KeyOptions {
    UINT scanCode = 0; // 0: the layout's
    // None: the layout's (the cursor block is extended; the same keys on the keypad with Num Lock
    // off are not, so a test of those says false).
    std::optional<bool> extended;
    // What the key produces; none: what the US layout gives with the current Shift and Caps Lock.
    std::optional<std::u16string> characters;
    // The input method took the key (a dead key, a key of a composition): VK_PROCESSKEY, no
    // characters.
    bool inputMethod = false;
};
void Key(UINT vk, bool down, const KeyOptions& options = KeyOptions {});
// Down and up.
void Tap(UINT vk, const KeyOptions& options = KeyOptions {});
// The US layout's keys for each character (Shift where needed).
void Type(std::u16string_view text);
// The input method commits its text (VK_PROCESSKEY, then one WM_CHAR per UTF-16 unit).
void CommitInputMethod(std::u16string_view text);
// The application gained or lost the input focus (`host`: the top-level that got it).
void ActivateApp(bool active, HWND topLevel = nullptr);
void Raw(const RawInput& event);
// Another program's drag: moving over the screen, leaving, dropping (enter, over and leave follow
// from the windows under the point).
void DragOver(POINT point, const std::vector<FormatData>& data, DWORD keyState = 0);
void DragLeave();
void Drop(POINT point, const std::vector<FormatData>& data, DWORD keyState = 0);
// Another program's drop target over the screen area: our drags outside our windows reach it
// (enter, over, leave, drop), it answers `effect` and keeps what was dropped. Reset removes it.
void SetForeignDropTarget(RECT screenArea, DWORD effect);
const HeadlessForeignTarget* ForeignDropTarget();
// Another program (`owner` tells which) puts these formats on the clipboard, bytes as given.
void ForeignClipboard(const std::vector<FormatData>& data, std::uint32_t owner = 1);
// Another program takes PRIMARY with this text (a person selected it there): whoever listens
// for the selection is told.
void ForeignPrimarySelection(const std::u16string& text);
// A pointer event on the tray icon with this id.
void TrayClick(UINT id, UINT mouseMessage);
// A send from another process, queued as an incoming sent message; the answer arrives in the
// slot once the loop dispatched it. For WM_COPYDATA, lParam points at a COPYDATASTRUCT over a
// copy of `bytes` that is valid during the call, and wParam is the sender's handle.
std::shared_ptr<std::optional<LRESULT>> SendFromForeign(HWND window, UINT message, WPARAM wParam,
    const std::vector<std::uint8_t>& bytes = {}, ULONG_PTR copyDataTag = 0);

// Other programs' windows (FindWindowW, EnumWindows, sends) through this channel instead of the
// test's foreign windows; Reset detaches it.
void AttachChannel(IpcChannel* channel);

// ---- Time ----
// Real time instead of the virtual clock: loops block until input, a post from another thread
// or the next timer, as in a program.
void SetRealTime(bool on);
// Moves the virtual clock on, dispatching every message and timer that falls due on the way.
void Advance(std::uint64_t milliseconds);
// Dispatches until only future timers remain (bounded, so a runaway loop ends).
void RunUntilIdle();
// Called by a loop that has nothing to do, before the clock moves to the next timer.
void SetIdleHandler(std::function<void()> handler);
// The "would block" reports since the last call (a loop with nothing to do and no timer).
std::vector<std::string> TakeWouldBlockReports();

// ---- Read-back ----
// The window's area of its top-level's surface after pending paints, children included.
std::unique_ptr<Surface> Capture(HWND window);
// The top-levels composed by z-order over `background` (0x00RRGGBB).
std::unique_ptr<Surface> CaptureScreen(std::uint32_t background = 0);
// A pixel of the window (client coordinates) after pending paints, as 0x00RRGGBB.
std::uint32_t Pixel(HWND window, POINT point);
bool SavePng(const Surface& image, const std::string& nativePath);

// ---- Message boxes and menus ----
// Answer at once instead of running the box or the menu.
void SetMessageBoxHandler(std::function<int(
        HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)>
        handler);
void SetPopupMenuHandler(
    std::function<UINT_PTR(const std::vector<MenuItem>& items, UINT flags, POINT point)> handler);
// Without a handler a box is recorded and answers what Enter would choose, unless boxes run for
// real (for the tests of the box itself).
void RunMessageBoxes(bool run);
const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<TrackedMenuRecord>& TrackedMenus();
// Whether a tray host exists (NIM_ADD fails without one).
void SetTrayHost(bool present);

// ---- Dialogs ----
// Drives a dialog by control id through the messages a user's input makes, and reads it back.
class DialogDriver {
public:
    explicit DialogDriver(HWND dialog) : m_dialog(dialog) {}
    HWND Dialog() const { return m_dialog; }
    HWND Control(int id) const { return GetDlgItem(m_dialog, id); }
    // BM_CLICK, as a click of the button.
    void Click(int id);
    // The control's text set (an edit tells its parent EN_CHANGE).
    void SetText(int id, std::u16string_view text);
    // A combo box's selection moved to `index`, with CBN_SELCHANGE to the dialog.
    void Select(int id, int index);
    // A key pressed and released through the window core's input (handled when the loop takes
    // it).
    void Key(UINT vk);
    std::u16string Text(int id) const;
    UINT Checked(int id) const;
    int Selection(int id) const;
    bool Enabled(int id) const;
    bool Visible(int id) const;
    RECT Rect() const;

private:
    HWND m_dialog;
};
// Called for each modal dialog of this template (its id; 0 for indirect templates) after
// WM_INITDIALOG and each time the dialog's loop goes idle. A dialog without a handler runs for
// real, driven by injected input; one nobody touches reports "would block" and ends as IDCANCEL.
void SetDialogHandler(UINT templateId, std::function<void(DialogDriver&)> handler);
// Every modal dialog shown since the reset: template id, caption and control texts.
const std::vector<DialogRecord>& ShownDialogs();

// ---- Introspection ----
std::vector<HWND> TopLevelsInZOrder();
// The system caret's record; none while no window has one.
std::optional<CaretRecord> Caret();
const HeadlessHost* HostOf(HWND topLevel);
void StartMessageLog();
// Messages delivered since StartMessageLog, optionally only those a filter keeps.
std::vector<LoggedMessage> MessageLog(
    const std::function<bool(const LoggedMessage&)>& keep = nullptr);

} // namespace headless
