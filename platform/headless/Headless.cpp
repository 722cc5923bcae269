/*
 * Drives the window core without a display, so that a test can play the user, other programs and
 * the clock. Input functions only append raw events to the core's queue; nothing reaches a window
 * until a message loop runs, here RunUntilIdle or Advance. Captures first dispatch pending paints
 * and then copy pixels out of the window surfaces. Dialogs are worked through handlers looked up
 * by template id, each given a DialogDriver for the open dialog. Reset comes first: it installs
 * the backend, the virtual clock, the monitors and the dialog hooks that the rest relies on.
 */
#include "platform/headless/Headless.h"

#include "platform/base/Clock.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/image/Image.h"
#include "platform/win/UsLayout.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace headless {
namespace {

// Enough for any test; a loop that keeps generating work is stopped here instead of hanging.
constexpr int kDispatchLimit = 1'000'000;

struct State {
    HeadlessBackend backend;
    std::vector<std::string> wouldBlock;
};

// Never destroyed, because the core is handed a pointer to the backend inside and may use it until
// the process ends.
State& Current()
{
    static State* state = new State;
    return *state;
}

WindowCore& Core()
{
    return WindowCore::Get();
}

void Queue(RawInput event)
{
    Core().Queue().Raw().push_back(std::move(event));
}

// The filter admits only WM_PAINT, so input and posted messages stay queued and a capture doesn't
// move the program on.
void DispatchPaints()
{
    MSG message;
    for (int count = 0; count < kDispatchLimit; ++count) {
        if (!PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            return;
        DispatchMessageW(&message);
    }
}

} // namespace

// The pointer is stored as it is; the caller keeps ownership and must keep the channel alive while
// it is attached.
void AttachChannel(IpcChannel* channel)
{
    Current().backend.channel = channel;
}

namespace {

std::map<UINT, std::function<void(DialogDriver&)>>& DialogHandlers()
{
    static auto* handlers = new std::map<UINT, std::function<void(DialogDriver&)>>;
    return *handlers;
}

void ResetDialogs()
{
    DialogHandlers().clear();
    DialogHooks().shown.clear();
    DialogHooks().idle = nullptr;
    // The table is searched when the hook is called, so a handler may be set at any time before
    // its dialog opens. A template without one gives an empty function.
    DialogHooks().handlerFor = [](UINT templateId) -> std::function<void(HWND)> {
        const auto found = DialogHandlers().find(templateId);
        if (found == DialogHandlers().end())
            return nullptr;
        // Copied, so the handler stays alive even if it replaces or removes its own table entry
        // while it runs.
        const std::function<void(DialogDriver&)> handler = found->second;
        return [handler](HWND dialog) {
            // The driver lives only for this call; a handler must not keep a reference to it.
            DialogDriver driver(dialog);
            handler(driver);
        };
    };
}

} // namespace

void Reset(const Config& config)
{
    WindowCore& core = Core();
    core.SetBackend(&Current().backend);
    core.Reset();
    // The backend and the reports are cleared after the core's own reset, so anything that reset
    // leaves in them is dropped too.
    Current().backend.Clear();
    Current().wouldBlock.clear();
    SetDoubleClickTime(config.doubleClickTime);
    core.AdoptCurrentThread();
    core.SetWouldBlockReport([](const char* what) {
        std::fprintf(stderr, "headless: %s\n", what);
        Current().wouldBlock.emplace_back(what);
    });
    core.SetRunMessageBoxes(false);
    ResetDialogs();
    ClockSetVirtual(config.clockStartUnixMilliseconds, config.clockStartTick);
    // The screen runs from (0,0) to the furthest right and bottom edges: monitors {0, 0, 1024,
    // 768} and {1024, 0, 2304, 1024} give 2304 x 1024. Without monitors the size is 0 x 0, which
    // SetScreenConfig refuses, so the previous screen stays and serves as the one monitor. The
    // dots per inch carry over from before the reset.
    RECT bounds {0, 0, 0, 0};
    for (const MonitorLayout& monitor : config.monitors) {
        bounds.right = std::max(bounds.right, monitor.monitor.right);
        bounds.bottom = std::max(bounds.bottom, monitor.monitor.bottom);
    }
    SetScreenConfig(ScreenConfig {bounds.right, bounds.bottom, GetScreenConfig().dpi});
    SetMonitorLayout(config.monitors);
}

HeadlessBackend& Backend()
{
    return Current().backend;
}

void MoveMouse(POINT point)
{
    RawInput event;
    event.kind = RawInputKind::PointerMove;
    event.point = point;
    Queue(event);
}

void Press(int button, bool down, POINT point)
{
    RawInput event;
    event.kind = RawInputKind::Button;
    event.button = button;
    event.down = down;
    event.point = point;
    Queue(event);
}

void Click(POINT point, int button)
{
    MoveMouse(point);
    Press(button, true, point);
    Press(button, false, point);
}

// Queues two full presses at one point without touching the clock between them.
void DoubleClick(POINT point, int button)
{
    Click(point, button);
    Press(button, true, point);
    Press(button, false, point);
}

void Wheel(int delta, POINT point)
{
    RawInput event;
    event.kind = RawInputKind::Wheel;
    event.wheelDelta = delta;
    event.point = point;
    Queue(event);
}

// Queues one key event and works out the text it carries. Input-method keys carry none, explicit
// characters in the options come next, and otherwise a key going down gets what the US layout
// gives for the modifiers. A key going up gets no text from the layout.
void Key(UINT vk, bool down, const KeyOptions& options)
{
    RawInput event;
    event.kind = RawInputKind::Key;
    event.vk = vk;
    event.down = down;
    event.scanCode = options.scanCode;
    event.extended = options.extended.value_or(UsIsExtendedKey(vk));
    event.inputMethod = options.inputMethod && down;
    if (event.inputMethod) {
        event.characters.clear();
    } else if (options.characters) {
        event.characters = *options.characters;
    } else if (down) {
        // The state as it will be when this key is taken: the keys queued before it count.
        bool shift = (GetKeyState(int(VK_SHIFT)) & 0x8000) != 0;
        bool control = (GetKeyState(int(VK_CONTROL)) & 0x8000) != 0;
        bool alt = (GetKeyState(int(VK_MENU)) & 0x8000) != 0;
        bool capsLock = (GetKeyState(int(VK_CAPITAL)) & 1) != 0;
        // GetKeyState doesn't yet know about events still waiting here, so they are replayed over
        // it in order. With Shift down queued just before, the A key already counts as shifted.
        // Caps Lock flips on each press and ignores releases.
        for (const RawInput& queued : Core().Queue().Raw()) {
            if (queued.kind != RawInputKind::Key)
                continue;
            if (queued.vk == VK_SHIFT || queued.vk == VK_LSHIFT || queued.vk == VK_RSHIFT)
                shift = queued.down;
            if (queued.vk == VK_CONTROL || queued.vk == VK_LCONTROL || queued.vk == VK_RCONTROL)
                control = queued.down;
            if (queued.vk == VK_MENU || queued.vk == VK_LMENU || queued.vk == VK_RMENU)
                alt = queued.down;
            if (queued.vk == VK_CAPITAL && queued.down)
                capsLock = !capsLock;
        }
        // The US layout has nothing on Ctrl+Alt (no AltGr level).
        if (!(control && alt))
            event.characters = UsCharactersOf(vk, shift, capsLock);
    }
    Queue(event);
}

// The committed text travels whole in a single key-down event marked as input method, with no
// key-up to follow.
void CommitInputMethod(std::u16string_view text)
{
    RawInput event;
    event.kind = RawInputKind::Key;
    event.down = true;
    event.inputMethod = true;
    event.characters = std::u16string(text);
    Queue(event);
}

void Tap(UINT vk, const KeyOptions& options)
{
    Key(vk, true, options);
    Key(vk, false, options);
}

void Type(std::u16string_view text)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t character = text[index];
        UsKeystroke keystroke;
        if (!UsKeystrokeOf(character, &keystroke)) {
            // A character the layout has no key for arrives as one key event carrying it (both
            // units of a surrogate pair together).
            const bool isPair = character >= 0xD800 && character <= 0xDBFF
                && index + 1 < text.size() && text[index + 1] >= 0xDC00
                && text[index + 1] <= 0xDFFF;
            KeyOptions options;
            options.characters = std::u16string(text.substr(index, isPair ? 2 : 1));
            // The pair's second unit is skipped here and the loop's own step passes the first: for
            // D83D DE00 at index 0 the next character read is at index 2. A surrogate without its
            // partner is sent alone.
            index += isPair ? 1 : 0;
            Tap(VK_SPACE, options);
            continue;
        }
        // Shift is queued before the key because Key reads the waiting events to choose the
        // characters; it is released again after every character.
        if (keystroke.shift)
            Key(VK_SHIFT, true);
        Tap(keystroke.vk);
        if (keystroke.shift)
            Key(VK_SHIFT, false);
    }
}

