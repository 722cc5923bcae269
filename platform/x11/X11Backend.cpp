/*
 * Turns window core requests into Xlib calls and X events into RawInput records for the core's
 * queue. State owns the display connection, the host windows and the helpers for selections, tray,
 * drag and drop and shared memory; the public methods look a host up by id and act on its window.
 * Wait is the pump: it flushes requests, lets Drain translate what has arrived, then sleeps on the
 * X socket and a wake-up pipe. Open must succeed first, since it builds the helpers that Drain
 * uses without checking.
 */
#include "platform/x11/X11Backend.h"

#include "platform/base/Clock.h"
#include "platform/base/UniqueFd.h"
#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ipc/IpcChannel.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/FormatSet.h"
#include "platform/win/Cursors.h"
#include "platform/win/UsLayout.h"
#include "platform/x11/DisplayBackend.h"
#include "platform/x11/X11ClientWindows.h"
#include "platform/x11/X11CoreLink.h"
#include "platform/x11/X11DragSource.h"
#include "platform/x11/X11Drops.h"
#include "platform/x11/X11InputContext.h"
#include "platform/x11/X11KeyEvents.h"
#include "platform/x11/X11KeyTable.h"
#include "platform/x11/X11Property.h"
#include "platform/x11/X11Selections.h"
#include "platform/x11/X11SharedPresenter.h"
#include "platform/x11/X11Tray.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr long kPointerWatchInterval = 50; // milliseconds between pointer polls for the hook
constexpr int kWheelStep = 120;
// What each host window asks the server to report. StructureNotifyMask brings the configure, map
// and unmap events that keep a host's rectangle and mapped flag current, and FocusChangeMask the
// events from which Drain works out activation.
constexpr long kHostEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
    | KeyPressMask | KeyReleaseMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask
    | StructureNotifyMask;

// Xlib's default handler ends the process; a window that vanished under a request (a window
// manager's reparenting, a refused focus) is no reason to.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

std::atomic<DisplayLostCallback> g_displayLost {nullptr};

// The connection to the display is gone (the server ended, the session closed): Xlib cannot go
// on, so the program's callback saves what it must and the process ends with status 1.
int DisplayLost(Display*)
{
    // Taking the callback out with an exchange means it runs at most once, even if the callback
    // itself touches the display and lands here again.
    const DisplayLostCallback callback = g_displayLost.exchange(nullptr);
    std::fprintf(stderr, "the connection to the display was lost\n");
    if (callback)
        callback();
    // Unlike exit, _exit runs no atexit handlers or static destructors, which might still try to
    // use the dead connection.
    _exit(1);
}

// InternAtoms fills this struct by copying an array over it, so the members must stay in the same
// order as its list of names. A new atom needs an entry at the same position in both.
struct Atoms {
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom netWmPing;
    Atom netWmName;
    Atom netWmIcon;
    Atom netWmPid;
    Atom netWmState;
    Atom netWmStateAbove;
    Atom netWmWindowType;
    Atom typeNormal;
    Atom typeDialog;
    Atom typeUtility;
    Atom netActiveWindow;
    Atom netSupportingWmCheck;
    Atom netWorkarea;
    Atom netCurrentDesktop;
    Atom motifWmHints;
    Atom utf8String;
};

Atoms InternAtoms(Display* display)
{
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_NAME",
        "_NET_WM_ICON", "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK",
        "_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_MOTIF_WM_HINTS", "UTF8_STRING"};
    constexpr int count = sizeof(names) / sizeof(names[0]);
    std::array<Atom, count> atoms {};
    // False asks the server to create a name it does not know yet, so one round trip gives an atom
    // for each entry.
    XInternAtoms(display, const_cast<char**>(names), count, False, atoms.data());
    Atoms result;
    // This catches a member without a name or a name without a member. It cannot catch two entries
    // in a different order, which would silently swap atoms.
    static_assert(sizeof(Atoms) == sizeof(atoms));
    std::memcpy(&result, atoms.data(), sizeof(result));
    return result;
}

// The window manager's hints for decorations: flags, functions, decorations, input mode, status.
struct MotifHints {
    // Xlib takes format 32 property data as an array of long, whatever the size of long, so each
    // member is a long type. CreateHost writes the struct as 5 items, a count that must follow any
    // change here.
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long kMotifDecorationsFlag = 2;

// The system cursors (IDC_ ids) and their shapes in the cursor font.
constexpr std::array<std::pair<unsigned, unsigned>, 11> kCursorShapes {{
    {32512, XC_left_ptr},
    {32513, XC_xterm},
    {32514, XC_watch},
    {32515, XC_crosshair},
    {32642, XC_bottom_right_corner},
    {32643, XC_bottom_left_corner},
    {32644, XC_sb_h_double_arrow},
    {32645, XC_sb_v_double_arrow},
    {32646, XC_fleur},
    {32649, XC_hand2},
    {32651, XC_question_arrow},
}};

// One top-level X window and what is remembered about it. The window handle is not released by
// this struct; DestroyHost and State's destructor do that, after dropping the input context.
struct Host {
    ::Window window = 0;
    // Its rect is the last known placement in root coordinates: MoveHost writes it when asking,
    // HandleConfigure when the server reports something else.
    HostDescription description;
    // Zero in both directions means no minimum; the limits are kept because WriteNormalHints
    // rewrites the whole property each time.
    SIZE minimum {0, 0};
    std::optional<SIZE> maximum;
    std::unique_ptr<X11InputContext> inputContext;
    // Decides whether SetStateAbove has to ask the window manager or can simply write the
    // property. ShowHost sets it at once and the map and unmap events correct it later.
    bool mapped = false;
    // The request number of our last move or resize: a configure event the server sent before
    // processing it tells of an older place and is left alone, or two moves in flight would
    // answer each other for ever.
    unsigned long placedAt = 0;
};

// Works on UTF-16 units: U+00E9 becomes the byte E9, U+03A9 becomes a question mark, and a
// character outside the basic plane becomes two question marks, one for each surrogate.
std::string Latin1Of(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char16_t unit : text)
        result.push_back(unit < 0x100 ? char(unit) : '?');
    return result;
}

// Rectangles that only touch have no common area: {0,0,100,50} and {100,0,200,50} give left 100
// and right 100, so the result is the all-zero rectangle. Callers test for right greater than
// left.
RECT Intersection(const RECT& a, const RECT& b)
{
    RECT result {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
    if (result.right <= result.left || result.bottom <= result.top)
        return RECT {0, 0, 0, 0};
    return result;
}

std::uint64_t Now()
{
    return GetTickCount64();
}

// The key's characters in the layout the program activated for itself (the desktop's layout
// stays as it is), for the modifiers the event carries; nothing while a dead key waits.
std::u16string OwnLayoutCharacters(const XKeyEvent& event, HKL layout)
{
    // The key state array follows the Windows convention: 0x80 marks a key held down, 0x01 a lock
    // that is switched on.
    std::array<BYTE, 256> keys {};
    const unsigned altGr = XkbKeysymToModifiers(event.display, XK_ISO_Level3_Shift);
    if (event.state & ShiftMask)
        keys[VK_SHIFT] = 0x80;
    if (event.state & LockMask)
        keys[VK_CAPITAL] = 0x01;
    if (event.state & ControlMask)
        keys[VK_CONTROL] = 0x80;
    if (event.state & Mod1Mask)
        keys[VK_MENU] = 0x80;
    // When no key produces the level 3 shift the mask is 0, and without the first test the
    // comparison would hold for every event and AltGr would seem held all the time.
    if (altGr != 0 && (event.state & altGr) == altGr)
        keys[VK_RMENU] = 0x80;
    std::array<WCHAR, 8> text {};
    // X keycodes start at 8, so keycode 38 is passed as scan code 30. A negative result reports a
    // dead key and 0 no character; both end as an empty string.
    const int length
        = ToUnicodeEx(0, event.keycode - 8, keys.data(), text.data(), int(text.size()), 0, layout);
    return length > 0 ? std::u16string(text.data(), std::size_t(length)) : std::u16string();
}

} // namespace

