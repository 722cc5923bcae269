/*
 * Finds windows of other X clients and answers questions about them through foreign handles. At
 * turns a screen point into a handle: it takes the root's child there, searches below it for the
 * client window, filters out this process's windows and packs the X id together with kClientBit.
 * The queries that take a handle go the other way, checking Owns before they unpack the id and ask
 * the server. No window data is kept between calls; the atoms are interned once in the
 * constructor.
 */
#include "platform/x11/X11ClientWindows.h"

#include "platform/base/Utf.h"
#include "platform/x11/ForeignWindowClass.h"
#include "platform/x11/X11CoreLink.h"
#include "platform/x11/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <deque>
#include <unistd.h>
#include <utility>

namespace {

// Foreign ids of X clients carry this bit above the X window id (X ids use the low 29 bits);
// the channel numbers its windows from 0 and never reaches it.
constexpr std::uint32_t kClientBit = 0x80000000u;
constexpr std::uint32_t kWindowIdMask = 0x1FFFFFFFu;
// How deep under a frame the client window is looked for, and how many windows at most.
constexpr int kFrameDepth = 3;
constexpr std::size_t kFrameSearchLimit = 256;

HWND HandleOf(::Window window)
{
    // X id 0x01200007 becomes foreign id 0x81200007.
    return X11ForeignHandle(kClientBit | (std::uint32_t(window) & kWindowIdMask));
}

::Window WindowOf(HWND handle)
{
    // Masking drops kClientBit again, so 0x81200007 gives 0x01200007; a handle that is not foreign
    // gives 0. Check Owns first, as a channel id would pass through the mask as if it were an X
    // id.
    return ::Window(X11ForeignId(handle).value_or(0) & kWindowIdMask);
}

} // namespace

X11ClientWindows::X11ClientWindows(
    Display* display, ::Window root, std::function<bool(::Window)> isOwn)
    : m_display(display)
    , m_root(root)
    , m_isOwn(std::move(isOwn))
    , m_wmState(XInternAtom(display, "WM_STATE", False))
    , m_netWmPid(XInternAtom(display, "_NET_WM_PID", False))
    , m_netWmName(XInternAtom(display, "_NET_WM_NAME", False))
    , m_utf8String(XInternAtom(display, "UTF8_STRING", False))
{
}

bool X11ClientWindows::Owns(HWND window)
{
    const std::optional<std::uint32_t> id = X11ForeignId(window);
    return id && (*id & kClientBit) != 0;
}

HWND X11ClientWindows::At(POINT screen)
{
    ::Window frame = None;
    int x = 0;
    int y = 0;
    // Translating from root to root leaves the point as it is; the call is made for its last
    // output, the root's direct child under the point, None over the bare root.
    if (!XTranslateCoordinates(m_display, m_root, m_root, int(screen.x), int(screen.y), &x, &y, &frame)
        || frame == None)
        return nullptr;
    const ::Window client = ClientOf(frame);
    // A window without _NET_WM_PID gives 0, which never equals our own pid, so it is not filtered
    // out here.
    if (m_isOwn(frame) || m_isOwn(client) || ProcessOf(client) == static_cast<unsigned long>(getpid()))
        return nullptr;
    return HandleOf(client);
}

bool X11ClientWindows::HasState(::Window window)
{
    const X11Property state(m_display, window, m_wmState, 0);
    // Only the type matters: the server reports None for a property that does not exist.
    return state.Read() && state.Type() != None;
}

// The frame itself when it carries WM_STATE (no window manager reparented it), else the first
// window below it that does, breadth first; the frame when none does.
::Window X11ClientWindows::ClientOf(::Window frame)
{
    if (HasState(frame))
        return frame;
    std::deque<std::pair<::Window, int>> pending {{frame, 0}};
    std::size_t visited = 0;
    // The limit is tested between windows, so a child list once begun is searched to its end even
    // if the count passes the limit.
    while (!pending.empty() && visited < kFrameSearchLimit) {
        const auto [window, depth] = pending.front();
        pending.pop_front();
        ::Window rootOut = None;
        ::Window parentOut = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, window, &rootOut, &parentOut, &children, &count))
            continue;
        // XQueryTree lists children bottom to top; counting down tests the topmost first.
        for (unsigned index = count; index-- > 0;) {
            ++visited;
            if (HasState(children[index])) {
                const ::Window found = children[index];
                XFree(children);
                return found;
            }
            // The frame has depth 0, so children and grandchildren are queued with 1 and 2, and
            // windows down to the third level are tested.
            if (depth + 1 < kFrameDepth)
                pending.emplace_back(children[index], depth + 1);
        }
        if (children)
            XFree(children);
    }
    return frame;
}

unsigned long X11ClientWindows::ProcessOf(::Window window)
{
    const X11Property pid(m_display, window, m_netWmPid, 1, XA_CARDINAL);
    const auto items = pid.Items<unsigned long>();
    return items.empty() ? 0 : items[0];
}

bool X11ClientWindows::Exists(HWND window)
{
    if (!Owns(window))
        return false;
    XWindowAttributes attributes {};
    return XGetWindowAttributes(m_display, WindowOf(window), &attributes) != 0;
}

std::u16string X11ClientWindows::Text(HWND window)
{
    if (!Owns(window))
        return {};
    const X11Property name(m_display, WindowOf(window), m_netWmName, 1024, m_utf8String);
    const auto bytes = name.Bytes();
    // A missing or empty _NET_WM_NAME falls through to the older WM_NAME.
    if (!bytes.empty())
        return Utf8ToWide(std::string(bytes.begin(), bytes.end()));
    char* plain = nullptr;
    std::u16string text;
    if (XFetchName(m_display, WindowOf(window), &plain) && plain)
        text = Utf8ToWide(plain);
    if (plain)
        XFree(plain);
    return text;
}

std::u16string X11ClientWindows::ClassName(HWND window)
{
    if (!Owns(window))
        return {};
    const ::Window x11Window = WindowOf(window);
    // 0 means no pid is known, and a larger value would be cut by the DWORD cast; both go straight
    // to WM_CLASS.
    if (const unsigned long pid = ProcessOf(x11Window); pid != 0 && pid <= 0xFFFFFFFFul) {
        std::u16string assigned = AssignedForeignWindowClass(DWORD(pid));
        if (!assigned.empty())
            return assigned;
    }
    XClassHint hint {};
    std::u16string className;
    if (XGetClassHint(m_display, x11Window, &hint)) {
        if (hint.res_class)
            className = Utf8ToWide(hint.res_class);
        // Xlib allocates both strings, so the unused name has to be freed too.
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    return className;
}

bool X11ClientWindows::IsVisible(HWND window)
{
    if (!Owns(window))
        return false;
    XWindowAttributes attributes {};
    // IsViewable needs every ancestor mapped as well, so a client inside an unmapped frame is not
    // visible.
    return XGetWindowAttributes(m_display, WindowOf(window), &attributes) != 0
        && attributes.map_state == IsViewable;
}