void ActivateApp(bool active, HWND topLevel)
{
    RawInput event;
    event.kind = RawInputKind::AppFocus;
    event.active = active;
    // Any window of the tree will do, as its top-level is looked up; for an unknown handle the
    // event keeps its default host.
    if (const Window* window = Core().Peek(topLevel))
        event.host = Core().TopLevelOf(const_cast<Window*>(window))->host;
    Queue(event);
}

void Raw(const RawInput& event)
{
    Queue(event);
}

void DragOver(POINT point, const std::vector<FormatData>& data, DWORD keyState)
{
    RawInput event;
    event.kind = RawInputKind::DragOver;
    event.point = point;
    event.data = data;
    event.keyState = keyState;
    Queue(event);
}

void SetForeignDropTarget(RECT screenArea, DWORD effect)
{
    HeadlessForeignTarget target;
    target.area = screenArea;
    target.answer = effect;
    Backend().foreignTarget = target;
}

// Points into the backend's own record, or null when no target is set; don't keep it across a
// Reset or a new target.
const HeadlessForeignTarget* ForeignDropTarget()
{
    const auto& target = Backend().foreignTarget;
    return target ? &*target : nullptr;
}

void DragLeave()
{
    RawInput event;
    event.kind = RawInputKind::DragLeave;
    Queue(event);
}

