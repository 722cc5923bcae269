#pragma once
// A private X server per test: Xvfb on a display number it picks itself (-displayfd, so tests in
// parallel never collide), our X11 backend installed on it, and a second connection of the test's
// own to read back what the server holds. Without Xvfb the tests skip, unless
// X11_TESTS_REQUIRED=1 asks them to fail.

#include "platform/base/Clock.h"
#include "platform/win/WinUser.h"
#include "platform/x11/X11Backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace x11test {

class XvfbServer {
public:
    // Starts the server and waits (bounded) for it to accept connections; empty Name() on failure.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Name() const { return m_name; }
    static bool Available();

private:
    int m_pid = -1;
    std::string m_name;
};

// The window core's side, kept out of files that include Xlib (whose `Window` type would clash
// with the core's window class).
void InstallBackend(WindowBackend* backend);
WindowBackend* InstalledBackend();
void RemoveBackend();
HostId HostOfWindow(HWND topLevel);
void WaitForWork(int milliseconds);
// Builds a scene in the headless backend and captures its top-level with the rectangles of its
// window region; the X11 backend is installed again afterwards.
std::unique_ptr<Surface> CaptureHeadless(
    const std::function<HWND()>& makeScene, std::vector<RECT>* shapeRects);

// Runs a command with DISPLAY set to the test's server; its exit status.
int RunOnDisplay(const std::string& display, const std::string& command);

// Waits (bounded, from any thread: it uses a connection of its own) until some client owns the
// selection named `selection` on the server; false when none did in time. A drag of ours owns
// "XdndSelection" from its first step, so another thread can wait for the drag to have started.
bool WaitForSelectionOwner(const std::string& display, const std::string& selection, int milliseconds);

// A minimal system-tray host on a server, with a connection of its own: a window at (x, y) of
// 100 x 40 pixels owns "_NET_SYSTEM_TRAY_S0" (and, when given, names a 32-bit visual for icons
// in "_NET_SYSTEM_TRAY_VISUAL"); the first dock request's icon window is reparented into it at
// (10, 10) and mapped. The tray and the update center's tests share it.
class TrayHost {
public:
    TrayHost(const std::string& display, int x, int y, const unsigned long* visual = nullptr);
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool Ready() const { return m_display != nullptr; }
    // Takes the dock requests that arrived; the docked icon window once one did, else 0.
    unsigned long Poll();
    unsigned long Icon() const { return m_icon; }
    // The icon window's "_NET_WM_NAME" (its tip); empty without one.
    std::string IconName() const;
    // The icon window's pixel at (x, y) as 0xAARRGGBB; 0 when it cannot be read.
    std::uint32_t IconPixel(int x, int y) const;

private:
    void* m_display = nullptr; // Display*
    unsigned long m_tray = 0;
    unsigned long m_icon = 0;
};

class X11Test : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dispatches messages until `done` or the time is up (bounded, so a lost event fails the test
    // instead of hanging it; generous, since it ends as soon as `done` holds and a loaded machine
    // under the sanitizers may take seconds for what takes milliseconds alone).
    bool PumpUntil(const std::function<bool()>& done, int milliseconds = 20000);
    // Dispatches whatever arrives during this time; then the server has handled every request of
    // the backend's connection.
    void PumpFor(int milliseconds);
    // Runs the command while the loop keeps answering the server (xclip waits for us); its exit
    // status.
    int RunPumping(const std::string& command);
    unsigned long XWindowOf(HWND topLevel) const;
    // Whether some client owns the selection named `selection` ("CLIPBOARD", "PRIMARY"), asked
    // through the test's own connection.
    bool SelectionOwned(const char* selection) const;
    // Whether the server gives the input focus to the top-level's window (so the focus events it
    // sends this process are on their way).
    bool FocusedOnServer(HWND topLevel) const;
    // The screen's pixel at (x, y) as the server shows it (0xRRGGBB), read through the test's own
    // connection; 0xFFFFFFFF when it cannot be read.
    std::uint32_t ScreenPixel(int x, int y) const;
    // The screen's pixels inside `area` (screen coordinates), row by row as 0xRRGGBB, read in one
    // request; empty when the area is empty, off the screen or cannot be read.
    std::vector<std::uint32_t> ScreenArea(const RECT& area) const;
    int Run(const std::string& command) const { return RunOnDisplay(m_server->Name(), command); }

    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<X11Backend> m_backend;
    void* m_reader = nullptr; // the test's own Display*
};

} // namespace x11test
