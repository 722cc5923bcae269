/*
 * Keeps one small X window per tray icon inside the desktop's tray host and turns pointer activity
 * on it into queued input. Add creates the window, gives it size hints, embedding info and a
 * title, and only then asks the host to dock it. Nothing is drawn at that point: Handle paints
 * once the server reports the window mapped, resized or exposed, because the host decides its
 * size. The stored description links the caller's window and id to the X window, so Modify and
 * Remove search by the former and Handle by the latter.
 */
#include "platform/x11/X11Tray.h"

#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "platform/gdi/Icon.h"
#include "platform/x11/X11CoreLink.h"
#include "platform/x11/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>

namespace {

constexpr long kRequestDock = 0;
// Flag for the second word of _XEMBED_INFO. It asks the embedding host to map the window, and no
// code here maps it directly.
constexpr unsigned long kXembedMapped = 1;
constexpr int kIconSize = 24; // until the tray host gives the window its size
// In milliseconds, compared with differences of GetTickCount64; a gap of exactly this length still
// counts as a double click.
constexpr std::uint64_t kDoubleClickTime = 500;

// The icon's premultiplied ARGB word at (x, y) of the icon scaled to width x height.
std::uint32_t ScaledPixel(const IconImage& image, int x, int y, int width, int height)
{
    // Nearest-neighbour sampling. Multiplying before dividing keeps the fraction: for a 16-pixel
    // icon in a 24-pixel window, x = 1 gives 16 / 24 = 0, x = 2 gives 1 and x = 23 gives 15, the
    // last column. The result stays inside the image as long as x < width and y < height, and both
    // sizes must be above zero.
    const int row = y * image.height / height;
    const int column = x * image.width / width;
    return image.argb[std::size_t(row * image.width + column)];
}

} // namespace

// The selection name carries the screen number, so screen 0 looks for _NET_SYSTEM_TRAY_S0. Passing
// False creates atoms that do not exist yet, so they are valid even before a tray host has run.
X11Tray::X11Tray(Display* display, int screen, ::Window root)
    : m_display(display)
    , m_screen(screen)
    , m_root(root)
    , m_selection(
          XInternAtom(display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False))
    , m_opcode(XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False))
    , m_manager(XInternAtom(display, "MANAGER", False))
    , m_xembedInfo(XInternAtom(display, "_XEMBED_INFO", False))
    , m_netWmName(XInternAtom(display, "_NET_WM_NAME", False))
    , m_utf8(XInternAtom(display, "UTF8_STRING", False))
    , m_visual(XInternAtom(display, "_NET_SYSTEM_TRAY_VISUAL", False))
{
}

// Sends requests for each remaining icon, so the display connection must still be open here.
X11Tray::~X11Tray()
{
    for (const Icon& icon : m_icons)
        DestroyWindowOf(icon);
}

// Frees only the server's resources; the caller drops the entry from m_icons. The colormap is 0
// for an icon that uses its parent's visual.
void X11Tray::DestroyWindowOf(const Icon& icon)
{
    XDestroyWindow(m_display, icon.window);
    if (icon.colormap)
        XFreeColormap(m_display, icon.colormap);
}

// Returns null unless the host's window holds exactly one visual ID and that visual has the
// expected layout; Add then falls back to the parent's visual.
Visual* X11Tray::ArgbVisual(::Window manager) const
{
    VisualID id = 0;
    const X11Property hint(m_display, manager, m_visual, 1, XA_VISUALID);
    if (const auto items = hint.Items<const unsigned long>(); items.size() == 1)
        id = VisualID(items[0]);
    if (id == 0)
        return nullptr;
    XVisualInfo wanted {};
    wanted.visualid = id;
    wanted.screen = m_screen;
    int found = 0;
    XVisualInfo* infos
        = XGetVisualInfo(m_display, VisualIDMask | VisualScreenMask, &wanted, &found);
    Visual* visual = nullptr;
    // Only a true 32-bit ARGB visual: the alpha sits above the usual colour masks.
    if (infos && found > 0 && infos[0].depth == 32 && infos[0].c_class == TrueColor
        && infos[0].red_mask == 0xFF0000 && infos[0].green_mask == 0xFF00
        && infos[0].blue_mask == 0xFF)
        visual = infos[0].visual;
    // This frees the array of descriptions only. The Visual itself belongs to the display, so the
    // returned pointer stays valid.
    if (infos)
        XFree(infos);
    return visual;
}

::Window X11Tray::Manager() const
{
    return XGetSelectionOwner(m_display, m_selection);
}