void Drop(POINT point, const std::vector<FormatData>& data, DWORD keyState)
{
    RawInput event;
    event.kind = RawInputKind::Drop;
    event.point = point;
    event.data = data;
    event.keyState = keyState;
    Queue(event);
}

void ForeignClipboard(const std::vector<FormatData>& data, std::uint32_t owner)
{
    RawInput event;
    event.kind = RawInputKind::ClipboardChanged;
    event.data = data;
    event.owner = owner;
    Queue(event);
}

// Takes effect at once instead of going through the queue. The text is stored before the callback
// runs, so the callback can already read it.
void ForeignPrimarySelection(const std::u16string& text)
{
    HeadlessBackend& backend = Current().backend;
    backend.primary = text;
    if (backend.primaryChanged)
        backend.primaryChanged();
}

void TrayClick(UINT id, UINT mouseMessage)
{
    RawInput event;
    event.kind = RawInputKind::TrayEvent;
    event.trayId = id;
    event.trayMessage = mouseMessage;
    Queue(event);
}

// Posts a message as if another process had sent it and returns a slot that stays empty until the
// receiver replies, so the caller must run the message loop before reading it. Only WM_COPYDATA
// passes the bytes and the tag on; it also replaces wParam with a foreign window handle. Other
// messages get lParam 0.
std::shared_ptr<std::optional<LRESULT>> SendFromForeign(HWND window, UINT message, WPARAM wParam,
    const std::vector<std::uint8_t>& bytes, ULONG_PTR copyDataTag)
{
    struct Payload {
        std::vector<std::uint8_t> bytes;
        COPYDATASTRUCT copyData {};
    };
    // Shared with the reply function, which keeps the structure and the bytes that lParam points
    // to alive until the send is done.
    auto payload = std::make_shared<Payload>();
    payload->bytes = bytes;
    payload->copyData = COPYDATASTRUCT {copyDataTag, DWORD(payload->bytes.size()),
        payload->bytes.empty() ? nullptr : payload->bytes.data()};
    auto answer = std::make_shared<std::optional<LRESULT>>();
    IncomingSend send;
    send.window = window;
    send.message = message;
    send.wParam = wParam;
    send.lParam = 0;
    if (message == WM_COPYDATA) {
        send.wParam = reinterpret_cast<WPARAM>(ForeignWindowHandle(1));
        send.lParam = reinterpret_cast<LPARAM>(&payload->copyData);
    }
    send.reply = [payload, answer](LRESULT result) {
        // Only the first reply counts. Overwriting the bytes in place makes a receiver that kept
        // the pointer, instead of copying the data, read 0xDD.
        if (!answer->has_value())
            *answer = result;
        payload->bytes.assign(payload->bytes.size(), 0xDD); // the data ends with the call
    };
    Core().Queue().PostIncomingSend(std::move(send));
    return answer;
}