// All that belongs to one display connection. The helpers and the callbacks made in Open keep
// pointers into this object, which is why it lives on the heap and is moved only by its
// unique_ptr.
struct X11Backend::State {
    Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    ::Window utility = 0;
    XIM inputMethod = nullptr;
    Atoms atoms {};
    // Both ends are non-blocking: Wake may write while the pipe is full, and Wait reads until
    // nothing is left.
    std::array<UniqueFd, 2> wakePipe; // read end, write end
    // A map keeps its elements in place, so a Host pointer from Find stays good while other hosts
    // come and go, until that host itself is erased.
    std::map<HostId, Host> hosts;
    // Starts at 1 because 0 means no host in HostOf, focusedHost and the queued input. Ids count
    // up and are not handed out again after DestroyHost.
    HostId nextHost = 1;
    std::map<unsigned, Cursor> systemCursors;
    std::map<HCURSOR, Cursor> imageCursors;
    // The cursor last chosen, 0 for the inherited one. CreateHost gives it to windows made after
    // the SetCursor call.
    Cursor currentCursor = 0;
    bool hasXinerama = false;
    // What the core was last told about the focus. Drain compares the events of a batch with this
    // and focusedHost, and queues an AppFocus input only for a change or a loss.
    bool appFocused = false;
    HostId focusedHost = 0;
    unsigned numLockMask = 0;
    X11ComposeState compose;
    bool watchingPointer = false;
    // A position the first poll is not expected to match, so that poll reports the pointer even if
    // it has not moved.
    POINT watchedPoint {-1, -1};
    std::uint64_t nextPointerPoll = 0;
    std::string programName = "pandrik";
    std::unique_ptr<X11Selections> selections;
    std::unique_ptr<X11Tray> tray;
    std::unique_ptr<X11Drops> drops;
    std::unique_ptr<X11DragSource> dragSource;
    std::unique_ptr<X11SharedPresenter> shared;
    std::unique_ptr<X11ClientWindows> clients;
    // Borrowed: whoever calls AttachChannel keeps the channel alive while this backend uses it.
    // Null means there is no channel.
    IpcChannel* channel = nullptr;
    std::function<void()> primaryChanged;

    // Releases what depends on the connection before closing it. Input contexts go before their
    // windows and before the input method they were made from; a State whose display never opened
    // has nothing to release.
    ~State()
    {
        if (!display)
            return;
        for (auto& [id, host] : hosts) {
            host.inputContext.reset();
            XDestroyWindow(display, host.window);
        }
        for (auto& [id, cursor] : systemCursors)
            XFreeCursor(display, cursor);
        for (auto& [handle, cursor] : imageCursors)
            XFreeCursor(display, cursor);
        shared.reset();
        clients.reset();
        // The drag source and the drop handler were built with a reference to the selections
        // object, so they go before it.
        dragSource.reset();
        drops.reset();
        selections.reset();
        tray.reset();
        if (inputMethod)
            XCloseIM(inputMethod);
        XDestroyWindow(display, utility);
        XCloseDisplay(display);
    }

    Host* Find(HostId id)
    {
        const auto found = hosts.find(id);
        return found == hosts.end() ? nullptr : &found->second;
    }

    const Host* Find(HostId id) const
    {
        const auto found = hosts.find(id);
        return found == hosts.end() ? nullptr : &found->second;
    }

    // Returns 0 for a window that is not a host, such as the root or the utility window. Find(0)
    // is always null, so the two calls can be chained without a test between them.
    HostId HostOf(::Window window) const
    {
        for (const auto& [id, host] : hosts) {
            if (host.window == window)
                return id;
        }
        return 0;
    }

