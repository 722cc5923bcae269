// pdk_foreign_client: another program's window on the display ($DISPLAY), for the tests of what
// our programs see of other X clients:
//   pdk_foreign_client X Y WIDTH HEIGHT PID CLASS
// maps a plain top-level at (X, Y) whose WM_CLASS class is CLASS and whose _NET_WM_PID is PID
// (none when PID is 0), prints "<window>\n" once the server shows it, and stays until the server
// goes away or a minute has passed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>

namespace {

constexpr int kLifetimeMs = 60'000;
constexpr int kMapTimeoutMs = 5'000;

int WaitForInput(Display* display, int milliseconds)
{
    pollfd descriptor {ConnectionNumber(display), POLLIN, 0};
    return poll(&descriptor, 1, milliseconds);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: pdk_foreign_client X Y WIDTH HEIGHT PID CLASS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const unsigned width = unsigned(std::atoi(argv[3]));
    const unsigned height = unsigned(std::atoi(argv[4]));
    const long pid = std::atol(argv[5]);
    std::string className = argv[6];
    std::string instanceName = "foreign";

    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    const ::Window window = XCreateWindow(display, RootWindow(display, screen), x, y, width, height,
        0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XClassHint hint {instanceName.data(), className.data()};
    XSetClassHint(display, window, &hint);
    XStoreName(display, window, "foreign client");
    if (pid != 0) {
        const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
        XChangeProperty(display, window, netWmPid, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    // Placed where asked, with no window manager's say.
    XSizeHints size {};
    size.flags = USPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = int(width);
    size.height = int(height);
    XSetWMNormalHints(display, window, &size);
    XMapRaised(display, window);
    XFlush(display);

    bool mapped = false;
    for (int waited = 0; !mapped && waited < kMapTimeoutMs; waited += 50) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.window == window)
                mapped = true;
        }
        if (!mapped)
            WaitForInput(display, 50);
    }
    if (!mapped) {
        std::fprintf(stderr, "the window was not shown\n");
        XCloseDisplay(display);
        return 1;
    }
    XSync(display, False);
    std::printf("%lu\n", static_cast<unsigned long>(window));
    std::fflush(stdout);

    // Until the server ends (Xlib then ends the program) or the lifetime is over.
    for (int waited = 0; waited < kLifetimeMs; waited += 200) {
        if (WaitForInput(display, 200) <= 0)
            continue;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    XCloseDisplay(display);
    return 0;
}