void RunUntilIdle()
{
    MSG message;
    for (int count = 0; count < kDispatchLimit; ++count) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            return;
        if (message.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would otherwise hide it from the loop it was meant for.
            PostQuitMessage(int(message.wParam)); // left for the program's own loop
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Moves the clock from one due timer to the next rather than in one jump, so each timer's work
// runs at its own time. From tick 1000, Advance(100) with a timer every 30 ms stops at 1030, 1060
// and 1090 and ends at 1100. A timer due exactly at the target still runs.
void Advance(std::uint64_t milliseconds)
{
    const std::uint64_t target = GetTickCount64() + milliseconds;
    // Messages already waiting run first, since they may set or kill timers.
    RunUntilIdle();
    for (int count = 0; count < kDispatchLimit; ++count) {
        const std::optional<std::uint64_t> due = Core().Timers().NextDue();
        if (!due || *due > target)
            break;
        const std::uint64_t now = GetTickCount64();
        if (*due > now)
            ClockAdvance(*due - now);
        RunUntilIdle();
    }
    const std::uint64_t now = GetTickCount64();
    // A handler may itself have moved the clock past the target; the unsigned difference would
    // then wrap to a huge step.
    if (target > now)
        ClockAdvance(target - now);
    RunUntilIdle();
}

// Switching back starts the virtual clock at the default Config's values, not where it stood nor
// at those given to Reset.
void SetRealTime(bool on)
{
    Current().backend.realTime = on;
    if (on)
        ClockSetReal();
    else
        ClockSetVirtual(Config {}.clockStartUnixMilliseconds, Config {}.clockStartTick);
}

void SetIdleHandler(std::function<void()> handler)
{
    Current().backend.idleHandler = std::move(handler);
}

// Hands over the reports and leaves the list empty, so each one is returned once.
std::vector<std::string> TakeWouldBlockReports()
{
    return std::exchange(Current().wouldBlock, {});
}

std::unique_ptr<Surface> Capture(HWND handle)
{
    // Paints go before the lookup, because a paint handler may destroy the window.
    DispatchPaints();
    WindowCore& core = Core();
    Window* window = core.Peek(handle);
    if (!window)
        return nullptr;
    const Window* top = core.TopLevelOf(window);
    const POINT origin = core.SurfaceOrigin(window);
    // Surface::Create returns null for a size that isn't positive, so an empty window still yields
    // a 1 x 1 image.
    auto image = Surface::Create(std::max<LONG>(1, window->Width()),
        std::max<LONG>(1, window->Height()), PixelFormat::Xrgb32);
    std::vector<std::uint32_t> row(std::size_t(image->Width()));
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
            // The window's pixels lie in its top-level's surface: with the origin at (10, 20),
            // image pixel (0, 0) is read from (10, 20). Parts beyond that surface come out black.
            const int sx = origin.x + x;
            const int sy = origin.y + y;
            const bool inside
                = sx >= 0 && sy >= 0 && sx < top->surface->Width() && sy < top->surface->Height();
            row[std::size_t(x)] = inside ? top->surface->Pixel(sx, sy) : 0;
        }
        image->WriteSpan(0, y, image->Width(), row.data());
    }
    return image;
}

std::unique_ptr<Surface> CaptureScreen(std::uint32_t background)
{
    DispatchPaints();
    const ScreenConfig screen = GetScreenConfig();
    auto image = Surface::Create(screen.width, screen.height, PixelFormat::Xrgb32);
    Core().Compose(*image, background);
    return image;
}

// Captures the whole window for every call, so take one Capture to test many points. The 0 for a
// missing window or an outside point can't be told from black.
std::uint32_t Pixel(HWND window, POINT point)
{
    const std::unique_ptr<Surface> image = Capture(window);
    if (!image || point.x < 0 || point.y < 0 || point.x >= image->Width()
        || point.y >= image->Height())
        return 0;
    return image->Pixel(point.x, point.y);
}

bool SavePng(const Surface& image, const std::string& nativePath)
{
    return WritePngFile(image, nativePath);
}

void SetMessageBoxHandler(
    std::function<int(HWND, const std::u16string&, const std::u16string&, UINT)> handler)
{
    Core().SetMessageBoxHandler(std::move(handler));
}