    // Sets the class, the process id and the machine name. The process id only means something
    // together with the machine that it counts on, since an X client may run on another computer
    // than the display.
    void SetProgramProperties(::Window window)
    {
        XClassHint hint;
        std::string name = programName;
        hint.res_name = name.data();
        hint.res_class = name.data();
        XSetClassHint(display, window, &hint);
        // A long rather than a pid_t, because Xlib reads format 32 data as longs.
        const long pid = long(getpid());
        XChangeProperty(display, window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&pid), 1);
        // The array starts zeroed and gethostname may fill all but its last byte, so the name is
        // terminated even when it was cut short.
        std::array<char, 256> machine {};
        gethostname(machine.data(), machine.size() - 1);
        XTextProperty text;
        char* machineName = machine.data();
        if (XStringListToTextProperty(&machineName, 1, &text)) {
            XSetWMClientMachine(display, window, &text);
            XFree(text.value);
        }
    }

    // The placement as the user's (window managers keep it) and the size limits.
    void WriteNormalHints(const Host& host)
    {
        const RECT& rect = host.description.rect;
        XSizeHints hints {};
        hints.flags = USPosition | USSize;
        hints.x = rect.left;
        hints.y = rect.top;
        hints.width = rect.right - rect.left;
        hints.height = rect.bottom - rect.top;
        // One limited direction is enough to send a minimum; the other then becomes 1. A minimum
        // of 200 by 0 is sent as 200 by 1.
        if (host.minimum.cx > 0 || host.minimum.cy > 0) {
            hints.flags |= PMinSize;
            hints.min_width = std::max(1L, long(host.minimum.cx));
            hints.min_height = std::max(1L, long(host.minimum.cy));
        }
        if (host.maximum) {
            hints.flags |= PMaxSize;
            hints.max_width = std::max(1L, long(host.maximum->cx));
            hints.max_height = std::max(1L, long(host.maximum->cy));
        }
        XSetWMNormalHints(display, host.window, &hints);
    }

    // Before mapping, the window manager reads the state from the property, so writing it is
    // enough. Once the window is mapped the manager owns the state and has to be asked with a
    // message to the root window. The property write replaces the whole list, which is fine while
    // above is the one state set here.
    void SetStateAbove(const Host& host, bool above)
    {
        if (above) {
            XChangeProperty(display, host.window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(&atoms.netWmStateAbove), 1);
        } else {
            XDeleteProperty(display, host.window, atoms.netWmState);
        }
        if (!host.mapped)
            return;
        // A mapped window's state changes through the window manager.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = host.window;
        event.xclient.message_type = atoms.netWmState;
        event.xclient.format = 32;
        // 1 adds the state and 0 removes it. The last value says that the request comes from a
        // normal application.
        event.xclient.data.l[0] = above ? 1 : 0;
        event.xclient.data.l[1] = long(atoms.netWmStateAbove);
        event.xclient.data.l[3] = 1;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    // Asks the root window anew on each call, so a window manager that starts or ends while the
    // program runs is noticed.
    bool HasWindowManager()
    {
        const X11Property check(display, root, atoms.netSupportingWmCheck, 1, XA_WINDOW);
        return check.Items<::Window>().size() == 1;
    }

    // The current desktop's work area, or none.
    std::optional<RECT> WorkArea()
    {
        // Desktop 0 is assumed when the property for the current desktop is missing.
        long desktop = 0;
        const X11Property current(display, root, atoms.netCurrentDesktop, 1, XA_CARDINAL);
        if (const auto items = current.Items<const long>(); items.size() == 1)
            desktop = items[0];
        const X11Property areas(display, root, atoms.netWorkarea, 1024, XA_CARDINAL);
        const auto values = areas.Items<const long>();
        // The areas come as x, y, width and height for each desktop. Desktop 1 needs at least 8
        // values and uses items 4 to 7: 0, 24, 1920, 1056 becomes the rectangle 0, 24, 1920, 1080.
        if (desktop < 0 || values.size() < std::size_t(desktop + 1) * 4)
            return std::nullopt;
        const long* area = values.data() + desktop * 4;
        return RECT {
            LONG(area[0]), LONG(area[1]), LONG(area[0] + area[2]), LONG(area[1] + area[3])};
    }

    // Gives an X cursor that State owns, so callers must not free it; 0 stands for a null handle.
    // System handles are tried first, then cursors already built from an image, and last a new one
    // is built through XRender. If a step of that fails the arrow is returned but not stored under
    // the handle, so a later call tries again.
    Cursor CursorFor(HCURSOR handle)
    {
        if (!handle)
            return 0;
        // A system cursor is the shared handle LoadCursorW gives for its id.
        for (const auto& [id, shape] : kCursorShapes) {
            if (LoadCursorW(nullptr, MAKEINTRESOURCEW(id)) == handle)
                return SystemCursor(id);
        }
        const auto found = imageCursors.find(handle);
        if (found != imageCursors.end())
            return found->second;
        const IconImage* image = GetIconImage(handle);
        if (!image || image->width <= 0 || image->height <= 0)
            return SystemCursor(32512);
        XImage* pixels = XCreateImage(display, visual, 32, ZPixmap, 0, nullptr,
            unsigned(image->width), unsigned(image->height), 32, image->width * 4);
        if (!pixels)
            return SystemCursor(32512);
        // XImage wants a writable pointer, so it gets a copy. The copy has to live until XPutImage
        // has read it.
        std::vector<std::uint32_t> argb = image->argb;
        pixels->data = reinterpret_cast<char*>(argb.data());
        const Pixmap pixmap
            = XCreatePixmap(display, root, unsigned(image->width), unsigned(image->height), 32);
        // A GC works only with drawables of the depth it was made for, so the screen's default GC,
        // of depth 24, cannot draw on this 32-bit pixmap.
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XPutImage(display, pixmap, gc, pixels, 0, 0, 0, 0, unsigned(image->width),
            unsigned(image->height));
        XFreeGC(display, gc);
        // XDestroyImage would free the data with the image, but the vector owns it.
        pixels->data = nullptr;
        XDestroyImage(pixels);
        // Render's ARGB32 is premultiplied, as the icon's pixels are, so they go over unchanged.
        // SetHostIcon has to convert the same kind of data because its property wants straight
        // colours.
        XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardARGB32);
        Cursor cursor = 0;
        if (format) {
            const Picture picture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
            cursor = XRenderCreateCursor(
                display, picture, unsigned(image->hotspot.x), unsigned(image->hotspot.y));
            XRenderFreePicture(display, picture);
        }
        // The server keeps what the cursor needs, so picture and pixmap can go as soon as it
        // exists.
        XFreePixmap(display, pixmap);
        if (!cursor)
            return SystemCursor(32512);
        imageCursors[handle] = cursor;
        return cursor;
    }

    // An id outside the table gets the arrow. The result is stored under the id that was asked
    // for, so each id costs one server cursor at most.
    Cursor SystemCursor(unsigned id)
    {
        const auto found = systemCursors.find(id);
        if (found != systemCursors.end())
            return found->second;
        unsigned shape = XC_left_ptr;
        for (const auto& [cursorId, fontShape] : kCursorShapes) {
            if (cursorId == id)
                shape = fontShape;
        }
        const Cursor cursor = XCreateFontCursor(display, shape);
        systemCursors[id] = cursor;
        return cursor;
    }

    // Collects what the event says and lets the key translation make the raw inputs, which may be
    // several for one event. The compose state is carried from one key to the next, so events must
    // arrive here in their order. Characters are looked up for presses only.
    void QueueKey(XKeyEvent& event, bool filtered)
    {
        X11KeyFacts facts;
        facts.press = event.type == KeyPress;
        facts.keycode = event.keycode;
        // Index 0 is the key without modifiers, index 1 its shifted symbol. On a number pad key
        // the two are usually the navigation symbol and the digit, so the translation gets both
        // along with the Num Lock state.
        facts.keysym = XLookupKeysym(&event, 0);
        facts.keypadKeysym = XLookupKeysym(&event, 1);
        facts.numLock = (event.state & numLockMask) != 0;
        facts.shift = (event.state & ShiftMask) != 0;
        facts.filtered = filtered;
        facts.point = POINT {event.x_root, event.y_root};
        // A filtered event must not be looked up: the input method holds it.
        if (facts.press && !filtered)
            facts.characters = CharactersOf(event);
        for (RawInput& input : X11KeyEventToRaw(facts, compose))
            X11QueueInput(std::move(input));
    }

    // The input context follows the application's activation, so the input method composes only
    // for the host that has the keyboard.
    void FocusInputContext(HostId id, bool focused)
    {
        if (Host* host = Find(id); host && host->inputContext)
            host->inputContext->SetFocus(focused);
    }

    // Three sources in order: the layout the program activated for itself, the host's input
    // context, and plain XLookupString when the host has no context. The first that applies
    // decides alone, even when it yields no text.
    std::u16string CharactersOf(XKeyEvent& event)
    {
        if (const HKL own = KeyboardActiveLayout())
            return OwnLayoutCharacters(event, own);
        std::array<char, 64> buffer {};
        KeySym keysym = 0;
        const HostId id = HostOf(event.window);
        const Host* host = Find(id);
        if (host && host->inputContext) {
            XIC context = host->inputContext->Context();
            Status status = 0;
            int length = Xutf8LookupString(
                context, &event, buffer.data(), int(buffer.size()), &keysym, &status);
            // On overflow nothing was stored and the length returned is the size needed, so the
            // same event is looked up again with a buffer that fits.
            if (status == XBufferOverflow) {
                std::string large(std::size_t(length), '\0');
                length = Xutf8LookupString(context, &event, large.data(), length, &keysym, &status);
                return Utf8ToWide(std::string_view(large.data(), std::size_t(std::max(length, 0))));
            }
            if (status == XLookupChars || status == XLookupBoth)
                return Utf8ToWide(std::string_view(buffer.data(), std::size_t(length)));
            return {};
        }
        // Without an input method: Latin-1 from XLookupString.
        const int length
            = XLookupString(&event, buffer.data(), int(buffer.size()), &keysym, nullptr);
        std::u16string result;
        // Latin-1 codes equal the first 256 Unicode ones. The cast to unsigned keeps a byte such
        // as E9 from being sign-extended to FFE9.
        for (int index = 0; index < length; ++index)
            result.push_back(char16_t(static_cast<unsigned char>(buffer[std::size_t(index)])));
        return result;
    }

    // X reports the wheel as buttons 4 and 5, with a press and a release for each notch. Only the
    // press makes a wheel input, or each notch would count twice. Buttons above 5 are dropped.
    void QueueButton(const XButtonEvent& event, bool down)
    {
        RawInput input;
        input.point = POINT {event.x_root, event.y_root};
        switch (event.button) {
        case Button1:
        case Button2:
        case Button3:
            input.kind = RawInputKind::Button;
            // X counts left, middle, right as 1, 2, 3, while the core's numbers are left 0, right
            // 1, middle 2.
            input.button = event.button == Button1 ? 0 : event.button == Button3 ? 1 : 2;
            input.down = down;
            break;
        case Button4:
        case Button5:
            if (!down)
                return;
            input.kind = RawInputKind::Wheel;
            input.wheelDelta = event.button == Button4 ? kWheelStep : -kWheelStep;
            break;
        default:
            return;
        }
        X11QueueInput(input);
    }

    void QueueMove(int x, int y)
    {
        RawInput input;
        input.kind = RawInputKind::PointerMove;
        input.point = POINT {x, y};
        X11QueueInput(input);
    }

    // Records a new place or size and tells the core about it. Events older than our last own
    // request are dropped, and so are those that repeat the known rectangle, such as the answer to
    // MoveHost, which stored its rectangle beforehand.
    void HandleConfigure(const XConfigureEvent& event)
    {
        const HostId id = HostOf(event.window);
        Host* host = Find(id);
        if (!host || event.serial < host->placedAt)
            return;
        int x = event.x;
        int y = event.y;
        // A configure event sent by a window manager already carries root coordinates, so only the
        // server's own are translated.
        if (!event.send_event) {
            // A real ConfigureNotify is relative to the parent (a window manager's frame).
            ::Window child = 0;
            XTranslateCoordinates(display, event.window, root, 0, 0, &x, &y, &child);
        }
        const RECT rect {x, y, x + event.width, y + event.height};
        const RECT& known = host->description.rect;
        if (rect.left == known.left && rect.top == known.top && rect.right == known.right
            && rect.bottom == known.bottom)
            return;
        host->description.rect = rect;
        RawInput input;
        input.kind = RawInputKind::HostMoved;
        input.host = id;
        input.rect = rect;
        X11QueueInput(input);
    }

    // Handles the two protocols CreateHost announces. A close request is only queued: the window
    // stays until the core decides to destroy it.
    void HandleClientMessage(XClientMessageEvent& event)
    {
        if (event.message_type != atoms.wmProtocols || event.format != 32)
            return;
        const Atom protocol = Atom(event.data.l[0]);
        if (protocol == atoms.wmDeleteWindow) {
            RawInput input;
            input.kind = RawInputKind::CloseRequest;
            input.host = HostOf(event.window);
            if (input.host)
                X11QueueInput(input);
        } else if (protocol == atoms.netWmPing) {
            // The answer to a ping is the same message sent back to the root window with the
            // window field changed to the root; a manager that gets none may take the program for
            // hung.
            event.window = root;
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                reinterpret_cast<XEvent*>(&event));
        }
    }

    // Repairs the exposed part from the host's surface as it stands, without asking the
    // application to paint again.
    void HandleExpose(const XExposeEvent& event)
    {
        const HostId id = HostOf(event.window);
        const Surface* surface = id ? X11SurfaceOfHost(id) : nullptr;
        if (!surface)
            return;
        const RECT area {event.x, event.y, event.x + event.width, event.y + event.height};
        PresentArea(*Find(id), *surface, area);
    }

    void PresentArea(const Host& host, const Surface& surface, const RECT& requested)
    {
        // Clipping to the surface keeps both ways of copying from reading past its pixels. The
        // same coordinates then serve as source and target, because the surface and the window
        // share their top left corner.
        const RECT area = Intersection(requested, surface.Bounds());
        if (area.right <= area.left || surface.Format() != PixelFormat::Xrgb32)
            return;
        // Through shared memory when its segment is free, else copied in the request.
        if (shared && shared->Put(host.window, surface, area))
            return;
        // The surface's XRGB words are the visual's pixels (24-bit TrueColor, usual masks).
        XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, nullptr,
            unsigned(surface.Width()), unsigned(surface.Height()), 32, int(surface.Stride()));
        if (!image)
            return;
        image->byte_order = LSBFirst;
        // The image borrows the surface's memory. XPutImage only reads it, which is what makes the
        // const_cast acceptable.
        image->data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(surface.Row(0)));
        GC gc = DefaultGC(display, screen);
        XPutImage(display, host.window, gc, image, area.left, area.top, area.left, area.top,
            unsigned(area.right - area.left), unsigned(area.bottom - area.top));
        // Cleared first so that XDestroyImage does not free pixels the surface owns.
        image->data = nullptr;
        XDestroyImage(image);
    }

    // Reports the pointer wherever it is on the screen, also over other programs' windows, from
    // which no motion events reach us. A position equal to the last one seen queues nothing.
    void PollPointer()
    {
        ::Window rootReturn = 0;
        ::Window child = 0;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned mask = 0;
        if (!XQueryPointer(display, root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask))
            return;
        if (x == watchedPoint.x && y == watchedPoint.y)
            return;
        watchedPoint = POINT {x, y};
        QueueMove(x, y);
    }

    // The registered formats of clipboard data, each offered under its name; rich text also
    // under the name other programs know it by, without the terminator.
    std::vector<X11Selections::Extra> RegisteredTargets(const std::vector<FormatData>& data)
    {
        std::vector<X11Selections::Extra> extras;
        for (const FormatData& format : data) {
            std::array<WCHAR, 256> name {};
            // A format without a registered name cannot be offered as a target and is left out;
            // PublishClipboard passes the text separately.
            if (GetClipboardFormatNameW(format.format, name.data(), int(name.size())) <= 0)
                continue;
            const std::string bytes(format.bytes.begin(), format.bytes.end());
            const std::string utf8Name = WideToUtf8(name.data());
            extras.emplace_back(XInternAtom(display, utf8Name.c_str(), False), bytes);
            if (_wcsicmp(name.data(), u"Rich Text Format") == 0)
                extras.emplace_back(
                    XInternAtom(display, "text/rtf", False), bytes.substr(0, bytes.find('\0')));
        }
        return extras;
    }

    // Takes every pending event; focus events of one batch are settled at its end, so a focus
    // moving from one of our hosts to another is a transfer, not a loss.
    void PublishMonitors();

    // Keys released while another program had the focus must not stay down for us.
    void ResyncKeys()
    {
        // The server's answer is one bit for each keycode: keycode 38 is bit 6 of byte 4. Codes
        // below 8 are not used by X.
        std::array<char, 32> keys {};
        XQueryKeymap(display, keys.data());
        std::array<bool, 256> down {};
        for (unsigned keycode = 8; keycode < 256; ++keycode) {
            if ((keys[keycode / 8] & (1 << (keycode % 8))) == 0)
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(display, KeyCode(keycode), 0, 0);
            const X11Key key = TranslateX11Key(keycode, keysym);
            if (key.vk != 0)
                down[key.vk & 0xFF] = true;
            // Windows programs see AltGr as Control together with the right Alt key, so a held
            // AltGr also counts as Control down.
            if (key.altGr)
                down[VK_CONTROL] = true;
        }
        const auto indicator = [&](const char* name) {
            Bool on = False;
            XkbGetNamedIndicator(
                display, XInternAtom(display, name, False), nullptr, &on, nullptr, nullptr);
            return on == True;
        };
        // The lock lamps are read by name from the keyboard's indicators, as a lock may be on
        // while its key is up.
        X11ResyncKeyState(down, indicator("Caps Lock"), indicator("Num Lock"));
    }

    // Translates events until none is pending and returns whether there were any. Focus changes
    // are only noted in the loop and settled after it, so moving from one host to another inside a
    // batch reaches the core as one activation and not as a loss followed by a gain.
    bool Drain()
    {
        bool any = false;
        HostId focusIn = 0; // the host that gains the focus, 0 for none
        bool focusOut = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            any = true;
            if (event.type == KeyPress || event.type == KeyRelease) {
                // Key events go on even when the input method took them, marked as filtered, so
                // the key translation still learns of each press and release.
                QueueKey(event.xkey, XFilterEvent(&event, None) != False);
                continue;
            }
            // The first to claim the event ends the chain. The input method comes first, because
            // an event it filters must not be handled by anyone else.
            if (XFilterEvent(&event, None) || selections->Handle(event) || tray->Handle(event)
                || drops->Handle(event) || dragSource->Handle(event))
                continue;
            switch (event.type) {
            case Expose:
                HandleExpose(event.xexpose);
                break;
            case ConfigureNotify:
                HandleConfigure(event.xconfigure);
                break;
            case MapNotify:
                if (Host* host = Find(HostOf(event.xmap.window)))
                    host->mapped = true;
                break;
            case UnmapNotify:
                if (Host* host = Find(HostOf(event.xunmap.window)))
                    host->mapped = false;
                break;
            case MotionNotify:
                // Consecutive moves coalesce into the last.
                while (
                    XCheckTypedWindowEvent(display, event.xmotion.window, MotionNotify, &event)) { }
                QueueMove(event.xmotion.x_root, event.xmotion.y_root);
                break;
            case ButtonPress:
            case ButtonRelease:
                QueueButton(event.xbutton, event.type == ButtonPress);
                break;
            case LeaveNotify:
                // Leaving for a window that is not ours: the core recomputes mouse leave.
                if (event.xcrossing.mode == NotifyNormal
                    && event.xcrossing.detail != NotifyInferior)
                    QueueMove(event.xcrossing.x_root, event.xcrossing.y_root);
                break;
            case FocusIn:
            case FocusOut: {
                const XFocusChangeEvent& change = event.xfocus;
                // Grabs and ungrabs of the keyboard, including our own GrabKeyboard, also send
                // focus events although the focus has not moved. The inferior and pointer details
                // likewise do not mean that a host gained or lost the focus.
                if ((change.mode != NotifyNormal && change.mode != NotifyWhileGrabbed)
                    || change.detail == NotifyInferior || change.detail == NotifyPointer)
                    break;
                // The later event wins: out then in leaves a gain, in then out leaves a loss.
                if (event.type == FocusIn) {
                    focusIn = HostOf(change.window);
                    focusOut = false;
                } else {
                    focusOut = true;
                    focusIn = 0;
                }
                break;
            }
            case ClientMessage:
                HandleClientMessage(event.xclient);
                break;
            case PropertyNotify:
                if (event.xproperty.window == root
                    && (event.xproperty.atom == atoms.netWorkarea
                        || event.xproperty.atom == atoms.netCurrentDesktop))
                    PublishMonitors();
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            default:
                if (shared)
                    shared->Handle(event);
                break;
            }
        }
        // Needed only when coming from another program, since during a move between our own hosts
        // no key event was missed. It runs before the AppFocus input is queued.
        if (focusIn != 0 && !appFocused)
            ResyncKeys();
        if (focusIn != 0 && (!appFocused || focusedHost != focusIn)) {
            FocusInputContext(focusedHost, false);
            FocusInputContext(focusIn, true);
            appFocused = true;
            focusedHost = focusIn;
            RawInput input;
            input.kind = RawInputKind::AppFocus;
            input.active = true;
            input.host = focusIn;
            X11QueueInput(input);
        } else if (focusOut) {
            // Even when the focus we lose came in this same batch (our own request to focus a
            // host, answered just before another program took the focus): the window core
            // activated the host when it asked, so it must learn that the focus is gone.
            FocusInputContext(focusedHost, false);
            appFocused = false;
            focusedHost = 0;
            RawInput input;
            input.kind = RawInputKind::AppFocus;
            input.active = false;
            X11QueueInput(input);
        }
        return any;
    }
};

