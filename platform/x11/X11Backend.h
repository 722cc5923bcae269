#pragma once
// The backend that puts the window core on an X11 display: one X window per top-level, the
// surfaces' pixels pushed through shared memory or with XPutImage, pointer, keys (through the input
// method), focus, grabs, cursors, shapes and monitors (reported to the graphics layer's screen and
// monitor layout at start and again when the work area changes). It decides nothing about windows
// itself; the core does.

#include "platform/win/Backend.h"

#include <functional>
#include <memory>
#include <string>

class IpcChannel;

class X11Backend final : public WindowBackend {
public:
    // Opens the display (null: $DISPLAY). Null with a message in `error` when the display cannot
    // be opened or offers no 24-bit TrueColor visual.
    static std::unique_ptr<X11Backend> Open(const char* displayName, std::string* error);
    ~X11Backend() override;

    HostId CreateHost(const HostDescription& description) override;
    void DestroyHost(HostId host) override;
    void MoveHost(HostId host, const RECT& rect) override;
    void ShowHost(HostId host, bool visible) override;
    void IconifyHost(HostId host) override;
    void RestackHosts(const std::vector<HostId>& topToBottom) override;
    void SetHostTopmost(HostId host, bool topmost) override;
    void SetHostTitle(HostId host, const std::u16string& title) override;
    void SetHostIcon(HostId host, HICON icon) override;
    void SetHostSizeLimits(HostId host, SIZE minimum, std::optional<SIZE> maximum) override;
    void SetHostShape(HostId host, const std::optional<PixelRegion>& shape) override;
    void Present(HostId host, const Surface& surface, const RECT& area) override;
    void FocusHost(HostId host) override;
    void SetInputSpot(HostId host, std::optional<POINT> spot) override;

    void SetCursor(HCURSOR cursor) override;
    void SetCursorPos(POINT point) override;
    void GrabPointer(HostId host) override;
    void UngrabPointer() override;
    void GrabKeyboard(HostId host) override;
    void UngrabKeyboard() override;
    UINT ScanCodeOfKey(UINT vk) override;
    UINT KeyOfScanCode(UINT scanCode) override;
    DWORD KeyboardLayout() override;

    void PublishClipboard(const std::vector<FormatData>& data) override;
    bool AddTrayIcon(const TrayIconDescription& icon) override;
    void ModifyTrayIcon(const TrayIconDescription& icon) override;
    void RemoveTrayIcon(HWND window, UINT id) override;
    void DragAnswered(DWORD effect) override;
    void DropAnswered(bool accepted) override;
    DWORD OutgoingDrag(OutgoingDragStep step, POINT point, DWORD keyState,
        const std::vector<FormatData>& data, DWORD allowed) override;
    // How long a drop of ours waits for the other program's XdndFinished.
    void SetDragFinishTimeout(int milliseconds);
    void WatchPointer(bool on) override;

    // Other programs' windows come through the channel; its window list is brought up to date
    // before each wait.
    void AttachChannel(IpcChannel* channel);
    RemoteWindows* Remote() override;
    // Other clients' top-levels (platform/x11/X11ClientWindows.h) beside the channel's windows.
    RemoteWindows* RemoteOwning(HWND window) override;
    HWND ForeignWindowAt(POINT screen) override;
    std::optional<POINT> PointerPosition() override;

    bool Wait(std::optional<std::uint64_t> deadline) override;
    void Wake() override;

    // PRIMARY: take it with this text, read it (ours or another program's), be told when another
    // program takes it. CLIPBOARD reads the same way.
    bool SetPrimaryText(const std::u16string& text) override;
    std::optional<std::u16string> ReadPrimaryText() override { return ReadSelectionText(true); }
    std::optional<std::u16string> ReadSelectionText(bool primary);
    void SetPrimaryChangedHandler(std::function<void()> handler) override;

    // Presenting through MIT-SHM where the connection allows it (the default), or always in the
    // request (for comparing the two).
    void UseSharedMemory(bool on);
    bool UsesSharedMemory() const;

    // The X window of a host (0 when unknown), for tests reading the server back.
    unsigned long HostWindow(HostId host) const;

    struct State;

private:
    explicit X11Backend(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};