void SetPopupMenuHandler(std::function<UINT_PTR(const std::vector<MenuItem>&, UINT, POINT)> handler)
{
    Core().SetPopupMenuHandler(std::move(handler));
}

void SetTrayHost(bool present)
{
    Current().backend.hasTrayHost = present;
}

void RunMessageBoxes(bool run)
{
    Core().SetRunMessageBoxes(run);
}

const std::vector<MessageBoxRecord>& MessageBoxes()
{
    return Core().MessageBoxes();
}

const std::vector<TrackedMenuRecord>& TrackedMenus()
{
    return Core().TrackedMenus();
}

std::vector<HWND> TopLevelsInZOrder()
{
    std::vector<HWND> handles;
    for (const Window* window : Core().TopLevels())
        handles.push_back(window->handle);
    return handles;
}

std::optional<CaretRecord> Caret()
{
    return Core().Caret();
}

// Points into the backend's map, so don't keep it across Reset. Null when the window or its host
// entry doesn't exist.
const HeadlessHost* HostOf(HWND topLevel)
{
    const Window* window = Core().Peek(topLevel);
    if (!window)
        return nullptr;
    const auto found = Current().backend.hosts.find(window->host);
    return found == Current().backend.hosts.end() ? nullptr : &found->second;
}

void StartMessageLog()
{
    Core().StartMessageLog();
}

// Returns copies, in the log's order; an empty filter keeps every entry.
std::vector<LoggedMessage> MessageLog(const std::function<bool(const LoggedMessage&)>& keep)
{
    std::vector<LoggedMessage> kept;
    for (const LoggedMessage& entry : Core().LogEntries()) {
        if (!keep || keep(entry))
            kept.push_back(entry);
    }
    return kept;
}

} // namespace headless

namespace headless {

void DialogDriver::Click(int id)
{
    if (const HWND control = Control(id))
        SendMessageW(control, BM_CLICK, 0, 0);
}

void DialogDriver::SetText(int id, std::u16string_view text)
{
    // A string view needn't end in a zero, which SetDlgItemTextW requires.
    const std::u16string copy(text);
    SetDlgItemTextW(m_dialog, id, copy.c_str());
}

void DialogDriver::Select(int id, int index)
{
    const HWND control = Control(id);
    if (!control)
        return;
    // CB_SETCURSEL doesn't notify the parent, so the CBN_SELCHANGE that a user's choice would
    // cause is sent by hand.
    SendMessageW(control, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(control));
}

// Goes through the raw input queue, unlike Click, which sends its message at once; the dialog sees
// the key only when its loop next takes input.
void DialogDriver::Key(UINT vk)
{
    Tap(vk);
}

std::u16string DialogDriver::Text(int id) const
{
    const HWND control = Control(id);
    if (!control)
        return {};
    // One extra unit leaves room for the terminator, and the resize cuts it off again: "abc" is
    // read into 4 units and trimmed to 3.
    std::u16string text(std::size_t(std::max(GetWindowTextLengthW(control), 0)) + 1, u'\0');
    text.resize(std::size_t(std::max(GetWindowTextW(control, text.data(), int(text.size())), 0)));
    return text;
}

UINT DialogDriver::Checked(int id) const
{
    return IsDlgButtonChecked(m_dialog, id);
}

// A missing control gives -1, the same answer as a combo box with nothing selected.
int DialogDriver::Selection(int id) const
{
    const HWND control = Control(id);
    return control ? int(SendMessageW(control, CB_GETCURSEL, 0, 0)) : -1;
}

bool DialogDriver::Enabled(int id) const
{
    const HWND control = Control(id);
    return control && IsWindowEnabled(control);
}

bool DialogDriver::Visible(int id) const
{
    const HWND control = Control(id);
    return control && IsWindowVisible(control);
}

RECT DialogDriver::Rect() const
{
    RECT rect {};
    GetWindowRect(m_dialog, &rect);
    return rect;
}

// An empty handler removes the entry; a dialog that already fetched its handler keeps its own
// copy.
void SetDialogHandler(UINT templateId, std::function<void(DialogDriver&)> handler)
{
    if (handler)
        DialogHandlers()[templateId] = std::move(handler);
    else
        DialogHandlers().erase(templateId);
}

const std::vector<DialogRecord>& ShownDialogs()
{
    return DialogHooks().shown;
}

} // namespace headless