// Connects, checks the visual and builds the helpers. On failure it returns null and writes the
// reason through error, which must therefore point to a string; the State made so far cleans up as
// it goes out of scope. The helpers depend on each other: selections need the utility window, and
// the two drag helpers need the selections.
std::unique_ptr<X11Backend> X11Backend::Open(const char* displayName, std::string* error)
{
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(displayName);
    if (!state->display) {
        const char* name = displayName ? displayName : std::getenv("DISPLAY");
        *error = std::string("cannot open display \"") + (name ? name : "") + "\"";
        return nullptr;
    }
    // Both handlers are global to Xlib in this process, not tied to this display.
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(DisplayLost);
    Display* display = state->display;
    state->screen = DefaultScreen(display);
    state->root = RootWindow(display, state->screen);
    XVisualInfo found {};
    // PresentArea and CreateHost rely on this: surface words are sent as pixels without conversion
    // and windows are made with depth 24, so another depth or other colour masks cannot be served.
    if (!XMatchVisualInfo(display, state->screen, 24, TrueColor, &found)
        || DefaultDepth(display, state->screen) != 24 || found.red_mask != 0xFF0000
        || found.green_mask != 0xFF00 || found.blue_mask != 0xFF) {
        *error = "the display offers no 24-bit TrueColor visual";
        return nullptr;
    }
    state->visual = DefaultVisual(display, state->screen);
    state->atoms = InternAtoms(display);
    int eventBase = 0;
    int errorBase = 0;
    state->hasXinerama
        = XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display);
    Bool detectable = False;
    // With this a held key repeats as presses only; otherwise each repeat would also bring a
    // release, and the key would seem to go up and down.
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    XSetWindowAttributes attributes {};
    attributes.event_mask = PropertyChangeMask;
    // A tiny window that is not mapped here. It gives the selections and the drag source a window
    // of their own that does not depend on a host being open.
    state->utility = XCreateWindow(display, state->root, -10, -10, 1, 1, 0, 0, InputOnly,
        CopyFromParent, CWEventMask, &attributes);
    state->SetProgramProperties(state->utility);
    // Root property changes tell of the work area; structure events bring a new tray host.
    XSelectInput(display, state->root, PropertyChangeMask | StructureNotifyMask);
    state->tray = std::make_unique<X11Tray>(display, state->screen, state->root);
    // The callbacks outlive this function, so they take the plain pointer; the object keeps its
    // address when the unique_ptr is moved into the backend.
    State* raw = state.get();
    state->selections = std::make_unique<X11Selections>(
        display, state->utility, [raw](bool primary, ::Window owner) {
            if (primary) {
                if (raw->primaryChanged)
                    raw->primaryChanged();
                return;
            }
            // Another program's clipboard: its text, terminated, as the core's clipboard data.
            RawInput input;
            input.kind = RawInputKind::ClipboardChanged;
            input.owner = std::uint32_t(owner);
            // When the text cannot be read the change is still queued, just without data. The text
            // "ab" goes in as three units, so 6 bytes with its terminator.
            if (const std::optional<std::string> text = raw->selections->Read(false)) {
                std::u16string wide = Utf8ToWide(*text);
                wide.push_back(u'\0');
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(wide.data());
                input.data.push_back(FormatData {
                    CF_UNICODETEXT, std::vector<std::uint8_t>(bytes, bytes + wide.size() * 2)});
            }
            X11QueueInput(std::move(input));
        });
    state->clients = std::make_unique<X11ClientWindows>(display, state->root,
        [raw](::Window window) { return window == raw->utility || raw->HostOf(window) != 0; });
    state->drops = std::make_unique<X11Drops>(display, *state->selections);
    state->dragSource = std::make_unique<X11DragSource>(
        display, state->utility, *state->selections, [raw](::Window window) {
            for (const auto& [id, host] : raw->hosts)
                if (host.window == window)
                    return true;
            return false;
        });
    // The input method follows the C locale, so this comes before XOpenIM. Only the character type
    // is set, which leaves number formatting as it was.
    std::setlocale(LC_CTYPE, "");
    if (XSupportsLocale()) {
        XSetLocaleModifiers("");
        // May stay null when no input method answers; typing then falls back to XLookupString in
        // CharactersOf.
        state->inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    state->numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);
    int wakeEnds[2];
    if (pipe2(wakeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = std::string("cannot create the wake-up pipe: ") + std::strerror(errno);
        return nullptr;
    }
    state->wakePipe[0].Reset(wakeEnds[0]);
    state->wakePipe[1].Reset(wakeEnds[1]);
    state->shared = X11SharedPresenter::Create(display, state->visual);
    state->PublishMonitors();
    return std::unique_ptr<X11Backend>(new X11Backend(std::move(state)));
}