bool X11Tray::Add(const TrayIconDescription& description)
{
    // Without a host nothing is stored, so a host that appears later does not bring this icon up;
    // the caller has to add it again.
    const ::Window manager = Manager();
    if (manager == None)
        return false;
    XSetWindowAttributes attributes {};
    // Used by the fallback window only: the tray's own background then shows wherever the icon is
    // not drawn. The ARGB branch selects the background pixel instead.
    attributes.background_pixmap = ParentRelative;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask
        | StructureNotifyMask;
    Icon icon;
    icon.description = description;
    if (Visual* argb = ArgbVisual(manager)) {
        // Transparent where the icon is: the tray composites the window by its alpha.
        icon.colormap = XCreateColormap(m_display, m_root, argb, AllocNone);
        attributes.colormap = icon.colormap;
        // A window whose depth differs from its parent's needs its own colormap and an explicit
        // border pixel, even with a border of width 0; the inherited defaults would make the
        // server refuse it with BadMatch.
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        icon.window = XCreateWindow(m_display, m_root, 0, 0, kIconSize, kIconSize, 0, 32,
            InputOutput, argb, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    } else {
        icon.window = XCreateWindow(m_display, m_root, 0, 0, kIconSize, kIconSize, 0,
            CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    }
    // Hosts that embed through a socket size the icon by these hints only (without them, one
    // pixel wide); the others take the window's own size.
    XSizeHints hints {};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = hints.base_width = kIconSize;
    hints.min_height = hints.base_height = kIconSize;
    XSetWMNormalHints(m_display, icon.window, &hints);
    // Xlib takes format-32 property data as an array of longs, even where a long has 64 bits,
    // hence this type. The first word is the protocol version, the second the flags.
    const unsigned long info[2] = {0, kXembedMapped};
    XChangeProperty(m_display, icon.window, m_xembedInfo, m_xembedInfo, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(info), 2);
    SetTip(icon);
    Dock(icon, manager);
    m_icons.push_back(icon);
    return true;
}

// The request is a client message to the host's window with the icon window in the third data
// word. No reply is awaited, so the flush makes sure it leaves now.
void X11Tray::Dock(const Icon& icon, ::Window manager)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = manager;
    event.xclient.message_type = m_opcode;
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = kRequestDock;
    event.xclient.data.l[2] = long(icon.window);
    XSendEvent(m_display, manager, False, NoEventMask, &event);
    XFlush(m_display);
}

void X11Tray::SetTip(const Icon& icon)
{
    const std::string tip = WideToUtf8(icon.description.tip);
    XChangeProperty(m_display, icon.window, m_netWmName, m_utf8, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(tip.data()), int(tip.size()));
}

// An icon is identified by the pair of window and id; an unknown pair changes nothing. The X
// window, its docking and the click state are kept.
void X11Tray::Modify(const TrayIconDescription& description)
{
    for (Icon& icon : m_icons) {
        if (icon.description.window == description.window
            && icon.description.id == description.id) {
            icon.description = description;
            SetTip(icon);
            Paint(icon);
        }
    }
}

void X11Tray::Remove(HWND window, UINT id)
{
    // The predicate also destroys the window, so the X resources go together with the entry that
    // names them.
    std::erase_if(m_icons, [&](const Icon& icon) {
        if (icon.description.window != window || icon.description.id != id)
            return false;
        DestroyWindowOf(icon);
        return true;
    });
}

// The pointer leads into m_icons and is good only until an icon is added or removed.
X11Tray::Icon* X11Tray::Find(::Window window)
{
    for (Icon& icon : m_icons) {
        if (icon.window == window)
            return &icon;
    }
    return nullptr;
}

// Size and depth are asked from the server on each call, since the host may have resized the
// window. Depth 32 takes the alpha path, depth 24 the masked one, and other depths stay unpainted.
void X11Tray::Paint(const Icon& icon)
{
    const IconImage* image = GetIconImage(icon.description.icon);
    XWindowAttributes attributes {};
    if (!image || image->width <= 0 || !XGetWindowAttributes(m_display, icon.window, &attributes)
        || attributes.width <= 0 || attributes.height <= 0)
        return;
    if (attributes.depth == 32) {
        PaintArgb(icon, *image, attributes.visual, attributes.width, attributes.height);
        return;
    }
    if (attributes.depth != 24)
        return;
    // The masked put below leaves transparent pixels untouched, so without clearing, parts of the
    // previous icon would remain there.
    XClearWindow(m_display, icon.window);
    const int width = attributes.width;
    const int height = attributes.height;
    // Scaled to the window; pixels at least half opaque are drawn, the tray shows through the rest.
    std::vector<std::uint32_t> pixels(std::size_t(width * height));
    const Pixmap mask = XCreatePixmap(m_display, icon.window, unsigned(width), unsigned(height), 1);
    GC maskGc = XCreateGC(m_display, mask, 0, nullptr);
    // A new pixmap has undefined contents, so the mask is zeroed before single points are set.
    XSetForeground(m_display, maskGc, 0);
    XFillRectangle(m_display, mask, maskGc, 0, 0, unsigned(width), unsigned(height));
    XSetForeground(m_display, maskGc, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = ScaledPixel(*image, x, y, width, height);
            const std::uint32_t alpha = pixel >> 24;
            if (alpha < 0x80)
                continue;
            // Undoes the premultiplication, because this window has no alpha. For 0x80400000 alpha
            // is 128 and red 64, giving 64 * 255 / 128 = 127. The cap stops a channel larger than
            // its alpha from spilling into its neighbour, and the threshold above rules out a
            // division by zero.
            const auto straight = [&](int shift) {
                return std::min<std::uint32_t>(0xFF, ((pixel >> shift) & 0xFF) * 0xFF / alpha)
                    << shift;
            };
            pixels[std::size_t(y * width + x)] = straight(16) | straight(8) | straight(0);
            XDrawPoint(m_display, mask, maskGc, x, y);
        }
    }
    PutPixels(icon, attributes.visual, 24, pixels, width, height, mask);
    XFreeGC(m_display, maskGc);
    XFreePixmap(m_display, mask);
}

