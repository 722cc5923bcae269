#pragma once
// The backend tests run on: no display, a virtual clock, host windows recorded in memory, and a
// wait that never blocks (the idle handler, then the next timer, else "would block").

#include "platform/headless/HeadlessRemoteWindows.h"
#include "platform/win/Backend.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class IpcChannel;

// What the backend was told about one host window.
struct HeadlessHost {
    HostDescription description;
    bool visible = false;
    bool iconified = false;
    bool topmost = false;
    std::u16string title;
    HICON icon = nullptr;
    std::optional<PixelRegion> shape;
    int presents = 0;
    std::optional<POINT> inputSpot; // where the input method would compose
};

// Another program's drop target that tests put on the screen: where it lies, what it answers,
// and what reached it from our drags.
struct HeadlessForeignTarget {
    RECT area {}; // screen coordinates
    DWORD answer = 1; // DROPEFFECT_COPY
    bool inside = false;
    std::vector<std::string> steps; // "enter", "over", "leave", "drop"
    std::vector<FormatData> dropped;
    POINT lastPoint {};
};

class HeadlessBackend final : public WindowBackend {
public:
    HostId CreateHost(const HostDescription& description) override;
    void DestroyHost(HostId host) override;
    void MoveHost(HostId host, const RECT& rect) override;
    void ShowHost(HostId host, bool visible) override;
    void IconifyHost(HostId host) override;
    void RestackHosts(const std::vector<HostId>& topToBottom) override { stacking = topToBottom; }
    void SetHostTopmost(HostId host, bool topmost) override;
    void SetHostTitle(HostId host, const std::u16string& title) override;
    void SetHostIcon(HostId host, HICON icon) override;
    void SetHostShape(HostId host, const std::optional<PixelRegion>& shape) override;
    void Present(HostId host, const Surface& surface, const RECT& area) override;
    void FocusHost(HostId host) override { focusRequests.push_back(host); }
    void SetInputSpot(HostId host, std::optional<POINT> spot) override;

    void SetCursor(HCURSOR cursor) override { this->cursor = cursor; }
    void SetCursorPos(POINT) override { }
    void GrabPointer(HostId host) override { pointerGrab = host; }
    void UngrabPointer() override { pointerGrab.reset(); }
    void GrabKeyboard(HostId host) override { keyboardGrab = host; }
    void UngrabKeyboard() override { keyboardGrab.reset(); }
    UINT ScanCodeOfKey(UINT vk) override;
    UINT KeyOfScanCode(UINT scanCode) override;
    DWORD KeyboardLayout() override;

    void PublishClipboard(const std::vector<FormatData>& data) override { published = data; }
    bool AddTrayIcon(const TrayIconDescription& icon) override;
    void ModifyTrayIcon(const TrayIconDescription& icon) override;
    void RemoveTrayIcon(HWND window, UINT id) override;
    void WatchPointer(bool on) override { watchingPointer = on; }
    bool SetPrimaryText(const std::u16string& text) override
    {
        primary = text;
        return true;
    }
    std::optional<std::u16string> ReadPrimaryText() override { return primary; }
    void SetPrimaryChangedHandler(std::function<void()> handler) override
    {
        primaryChanged = std::move(handler);
    }
    DWORD OutgoingDrag(OutgoingDragStep step, POINT point, DWORD keyState,
        const std::vector<FormatData>& data, DWORD allowed) override;

    // Other programs' windows through the channel when one is attached, else the test's.
    RemoteWindows* Remote() override;

    bool Wait(std::optional<std::uint64_t> deadline) override;
    void Wake() override;

    void Clear();

    std::map<HostId, HeadlessHost> hosts;
    std::vector<HostId> stacking;
    std::vector<HostId> focusRequests;
    HCURSOR cursor = nullptr;
    std::optional<HostId> pointerGrab;
    std::optional<HostId> keyboardGrab;
    std::function<void()> idleHandler;
    std::vector<FormatData> published;
    std::vector<TrayIconDescription> trayIcons;
    bool hasTrayHost = true;
    bool watchingPointer = false;
    std::optional<HeadlessForeignTarget> foreignTarget;
    // PRIMARY: its text (ours or another program's), and who is told when another program takes it.
    std::optional<std::u16string> primary;
    std::function<void()> primaryChanged;
    HeadlessRemoteWindows remoteWindows;
    // A program run without a display still reaches our other programs; its window list is
    // brought up to date before each wait.
    IpcChannel* channel = nullptr;
    // Real time: the system's clock and a wait that blocks until the deadline or a post from
    // another thread (for tests with a second thread or process).
    bool realTime = false;
    // Real time: how long a modal loop with nothing to do and no timer waits for another thread
    // or process to give it something before it ends as one that would wait forever.
    int modalQuietMilliseconds = 5000;

private:
    HostId m_nextHost = 1;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeSignal;
    bool m_woken = false;
};