X11Backend::X11Backend(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

X11Backend::~X11Backend() = default;

// Rebuilds the monitor list and the screen size, once at opening and again whenever the work area
// or the current desktop changes. There is always at least one monitor in the list.
void X11Backend::State::PublishMonitors()
{
    State& state = *this;
    std::vector<MonitorLayout> monitors;
    if (state.hasXinerama) {
        int count = 0;
        XineramaScreenInfo* screens = XineramaQueryScreens(state.display, &count);
        for (int index = 0; index < count; ++index) {
            const XineramaScreenInfo& info = screens[index];
            const RECT rect {
                info.x_org, info.y_org, info.x_org + info.width, info.y_org + info.height};
            // The first Xinerama screen is taken as the primary one. Its work area starts as the
            // whole monitor.
            monitors.push_back(MonitorLayout {rect, rect, index == 0});
        }
        if (screens)
            XFree(screens);
    }
    // Without Xinerama, or when it lists no screens, the whole X screen is a single monitor.
    if (monitors.empty()) {
        const RECT rect {0, 0, DisplayWidth(state.display, state.screen),
            DisplayHeight(state.display, state.screen)};
        monitors.push_back(MonitorLayout {rect, rect, true});
    }
    // The window manager gives one area for the whole desktop, so each monitor takes its part.
    // With two 1920 by 1080 monitors side by side and the area {0,30,3840,1080}, the second gets
    // {1920,30,3840,1080}. A monitor that the area misses keeps its full rectangle.
    if (const std::optional<RECT> work = state.WorkArea()) {
        for (MonitorLayout& monitor : monitors) {
            const RECT inside = Intersection(monitor.monitor, *work);
            if (inside.right > inside.left)
                monitor.work = inside;
        }
    }
    // The dpi is not measured here; the value already set is carried over.
    SetScreenConfig(ScreenConfig {
        DisplayWidth(display, screen), DisplayHeight(display, screen), GetScreenConfig().dpi});
    SetMonitorLayout(std::move(monitors));
}

// Creates the window unmapped with all its properties in place, because a window manager reads
// them when the window is first shown. ShowHost does the mapping.
HostId X11Backend::CreateHost(const HostDescription& description)
{
    State& state = *m_state;
    Display* display = state.display;
    const RECT& rect = description.rect;
    XSetWindowAttributes attributes {};
    attributes.event_mask = kHostEvents;
    // Popups bypass the window manager: it neither places, decorates nor focuses them.
    attributes.override_redirect = description.kind == HostKind::Popup ? True : False;
    // With no background the server does not clear the window before an expose, which would
    // flicker. The gravity keeps the old pixels at the top left when the size changes.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    const ::Window window = XCreateWindow(display, state.root, rect.left, rect.top,
        unsigned(std::max(1L, long(rect.right - rect.left))),
        unsigned(std::max(1L, long(rect.bottom - rect.top))), 0, 24, InputOutput, state.visual,
        CWEventMask | CWOverrideRedirect | CWBackPixmap | CWBitGravity, &attributes);
    state.SetProgramProperties(window);
    Atom protocols[] = {state.atoms.wmDeleteWindow, state.atoms.netWmPing};
    XSetWMProtocols(display, window, protocols, 2);

    XWMHints hints {};
    hints.flags = InputHint | StateHint;
    hints.input = description.kind == HostKind::Popup ? False : True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);

    const MotifHints motif {kMotifDecorationsFlag, 0, description.decorated ? 1UL : 0UL, 0, 0};
    XChangeProperty(display, window, state.atoms.motifWmHints, state.atoms.motifWmHints, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&motif), 5);
    // The tool kind decides first, so an owned tool window is still a utility; other owned windows
    // are dialogs.
    const Atom type = description.kind == HostKind::Tool ? state.atoms.typeUtility
        : description.owner                              ? state.atoms.typeDialog
                                                         : state.atoms.typeNormal;
    XChangeProperty(display, window, state.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&type), 1);
    if (const Host* owner = state.Find(description.owner))
        XSetTransientForHint(display, window, owner->window);
    if (description.kind != HostKind::Popup)
        state.drops->MakeAware(window);

    Host host;
    host.window = window;
    host.description = description;
    state.WriteNormalHints(host);
    // Made without a check: a host may have no input context, and the code that uses it tests for
    // that.
    host.inputContext = X11InputContext::Create(display, state.inputMethod, window);
    if (state.currentCursor)
        XDefineCursor(display, window, state.currentCursor);
    const HostId id = state.nextHost++;
    state.hosts.emplace(id, std::move(host));
    // The host is not mapped yet, so this only writes the property.
    if (description.topmost)
        state.SetStateAbove(state.hosts[id], true);
    // Looks the host up by id, so it has to come after the host is in the map.
    SetHostTitle(id, description.title);
    return id;
}