void X11Tray::PaintArgb(
    const Icon& icon, const IconImage& image, Visual* visual, int width, int height)
{
    // The icon's premultiplied ARGB words are the visual's pixels, scaled to the window.
    std::vector<std::uint32_t> pixels(std::size_t(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)] = ScaledPixel(image, x, y, width, height);
    }
    // No clear and no mask are needed: each pixel of the window is replaced, its alpha included.
    PutPixels(icon, visual, 32, pixels, width, height, None);
}

void X11Tray::PutPixels(const Icon& icon, Visual* visual, unsigned depth,
    std::vector<std::uint32_t>& pixels, int width, int height, Pixmap clip)
{
    // The image borrows the vector's storage, with rows of width * 4 bytes and no padding.
    XImage* ximage = XCreateImage(m_display, visual, depth, ZPixmap, 0,
        reinterpret_cast<char*>(pixels.data()), unsigned(width), unsigned(height), 32, width * 4);
    if (!ximage)
        return;
    // Declares the words as stored low byte first; Xlib converts them when the server uses another
    // order.
    ximage->byte_order = LSBFirst;
    GC gc = XCreateGC(m_display, icon.window, 0, nullptr);
    if (clip != None)
        XSetClipMask(m_display, gc, clip);
    XPutImage(m_display, icon.window, gc, ximage, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(m_display, gc);
    // XDestroyImage would otherwise free the pixel memory, which the vector owns.
    ximage->data = nullptr;
    XDestroyImage(ximage);
}

// Events on an icon window are consumed even when they produce no message; those of other windows
// return false, so the caller can pass them on.
bool X11Tray::Handle(const XEvent& event)
{
    // A tray host that appears later announces itself: the icons dock there.
    if (event.type == ClientMessage && event.xclient.window == m_root
        && event.xclient.message_type == m_manager
        && Atom(event.xclient.data.l[1]) == m_selection) {
        for (const Icon& icon : m_icons)
            Dock(icon, ::Window(event.xclient.data.l[2]));
        return true;
    }
    Icon* icon = Find(event.xany.window);
    if (!icon)
        return false;
    UINT message = 0;
    switch (event.type) {
    case Expose:
    case ConfigureNotify:
    case MapNotify:
        // ConfigureNotify carries a size change, so painting again rescales the icon.
        Paint(*icon);
        return true;
    case MotionNotify:
        message = WM_MOUSEMOVE;
        break;
    case ButtonPress:
    case ButtonRelease: {
        const unsigned button = event.xbutton.button;
        // Other buttons, such as the wheel's 4 and 5, are swallowed without a message.
        if (button != Button1 && button != Button3)
            return true;
        const UINT down = button == Button1 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        if (event.type == ButtonRelease) {
            // The Windows messages are consecutive: WM_LBUTTONDOWN is 0x201, its release 0x202 and
            // its double click 0x203; the right button runs from 0x204 to 0x206.
            message = down + 1;
            break;
        }
        const std::uint64_t now = GetTickCount64();
        const bool twice
            = icon->lastButton == int(button) && now - icon->lastPress <= kDoubleClickTime;
        message = twice ? down + 2 : down;
        // A double click clears the remembered button so that a third quick press starts afresh:
        // left presses at 0, 300 and 600 ms give down, double click, down.
        icon->lastButton = twice ? -1 : int(button);
        icon->lastPress = now;
        break;
    }
    default:
        return true;
    }
    RawInput input;
    input.kind = RawInputKind::TrayEvent;
    input.trayId = icon->description.id;
    input.trayMessage = message;
    X11QueueInput(std::move(input));
    return true;
}
