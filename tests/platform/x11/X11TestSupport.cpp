/*
 * Runs a private Xvfb for each test and gives the test its tools: a message pump, shell commands,
 * pixel and selection readers, and a small tray host. X11Test::SetUp starts the server, opens the
 * backend and then a second connection, and installs the backend last; TearDown undoes this in
 * reverse. Messages are dispatched on the calling thread, so a command that needs answers from us
 * runs on another one meanwhile. Reads use the second connection, which sees only what the server
 * has already handled.
 */
#include "tests/platform/x11/X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace x11test {
namespace {

// Milliseconds for Xvfb to come up: on a loaded machine its start (the keymap's compilation
// included) takes well over ten seconds; the wait ends as soon as it answers.
constexpr int kStartTimeout = 60'000;

} // namespace

TrayHost::TrayHost(const std::string& display, int x, int y, const unsigned long* visual)
{
    Display* host = XOpenDisplay(display.c_str());
    if (!host)
        return;
    m_display = host;
    const ::Window root = DefaultRootWindow(host);
    m_tray = XCreateSimpleWindow(host, root, x, y, 100, 40, 0, 0, 0xC0C0C0);
    if (visual) {
        // Xlib takes 32-bit property data as an array of long, whatever the size of long, so the
        // id is passed as an unsigned long.
        const unsigned long id = *visual;
        XChangeProperty(host, m_tray, XInternAtom(host, "_NET_SYSTEM_TRAY_VISUAL", False),
            XA_VISUALID, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
    }
    XMapWindow(host, m_tray);
    // Taken after the visual is set, so a client that finds the tray through this selection also
    // finds its visual.
    XSetSelectionOwner(host, XInternAtom(host, "_NET_SYSTEM_TRAY_S0", False), m_tray, CurrentTime);
    XSelectInput(host, m_tray, SubstructureNotifyMask);
    XSync(host, False);
}

// Destroying the tray window also destroys an icon window that was reparented into it.
TrayHost::~TrayHost()
{
    if (!m_display)
        return;
    Display* host = static_cast<Display*>(m_display);
    XDestroyWindow(host, m_tray);
    XCloseDisplay(host);
}

// The first dock request wins: once an icon is known, later calls return it without looking at the
// queue.
unsigned long TrayHost::Poll()
{
    if (!m_display || m_icon)
        return m_icon;
    Display* host = static_cast<Display*>(m_display);
    const Atom opcode = XInternAtom(host, "_NET_SYSTEM_TRAY_OPCODE", False);
    // Brings the events that have arrived into the local queue, since the check below doesn't wait
    // for any.
    XSync(host, False);
    XEvent event {};
    while (!m_icon && XCheckTypedWindowEvent(host, m_tray, ClientMessage, &event)) {
        // In a tray message l[1] is the opcode, with 0 for a dock request, and l[2] is the icon's
        // window. Other client messages are taken off the queue and dropped.
        if (event.xclient.message_type == opcode && event.xclient.data.l[1] == 0)
            m_icon = ::Window(event.xclient.data.l[2]);
    }
    if (m_icon) {
        XReparentWindow(host, m_icon, m_tray, 10, 10);
        XMapWindow(host, m_icon);
        XSync(host, False);
    }
    return m_icon;
}

std::string TrayHost::IconName() const
{
    if (!m_display || !m_icon)
        return {};
    Display* host = static_cast<Display*>(m_display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length of 64 counts 32-bit units, so up to 256 bytes of the name are read.
    XGetWindowProperty(host, m_icon, XInternAtom(host, "_NET_WM_NAME", False), 0, 64, False,
        AnyPropertyType, &type, &format, &count, &after, &data);
    if (!data)
        return {};
    std::string name(reinterpret_cast<char*>(data), count);
    XFree(data);
    return name;
}

std::uint32_t TrayHost::IconPixel(int x, int y) const
{
    if (!m_display || !m_icon)
        return 0;
    Display* host = static_cast<Display*>(m_display);
    XSync(host, False);
    XImage* pixels = XGetImage(host, m_icon, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!pixels)
        return 0;
    // The pixel isn't masked, unlike in ScreenPixel, so the alpha byte survives. A fully
    // transparent black pixel therefore gives 0, just as a failed read does.
    const std::uint32_t pixel = std::uint32_t(XGetPixel(pixels, 0, 0));
    XDestroyImage(pixels);
    return pixel;
}

bool XvfbServer::Available()
{
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// Xvfb picks a free display and writes its number and a newline into the pipe. The digits 5 and 7
// followed by a newline give ":57". The name is set only at the newline, so a timeout, an early
// exit or a failed pipe or fork leaves it empty.
XvfbServer::XvfbServer()
{
    std::array<int, 2> channel {};
    if (pipe(channel.data()) != 0)
        return;
    // Made before the fork: a copy of a process with threads must not allocate before exec.
    const std::string writeEnd = std::to_string(channel[1]);
    m_pid = fork();
    if (m_pid == 0) {
        close(channel[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "1024x768x24",
            "-nolisten", "tcp", "-nocursor", static_cast<char*>(nullptr));
        // Reached only if Xvfb couldn't be started. _exit skips the exit handlers and stdio
        // buffers copied from the parent.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early makes read return 0, and the
    // wait ends at once instead of running to its limit.
    close(channel[1]);
    if (m_pid < 0) {
        close(channel[0]);
        return;
    }
    std::string number;
    pollfd descriptor {channel[0], POLLIN, 0};
    const std::uint64_t limit = GetTickCount64() + kStartTimeout;
    while (GetTickCount64() < limit) {
        // Waits in slices of 100 ms so that the time limit is checked again; an interrupted poll
        // is simply repeated.
        if (poll(&descriptor, 1, 100) <= 0)
            continue;
        char byte = 0;
        if (read(channel[0], &byte, 1) != 1)
            break;
        if (byte == '\n') {
            m_name = ":" + number;
            break;
        }
        number.push_back(byte);
    }
    close(channel[0]);
}

XvfbServer::~XvfbServer()
{
    // This check matters: kill with -1 would signal every process the user may signal, and with 0
    // the test's own process group.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Reaps the child, so no zombie is left behind after each test.
    waitpid(m_pid, &status, 0);
}

bool WaitForSelectionOwner(const std::string& display, const std::string& selection, int milliseconds)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    const Atom atom = XInternAtom(connection, selection.c_str(), False);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    bool owned = false;
    // The owner is asked for before the clock is checked, so even a limit of 0 makes one query.
    while (!(owned = XGetSelectionOwner(connection, atom) != None)
        && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XCloseDisplay(connection);
    return owned;
}

int RunOnDisplay(const std::string& display, const std::string& command)
{
    // Bounded, so a command that waits for ever fails the test; generously, since a transfer of
    // a megabyte between two sanitized clients on a loaded machine takes well over ten seconds.
    const std::string line = "DISPLAY=" + display + " timeout 60 " + command;
    // A shell parses the line, so DISPLAY and the time limit cover just its first simple command;
    // a sequence has to be wrapped in sh -c. A command that runs out of time gives 124, and -1
    // means the shell itself didn't exit normally.
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// FAIL, GTEST_SKIP and the assertions return from here at once, so the members after that point
// stay null. A derived SetUp has to check for this before it goes on.
void X11Test::SetUp()
{
    const char* required = std::getenv("X11_TESTS_REQUIRED");
    const bool mustRun = required && std::string(required) == "1";
    if (!XvfbServer::Available()) {
        if (mustRun)
            FAIL() << "Xvfb is not installed";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    m_server = std::make_unique<XvfbServer>();
    ASSERT_FALSE(m_server->Name().empty()) << "Xvfb did not start";
    std::string error;
    m_backend = X11Backend::Open(m_server->Name().c_str(), &error);
    ASSERT_TRUE(m_backend) << error;
    m_reader = XOpenDisplay(m_server->Name().c_str());
    ASSERT_TRUE(m_reader);
    ClockSetReal();
    InstallBackend(m_backend.get());
}

// Also runs after a skipped or failed SetUp, hence the null checks. The backend leaves the window
// core before it is destroyed, and the server goes last, because Xlib by default ends the process
// when an open connection breaks.
void X11Test::TearDown()
{
    if (m_backend)
        RemoveBackend();
    m_backend.reset();
    if (m_reader)
        XCloseDisplay(static_cast<Display*>(m_reader));
    m_server.reset();
}

// Drains the whole message queue before each check of the condition. The last check after the time
// is up catches a condition that came true during the final wait.
bool X11Test::PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    const std::uint64_t limit = GetTickCount64() + std::uint64_t(milliseconds);
    MSG message;
    while (GetTickCount64() < limit) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        WaitForWork(20);
    }
    return done();
}

int X11Test::RunPumping(const std::string& command)
{
    std::future<int> result = std::async(std::launch::async, [&] { return Run(command); });
    PumpUntil(
        [&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
        15'000);
    // If the command outlasts the 15 seconds of pumping, this blocks without dispatching until it
    // ends, at the latest through the time limit in RunOnDisplay. The lambda's reference to the
    // command stays valid because get returns first.
    return result.get();
}

void X11Test::PumpFor(int milliseconds)
{
    PumpUntil([] { return false; }, milliseconds);
    // A round trip on the backend's connection: the server has handled every request this
    // process sent, so what the test reads next through its own connection shows them (the server
    // may serve the two connections in either order otherwise).
    if (m_backend)
        m_backend->PointerPosition();
}

std::uint32_t X11Test::ScreenPixel(int x, int y) const
{
    auto* display = static_cast<Display*>(m_reader);
    // Pixels are masked to 24 bits below, so this value can't be a real colour.
    if (!display)
        return 0xFFFFFFFFu;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFu;
    const std::uint32_t pixel = std::uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

std::vector<std::uint32_t> X11Test::ScreenArea(const RECT& area) const
{
    auto* display = static_cast<Display*>(m_reader);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The area is checked first because XGetImage beyond the root window is an X error, which ends
    // the process by default. On the 1024 by 768 screen a right edge of 1024 is accepted and 1025
    // is not.
    if (!display || width <= 0 || height <= 0 || area.left < 0 || area.top < 0
        || area.right > DisplayWidth(display, DefaultScreen(display))
        || area.bottom > DisplayHeight(display, DefaultScreen(display)))
        return {};
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
        unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

bool X11Test::SelectionOwned(const char* selection) const
{
    auto* display = static_cast<Display*>(m_reader);
    return display && XGetSelectionOwner(display, XInternAtom(display, selection, False)) != None;
}

bool X11Test::FocusedOnServer(HWND topLevel) const
{
    auto* display = static_cast<Display*>(m_reader);
    ::Window focus = None;
    int revert = 0;
    // The test against None keeps a window without a host, whose id is 0, from counting as focused
    // when nothing has the focus.
    return display && XGetInputFocus(display, &focus, &revert) && focus != None
        && focus == XWindowOf(topLevel);
}

// Goes from the window to its host in the core and from there to the backend's X window, so it
// needs a backend that SetUp has opened.
unsigned long X11Test::XWindowOf(HWND topLevel) const
{
    return m_backend->HostWindow(HostOfWindow(topLevel));
}

} // namespace x11test