// The input context refers to the window and goes first. The erase ends the life of the Host, so
// the shared presenter must be told about the window before it. An unknown id does nothing.
void X11Backend::DestroyHost(HostId id)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host)
        return;
    host->inputContext.reset();
    XDestroyWindow(state.display, host->window);
    if (state.shared)
        state.shared->Forget(host->window);
    state.hosts.erase(id);
    if (state.focusedHost == id)
        state.focusedHost = 0;
}

void X11Backend::MoveHost(HostId id, const RECT& rect)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host)
        return;
    host->description.rect = rect;
    // The number the move request on the next line will get, so nothing may be sent to the server
    // in between. If it is 500, HandleConfigure ignores events with a serial up to 499.
    host->placedAt = NextRequest(state.display);
    XMoveResizeWindow(state.display, host->window, rect.left, rect.top,
        unsigned(std::max(1L, long(rect.right - rect.left))),
        unsigned(std::max(1L, long(rect.bottom - rect.top))));
}

void X11Backend::ShowHost(HostId id, bool visible)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host)
        return;
    if (visible) {
        XMapRaised(state.display, host->window);
        host->mapped = true;
    } else {
        // A window manager never managed the popup, so unmapping is enough. For the others
        // XWithdrawWindow also sends the manager the notice by which it lets go of a window, even
        // one that is iconified.
        if (host->description.kind == HostKind::Popup)
            XUnmapWindow(state.display, host->window);
        else
            XWithdrawWindow(state.display, host->window, state.screen);
        host->mapped = false;
    }
}

