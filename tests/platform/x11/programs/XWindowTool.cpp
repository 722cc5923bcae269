// pdk_xwindow: what a window manager and a screenshot program would do to another program's
// window, for the end-to-end tests (the display is $DISPLAY):
//   pdk_xwindow find TEXT MILLISECONDS  waits (bounded) for a shown top-level whose title holds
//                                       TEXT; prints "<window> <x> <y> <width> <height>"
//                                       (root coordinates), exit status 1 when none came
//   pdk_xwindow close WINDOW            sends it WM_DELETE_WINDOW, as a close button does
//   pdk_xwindow shot FILE [X Y W H]     writes the whole screen as a PNG file; with a region
//                                       (root coordinates), once the region has settled: two
//                                       grabs a moment apart show it alike (bounded)

#include "platform/image/Image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string Title(Display* display, ::Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
            &after, &data)
            == Success
        && data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// The first shown window at most two levels below the root (a window manager's frame between)
// whose title holds the text.
std::optional<::Window> FindWindow(Display* display, ::Window parent, const std::string& text, int depth)
{
    ::Window root = 0;
    ::Window parentOut = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return std::nullopt;
    std::optional<::Window> found;
    for (unsigned int i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (Title(display, children[i]).find(text) != std::string::npos)
            found = children[i];
        else if (depth > 1)
            found = FindWindow(display, children[i], text, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

int Find(Display* display, const std::string& text, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (const auto window = FindWindow(display, DefaultRootWindow(display), text, 2)) {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, *window, &attributes);
            int x = 0;
            int y = 0;
            ::Window child = 0;
            XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            std::printf("%lu %d %d %d %d\n", static_cast<unsigned long>(*window), x, y,
                attributes.width, attributes.height);
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int Close(Display* display, ::Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return 1;
    XSync(display, False);
    return 0;
}

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// Whether two grabs of the screen show the region alike (the region clipped to the screen).
bool SameRegion(XImage* a, XImage* b, int left, int top, int width, int height)
{
    const int right = std::min(left + width, a->width);
    const int bottom = std::min(top + height, a->height);
    left = std::max(left, 0);
    top = std::max(top, 0);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((XGetPixel(a, x, y) & 0xffffffu) != (XGetPixel(b, x, y) & 0xffffffu))
                return false;
    return true;
}

// The whole screen; with a region, grabbed again until two grabs a moment apart show the region
// alike (at most a dozen grabs, so a region that never settles still gives its last picture).
// One process grabs and compares them all: a start of this program costs far more than a grab.
int Shot(Display* display, const std::string& file, const int* region)
{
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    const auto grab = [&] {
        return ImagePtr(XGetImage(display, root, 0, 0, unsigned(attributes.width),
            unsigned(attributes.height), AllPlanes, ZPixmap));
    };
    ImagePtr image = grab();
    for (int attempt = 1; region && image && attempt < 12; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ImagePtr next = grab();
        if (!next)
            return 1;
        const bool settled = SameRegion(image.get(), next.get(), region[0], region[1], region[2], region[3]);
        image = std::move(next);
        if (settled)
            break;
    }
    if (!image)
        return 1;
    DecodedImage picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.argb.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.argb[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)]
                = 0xff000000u | (std::uint32_t(XGetPixel(image.get(), x, y)) & 0xffffffu);
    image.reset();
    const auto png = EncodePng(picture);
    if (!png)
        return 1;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));
    out.close();
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "pdk_xwindow: cannot open the display\n");
        return 2;
    }
    if (command == "find" && argc == 4)
        return Find(display.get(), argv[2], std::atoi(argv[3]));
    if (command == "close" && argc == 3)
        return Close(display.get(), ::Window(std::strtoul(argv[2], nullptr, 0)));
    if (command == "shot" && argc == 3)
        return Shot(display.get(), argv[2], nullptr);
    if (command == "shot" && argc == 7) {
        const int region[] = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
        return Shot(display.get(), argv[2], region);
    }
    std::fprintf(stderr, "usage: pdk_xwindow find TEXT MILLISECONDS | close WINDOW | shot FILE [X Y W H]\n");
    return 2;
}