void X11Backend::IconifyHost(HostId id)
{
    State& state = *m_state;
    if (Host* host = state.Find(id))
        XIconifyWindow(state.display, host->window, state.screen);
}

// Orders our windows among themselves; ids that no longer exist are skipped, and fewer than two
// windows need no order.
void X11Backend::RestackHosts(const std::vector<HostId>& topToBottom)
{
    State& state = *m_state;
    std::vector<::Window> windows;
    for (const HostId id : topToBottom) {
        if (const Host* host = state.Find(id))
            windows.push_back(host->window);
    }
    if (windows.size() > 1)
        XRestackWindows(state.display, windows.data(), int(windows.size()));
}

void X11Backend::SetHostTopmost(HostId id, bool topmost)
{
    State& state = *m_state;
    if (Host* host = state.Find(id)) {
        host->description.topmost = topmost;
        state.SetStateAbove(*host, topmost);
    }
}

// Writes the title twice: as UTF-8 for window managers that read _NET_WM_NAME, and as Latin-1 in
// the old WM_NAME, where characters outside that set become question marks.
void X11Backend::SetHostTitle(HostId id, const std::u16string& title)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host)
        return;
    const std::string utf8 = WideToUtf8(title);
    XChangeProperty(state.display, host->window, state.atoms.netWmName, state.atoms.utf8String, 8,
        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    const std::string latin1 = Latin1Of(title);
    XChangeProperty(state.display, host->window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
}

void X11Backend::SetHostIcon(HostId id, HICON icon)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host)
        return;
    const IconImage* image = icon ? GetIconImage(icon) : nullptr;
    if (!image || image->width <= 0 || image->height <= 0) {
        XDeleteProperty(state.display, host->window, state.atoms.netWmIcon);
        return;
    }
    // Width, height, then straight (not premultiplied) ARGB, each in a long as the format says.
    std::vector<long> data;
    data.reserve(2 + image->argb.size());
    data.push_back(image->width);
    data.push_back(image->height);
    for (const std::uint32_t pixel : image->argb) {
        const std::uint32_t alpha = pixel >> 24;
        std::uint32_t straight = pixel;
        // Fully opaque pixels are the same in both forms, and alpha 0 would divide by zero.
        // Otherwise colour 64 at alpha 128 becomes 64 * 255 / 128 = 127. The cap holds a colour
        // larger than its alpha within its 8 bits.
        if (alpha != 0 && alpha != 0xFF) {
            const auto channel = [&](int shift) {
                return std::min<std::uint32_t>(0xFF, ((pixel >> shift) & 0xFF) * 0xFF / alpha)
                    << shift;
            };
            straight = (alpha << 24) | channel(16) | channel(8) | channel(0);
        }
        data.push_back(long(straight));
    }
    XChangeProperty(state.display, host->window, state.atoms.netWmIcon, XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
}

void X11Backend::SetHostSizeLimits(HostId id, SIZE minimum, std::optional<SIZE> maximum)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host)
        return;
    host->minimum = minimum;
    host->maximum = maximum;
    state.WriteNormalHints(*host);
}

// No shape restores the plain rectangle, while a region without rectangles leaves nothing visible.
// The input shape is set along with the visible one, so clicks on the cut-away parts go to the
// window below.
void X11Backend::SetHostShape(HostId id, const std::optional<PixelRegion>& shape)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host)
        return;
    for (const int kind : {ShapeBounding, ShapeInput}) {
        if (!shape) {
            XShapeCombineMask(state.display, host->window, kind, 0, 0, None, ShapeSet);
            continue;
        }
        std::vector<XRectangle> rects;
        for (const RECT& rect : shape->Rects()) {
            rects.push_back(XRectangle {short(rect.left), short(rect.top),
                static_cast<unsigned short>(rect.right - rect.left),
                static_cast<unsigned short>(rect.bottom - rect.top)});
        }
        // YXBanded promises the server rectangles sorted by top and then left, in bands of equal
        // height, so the region has to list them that way.
        XShapeCombineRectangles(state.display, host->window, kind, 0, 0, rects.data(),
            int(rects.size()), ShapeSet, YXBanded);
    }
}

void X11Backend::Present(HostId id, const Surface& surface, const RECT& area)
{
    State& state = *m_state;
    if (const Host* host = state.Find(id))
        state.PresentArea(*host, surface, area);
}

// Without a spot the input method keeps the last one it was given.
void X11Backend::SetInputSpot(HostId id, std::optional<POINT> spot)
{
    if (Host* host = m_state->Find(id); host && host->inputContext && spot)
        host->inputContext->SetSpot(spot->x, spot->y);
}

// Asks for the focus but does not record it: appFocused and focusedHost change in Drain, when the
// server reports what really happened.
void X11Backend::FocusHost(HostId id)
{
    State& state = *m_state;
    Host* host = state.Find(id);
    if (!host || host->description.kind == HostKind::Popup)
        return;
    // Only a viewable window can take the focus: a hidden top-level asks nothing of the server.
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(state.display, host->window, &attributes)
        || attributes.map_state != IsViewable)
        return;
    // A window manager decides about activation itself, so it is asked with a message. Without one
    // nobody would act on that, and the focus is set directly.
    if (state.HasWindowManager()) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = host->window;
        event.xclient.message_type = state.atoms.netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // from an application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(state.display, state.root, False,
            SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XSetInputFocus(state.display, host->window, RevertToParent, CurrentTime);
    }
}

// Applies one cursor to all hosts and remembers it for later ones. A null handle removes the
// hosts' own cursor, so the parent's shows. The flush makes the change visible even if the program
// does not reach Wait soon.
void X11Backend::SetCursor(HCURSOR cursor)
{
    State& state = *m_state;
    state.currentCursor = state.CursorFor(cursor);
    for (const auto& [id, host] : state.hosts) {
        if (state.currentCursor)
            XDefineCursor(state.display, host.window, state.currentCursor);
        else
            XUndefineCursor(state.display, host.window);
    }
    XFlush(state.display);
}

void X11Backend::SetCursorPos(POINT point)
{
    State& state = *m_state;
    XWarpPointer(state.display, None, state.root, 0, 0, 0, 0, point.x, point.y);
    XFlush(state.display);
}

void X11Backend::GrabPointer(HostId id)
{
    State& state = *m_state;
    // A refused grab leaves the capture working inside our own windows.
    if (const Host* host = state.Find(id)) {
        // With owner events on, our own windows still get their pointer events as usual; what
        // happens elsewhere is reported to the grabbing host.
        XGrabPointer(state.display, host->window, True,
            ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
            None, None, CurrentTime);
    }
}

void X11Backend::UngrabPointer()
{
    XUngrabPointer(m_state->display, CurrentTime);
    XFlush(m_state->display);
}

void X11Backend::GrabKeyboard(HostId id)
{
    State& state = *m_state;
    if (const Host* host = state.Find(id))
        XGrabKeyboard(state.display, host->window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
}

void X11Backend::UngrabKeyboard()
{
    XUngrabKeyboard(m_state->display, CurrentTime);
    XFlush(m_state->display);
}

// This and the next two methods answer from a fixed US table, whichever layout the desktop uses.
UINT X11Backend::ScanCodeOfKey(UINT vk)
{
    return UsScanCodeOfKey(vk);
}

UINT X11Backend::KeyOfScanCode(UINT scanCode)
{
    return UsKeyOfScanCode(scanCode);
}

DWORD X11Backend::KeyboardLayout()
{
    return kUsLayout;
}

// Takes the clipboard with the text form and the registered formats of the data. Ownership is
// taken even when there is no text; the text is then empty.
void X11Backend::PublishClipboard(const std::vector<FormatData>& data)
{
    std::string text;
    if (const std::optional<std::vector<std::uint8_t>> bytes
        = FormatSet(data).Render(CF_UNICODETEXT)) {
        std::u16string wide(bytes->size() / 2, u'\0');
        std::memcpy(wide.data(), bytes->data(), wide.size() * 2);
        // Cuts at the first terminator. Six bytes holding "ab" and a null give three units, the
        // null is found at 2 and two units stay. With no null the search returns the largest size
        // and the whole text is kept.
        wide.resize(std::min(wide.size(), wide.find(u'\0')));
        text = WideToUtf8(wide);
    }
    m_state->selections->Own(false, std::move(text), m_state->RegisteredTargets(data));
}

bool X11Backend::SetPrimaryText(const std::u16string& text)
{
    return m_state->selections->Own(true, WideToUtf8(text));
}

// Nothing means that the selection could not be read, which differs from an empty text. The flag
// picks PRIMARY when true and the clipboard when false.
std::optional<std::u16string> X11Backend::ReadSelectionText(bool primary)
{
    const std::optional<std::string> text = m_state->selections->Read(primary);
    if (!text)
        return std::nullopt;
    return Utf8ToWide(*text);
}

void X11Backend::SetPrimaryChangedHandler(std::function<void()> handler)
{
    m_state->primaryChanged = std::move(handler);
}

bool X11Backend::AddTrayIcon(const TrayIconDescription& icon)
{
    return m_state->tray->Add(icon);
}

void X11Backend::ModifyTrayIcon(const TrayIconDescription& icon)
{
    m_state->tray->Modify(icon);
}

void X11Backend::RemoveTrayIcon(HWND window, UINT id)
{
    m_state->tray->Remove(window, id);
}

void X11Backend::DragAnswered(DWORD effect)
{
    m_state->drops->DragAnswered(effect);
}

DWORD X11Backend::OutgoingDrag(
    OutgoingDragStep step, POINT point, DWORD, const std::vector<FormatData>& data, DWORD allowed)
{
    return m_state->dragSource->Step(step, point, data, allowed);
}

void X11Backend::SetDragFinishTimeout(int milliseconds)
{
    m_state->dragSource->finishTimeoutMilliseconds = milliseconds;
}

void X11Backend::DropAnswered(bool accepted)
{
    m_state->drops->DropAnswered(accepted);
}

// Resetting the last position makes the next poll report the pointer again after the watch is
// turned on anew.
void X11Backend::WatchPointer(bool on)
{
    m_state->watchingPointer = on;
    m_state->watchedPoint = POINT {-1, -1};
}

void X11Backend::AttachChannel(IpcChannel* channel)
{
    m_state->channel = channel;
}

RemoteWindows* X11Backend::Remote()
{
    return m_state->channel;
}

// Handles that stand for other X clients' windows are served by the client window list; any other
// handle goes to the channel, which may be null.
RemoteWindows* X11Backend::RemoteOwning(HWND window)
{
    if (X11ClientWindows::Owns(window))
        return m_state->clients.get();
    return m_state->channel;
}

HWND X11Backend::ForeignWindowAt(POINT screen)
{
    return m_state->clients->At(screen);
}

std::optional<POINT> X11Backend::PointerPosition()
{
    State& state = *m_state;
    ::Window rootReturn = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(state.display, state.root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask))
        return std::nullopt;
    return POINT {x, y};
}

// Blocks until there is something for the caller to look at: translated events, a Wake call, a
// passed deadline or a pointer poll. Without a deadline it may sleep for ever. The channel's
// windows are published once for each call, before the first sleep.
bool X11Backend::Wait(std::optional<std::uint64_t> deadline)
{
    State& state = *m_state;
    if (state.channel)
        state.channel->PublishWindows();
    for (;;) {
        // Requests may still sit in Xlib's buffer, and the server cannot answer what it has not
        // received. Events Xlib has already read do not make the socket readable, so Drain has to
        // run before poll.
        XFlush(state.display);
        if (state.Drain())
            return true;
        std::optional<std::uint64_t> wakeAt = deadline;
        if (state.watchingPointer) {
            // The earlier of the two times wins: with a deadline 500 ms away and a pointer poll
            // due in 50, the sleep lasts 50.
            const std::uint64_t poll = std::max(state.nextPointerPoll, Now());
            if (!wakeAt || poll < *wakeAt)
                wakeAt = poll;
        }
        int timeout = -1;
        if (wakeAt) {
            const std::uint64_t now = Now();
            // A time already past gives 0, so the subtraction cannot wrap. The cap keeps the value
            // within an int; with a deadline 90 seconds away the loop wakes after 60 and sleeps
            // again for the rest.
            timeout = *wakeAt <= now ? 0 : int(std::min<std::uint64_t>(*wakeAt - now, 60'000));
        }
        std::array<pollfd, 2> descriptors {
            {{ConnectionNumber(state.display), POLLIN, 0}, {state.wakePipe[0].Get(), POLLIN, 0}}};
        const int ready = poll(descriptors.data(), descriptors.size(), timeout);
        // A signal is no failure: the checks below run and the loop normally goes on.
        if (ready < 0 && errno != EINTR)
            return true;
        if (descriptors[1].revents & POLLIN) {
            std::array<char, 64> drain {};
            // Empties the pipe, so many Wake calls end in one wake-up. Bytes left behind would
            // make the next poll return at once.
            while (read(state.wakePipe[0].Get(), drain.data(), drain.size()) > 0) { }
            return true;
        }
        if (state.watchingPointer && Now() >= state.nextPointerPoll) {
            state.nextPointerPoll = Now() + kPointerWatchInterval;
            state.PollPointer();
        }
        if (descriptors[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // Readable data may be only part of an event, so the loop goes round and lets Drain
            // look again. A hang-up with nothing to read returns instead, as looping on it would
            // spin.
            if (XEventsQueued(state.display, QueuedAfterReading) == 0
                && !(descriptors[0].revents & POLLIN))
                return true;
            continue;
        }
        if (deadline && Now() >= *deadline)
            return true;
        // Hands control back after a poll of the pointer, since it may have queued a move for the
        // caller.
        if (state.watchingPointer)
            return true;
    }
}

// Ends a Wait in progress, or makes the next one return early. The result of the write may be
// ignored: it fails on a full pipe, and a full pipe wakes Wait just as well.
void X11Backend::Wake()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(m_state->wakePipe[1].Get(), &byte, 1);
}

// Turning it off drops the presenter, and PresentArea then copies the pixels in the request.
// Turning it on again keeps one that exists; creating one may fail, and UsesSharedMemory tells the
// outcome.
void X11Backend::UseSharedMemory(bool on)
{
    State& state = *m_state;
    if (!on)
        state.shared.reset();
    else if (!state.shared)
        state.shared = X11SharedPresenter::Create(state.display, state.visual);
}

bool X11Backend::UsesSharedMemory() const
{
    return m_state->shared != nullptr;
}

// 0 for an id that is not, or no longer, a host.
unsigned long X11Backend::HostWindow(HostId id) const
{
    const Host* host = m_state->Find(id);
    return host ? host->window : 0;
}

// May be called from any thread, before or after the display is opened, because the pointer is
// atomic and belongs to no backend.
void SetDisplayLostCallback(DisplayLostCallback callback)
{
    g_displayLost = callback;
}
