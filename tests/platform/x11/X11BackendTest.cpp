/*
 * Runs real windows against an X server and compares both ends: the messages a window procedure
 * was sent, and what Xlib calls on the fixture's reader connection find on the server. The
 * procedure appends to one shared log and fills the client area with the colour kept in the
 * window's user data, so a test changes the picture by changing that value and invalidating. Input
 * comes from xdotool or from direct X requests. Both sides work asynchronously, so a test pumps
 * messages before it looks, and clears the log where older entries would confuse the answer.
 */
#include "platform/gdi/Gdi.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <vector>

namespace x11test {
namespace {

// lParam is kept as a bare number. Where it pointed to a structure, that structure may be gone by
// the time the log is read, so the tests decode it only for mouse and key messages.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The window procedure is a plain function with no access to the fixture, so both reach the log
// through this one static vector. It outlives each test, which is why SetUp empties it.
std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Received {window, message, wParam, lParam});
    // Claiming the background as erased leaves WM_PAINT as the one place here that colours the
    // window.
    if (message == WM_ERASEBKGND)
        return TRUE;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // Read anew at each paint. Until Make has stored a colour the user data is 0, which paints
        // black.
        const auto colour = COLORREF(GetWindowLongPtrW(window, GWLP_USERDATA));
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class X11Window : public X11Test {
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        // The base set-up may skip or fail the test, and returning from it does not stop this
        // function, so the state is asked for before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        Log().clear();
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.lpszClassName = u"X11TestWindow";
        RegisterClassW(&windowClass);
    }

    Display* Reader() const { return static_cast<Display*>(m_reader); }

    // The rectangle gives edges, not a size: {20, 30, 180, 150} makes a window 160 wide and 120
    // high. With a parent and WS_CHILD the edges count from the parent's client area.
    HWND Make(DWORD style, RECT rect, COLORREF colour, HWND parent = nullptr, DWORD exStyle = 0)
    {
        const HWND window
            = CreateWindowExW(exStyle, u"X11TestWindow", u"", style, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
        // The colour can be stored only once the window exists, and a visible window may have been
        // painted before that. The invalidation asks for another paint with the right colour.
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(colour));
        InvalidateRect(window, nullptr, TRUE);
        return window;
    }

    // The answer has the form 0xRRGGBB, at a point counted from the X window's own corner. Real
    // pixels are masked to 24 bits, so 0xFFFFFFFF for a failed read cannot be mistaken for one,
    // not even for white.
    std::uint32_t ServerPixel(unsigned long window, int x, int y)
    {
        XImage* image = XGetImage(Reader(), window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        const auto pixel = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    // Both ends of the range are included, and the order of arrival is kept. The entries are
    // copies, so they stay good when later pumping adds to the log or a test clears it.
    std::vector<Received> Messages(UINT first, UINT last) const
    {
        std::vector<Received> found;
        for (const Received& entry : Log()) {
            if (entry.message >= first && entry.message <= last)
                found.push_back(entry);
        }
        return found;
    }

    bool Has(UINT message) const { return !Messages(message, message).empty(); }

    // A captioned frame that has the focus, with the log cleared.
    HWND FocusedFrame()
    {
        const HWND frame = Make(
            WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT {100, 100, 300, 250}, RGB(255, 255, 255));
        // X refuses the input focus to a window that is not viewable yet, so the server gets time
        // to show the frame first. The second wait takes in the focus messages before the log is
        // cleared.
        PumpFor(100);
        SetForegroundWindow(frame);
        SetFocus(frame);
        PumpFor(200);
        Log().clear();
        return frame;
    }

    // Types the keys (xdotool's names; the last one Return) and answers the WM_CHAR characters.
    std::u16string CharactersTyped(const std::string& keys)
    {
        EXPECT_EQ(Run("xdotool key --delay 20 " + keys), 0);
        // The release of Return marks the end of the input: keys arrive in order, so the
        // characters of the earlier ones are in the log by then. Without Return as the last key
        // the wait could not succeed.
        EXPECT_TRUE(PumpUntil([&] {
            const auto ups = Messages(WM_KEYUP, WM_KEYUP);
            return !ups.empty() && ups.back().wParam == VK_RETURN;
        }));
        std::u16string characters;
        // The log is read from its start and not cleared afterwards. Callers begin with a cleared
        // log, and can still examine the key messages of the same input.
        for (const Received& entry : Messages(WM_CHAR, WM_CHAR))
            characters.push_back(char16_t(entry.wParam));
        return characters;
    }
};

TEST_F(X11Window, AWindowPaintsAndTheServerShowsItsPixels)
{
    const HWND frame = Make(WS_POPUP | WS_VISIBLE, RECT {20, 30, 180, 150}, RGB(200, 10, 20));
    Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 60, 50}, RGB(0, 40, 220), frame);
    const unsigned long host = XWindowOf(frame);
    ASSERT_NE(host, 0u);
    // Painting reaches the server some time after the window is made, so the pixel is waited for.
    // RGB(200, 10, 20) reads as C8, 0A, 14 in hexadecimal.
    ASSERT_TRUE(PumpUntil([&] { return ServerPixel(host, 100, 100) == 0xC80A14; }))
        << std::hex << ServerPixel(host, 100, 100);
    // The point 15, 15 lies in the child, which covers 10, 10 to 60, 50 of the frame, while 100,
    // 100 above lies outside it. The child's colour here shows that its picture is part of the
    // frame's X window.
    EXPECT_EQ(ServerPixel(host, 15, 15), 0x0028DCu);
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(Reader(), host, &attributes));
    EXPECT_EQ(attributes.x, 20);
    EXPECT_EQ(attributes.y, 30);
    EXPECT_EQ(attributes.width, 160);
    EXPECT_EQ(attributes.height, 120);
    EXPECT_EQ(attributes.map_state, IsViewable);
}

// Presents follow each other faster than the server reads shared memory: a segment still being
// read is never written, and the last picture is what the server shows, either way.
TEST_F(X11Window, RapidPresentsEndWithTheLastPicture)
{
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "in the request");
        m_backend->UseSharedMemory(shared);
        // Asking for shared memory does not guarantee it. A failure is recorded instead of ending
        // the test, so the other way of sending pictures is still tried.
        if (shared && !m_backend->UsesSharedMemory()) {
            ADD_FAILURE() << "no shared memory with the test's own server";
            continue;
        }
        const HWND frame = Make(WS_POPUP | WS_VISIBLE, RECT {20, 30, 420, 330}, RGB(0, 0, 0));
        const unsigned long host = XWindowOf(frame);
        ASSERT_NE(host, 0u);
        COLORREF colour = 0;
        for (int step = 1; step <= 30; ++step) {
            // Each step has its own colour, so a picture left from an earlier step cannot pass for
            // the last one, RGB(240, 15, 30).
            colour = RGB(step * 8, 255 - step * 8, step);
            SetWindowLongPtrW(frame, GWLP_USERDATA, LONG_PTR(colour));
            InvalidateRect(frame, nullptr, TRUE);
            // Paints at once instead of leaving it to the message loop, where several
            // invalidations could merge into one paint. PumpFor(0) then handles what is waiting
            // without adding a delay.
            UpdateWindow(frame);
            PumpFor(0);
        }
        // COLORREF keeps red in the lowest byte and the server's pixel has it in the highest, so
        // the value is put together again: RGB(240, 15, 30) becomes 0xF00F1E.
        const std::uint32_t expected
            = std::uint32_t(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
        // A picture larger than one request arrives in bands: the server may answer a read
        // between them, so every probe waits for the whole picture.
        const std::vector<POINT> probes {{200, 150}, {0, 0}, {399, 299}, {10, 290}};
        // The result is not asserted here, because the loop below names the probe that differs and
        // the colour found there.
        PumpUntil([&] {
            return std::all_of(probes.begin(), probes.end(),
                [&](POINT at) { return ServerPixel(host, at.x, at.y) == expected; });
        });
        for (const POINT at : probes)
            EXPECT_EQ(ServerPixel(host, at.x, at.y), expected)
                << at.x << "," << at.y << ": " << std::hex << ServerPixel(host, at.x, at.y);
        DestroyWindow(frame);
    }
    m_backend->UseSharedMemory(true);
}

// Two moves sent before the server answers either: the answer to the first must not move the
// window back, or each answer would ask for the other place again, for ever.
TEST_F(X11Window, MovesInFlightSettleOnTheLastPlace)
{
    const HWND frame = Make(WS_POPUP | WS_VISIBLE, RECT {20, 30, 180, 150}, RGB(0, 0, 0));
    const unsigned long host = XWindowOf(frame);
    ASSERT_NE(host, 0u);
    PumpFor(100);
    // Nothing is pumped between the two calls, so the second goes out before any answer to the
    // first has been handled.
    SetWindowPos(frame, nullptr, 200, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(frame, nullptr, 60, 70, 250, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    const auto onServer = [&] {
        XWindowAttributes attributes {};
        XSync(Reader(), False);
        // A failed read gives an empty rectangle, which cannot match the place waited for.
        if (!XGetWindowAttributes(Reader(), host, &attributes))
            return RECT {};
        return RECT {attributes.x, attributes.y, attributes.x + attributes.width,
            attributes.y + attributes.height};
    };
    const auto settled = [&] {
        const RECT server = onServer();
        // The second move asked for 250 x 150 at 60, 70, so the far edges are 60 + 250 = 310 and
        // 70 + 150 = 220.
        return server.left == 60 && server.top == 70 && server.right == 310
            && server.bottom == 220;
    };
    ASSERT_TRUE(PumpUntil(settled)) << onServer().left << "," << onServer().top;
    // The first wait lets late answers come in. The log is then cleared, and a window still
    // swinging between the two places would report a move during the second wait.
    PumpFor(300);
    Log().clear();
    PumpFor(300);
    EXPECT_FALSE(Has(WM_WINDOWPOSCHANGED)) << "the window still moves";
    EXPECT_TRUE(settled());
    RECT rect {};
    GetWindowRect(frame, &rect);
    EXPECT_EQ(rect.left, 60);
    EXPECT_EQ(rect.top, 70);
    EXPECT_EQ(rect.right, 310);
    EXPECT_EQ(rect.bottom, 220);
}

TEST_F(X11Window, AClickArrivesAtTheChildUnderItInClientCoordinates)
{
    const HWND frame = Make(WS_POPUP | WS_VISIBLE, RECT {100, 100, 300, 250}, RGB(255, 255, 255));
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT {50, 40, 150, 120}, RGB(0, 0, 0), frame);
    PumpFor(100);
    // The screen point loses the frame's origin and then the child's: 170 - 100 - 50 = 20 and 150
    // - 100 - 40 = 10.
    ASSERT_EQ(Run("xdotool mousemove 170 150 click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(WM_LBUTTONUP); }));
    // The two message numbers are neighbours, so the range holds just the press and the release; a
    // count of two rules out doubled events.
    const std::vector<Received> presses = Messages(WM_LBUTTONDOWN, WM_LBUTTONUP);
    ASSERT_EQ(presses.size(), 2u);
    for (const Received& press : presses) {
        EXPECT_EQ(press.window, child);
        EXPECT_EQ(GET_X_LPARAM(press.lParam), 20);
        EXPECT_EQ(GET_Y_LPARAM(press.lParam), 10);
    }
}

TEST_F(X11Window, TypedKeysArriveWithExtendedFlagsAndCharacters)
{
    const HWND frame = FocusedFrame();
    EXPECT_EQ(CharactersTyped("a shift+b Left Delete Return"), u"aB\r")
        << "no character for Delete";
    std::vector<std::pair<WPARAM, bool>> downs;
    // Bit 24 of lParam is the extended-key flag, which tells the separate arrow and Delete keys
    // from those on the number pad.
    for (const Received& entry : Messages(WM_KEYDOWN, WM_KEYDOWN))
        downs.emplace_back(entry.wParam, (entry.lParam & (1 << 24)) != 0);
    // Key messages name keys, not characters: a typed small a is 'A', and shift+b arrives as
    // VK_SHIFT followed by 'B'.
    const std::vector<std::pair<WPARAM, bool>> expected {{'A', false}, {VK_SHIFT, false},
        {'B', false}, {VK_LEFT, true}, {VK_DELETE, true}, {VK_RETURN, false}};
    EXPECT_EQ(downs, expected);
    for (const Received& entry : Messages(WM_KEYDOWN, WM_KEYDOWN))
        EXPECT_EQ(entry.window, frame);
}

TEST_F(X11Window, TheProgramsOwnLayoutGivesTheCharacters)
{
    const HKL german = LoadKeyboardLayoutW(u"00000407", KLF_ACTIVATE);
    if (!german)
        GTEST_SKIP() << "the keyboard data has no German layout";
    FocusedFrame();
    // The display's layout is the US one: the keys at the places of y, ; and shift+[ give the
    // German z, ö and Ü.
    EXPECT_EQ(CharactersTyped("y semicolon shift+bracketleft Return"), u"z\u00f6\u00dc\r");
}

TEST_F(X11Window, ADragLeavingTheWindowKeepsReportingToTheCapture)
{
    const HWND frame = Make(WS_POPUP | WS_VISIBLE, RECT {100, 100, 300, 250}, RGB(255, 255, 255));
    PumpFor(100);
    ASSERT_EQ(Run("xdotool mousemove 150 150 mousedown 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(WM_LBUTTONDOWN); }));
    // The capture is taken after the press has arrived and while the button is still held, since
    // xdotool sends the release only with the second command.
    SetCapture(frame);
    PumpFor(50);
    Log().clear();
    // The release at 500, 400 is at 400, 300 for the frame, well outside its 200 x 150 client
    // area, so only the capture can bring it there.
    ASSERT_EQ(Run("xdotool mousemove 500 400 mouseup 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(WM_LBUTTONUP); }));
    const std::vector<Received> up = Messages(WM_LBUTTONUP, WM_LBUTTONUP);
    EXPECT_EQ(up.front().window, frame);
    EXPECT_EQ(GET_X_LPARAM(up.front().lParam), 400);
    EXPECT_EQ(GET_Y_LPARAM(up.front().lParam), 300);
    ReleaseCapture();
}

TEST_F(X11Window, TitleIconAndPopupKindAreOnTheServer)
{
    const HWND frame = Make(
        WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT {10, 10, 200, 100}, RGB(255, 255, 255));
    SetWindowTextW(frame, u"Pandrik \u0436 title");
    const HWND tip = Make(WS_POPUP | WS_VISIBLE, RECT {10, 200, 60, 220}, RGB(255, 255, 0), nullptr,
        WS_EX_TOOLWINDOW);
    PumpFor(100);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length of 256 counts units of four bytes, so up to 1024 bytes of title are read. The
    // count that comes back is in items of the property's own format.
    ASSERT_EQ(
        XGetWindowProperty(Reader(), XWindowOf(frame), XInternAtom(Reader(), "_NET_WM_NAME", False),
            0, 256, False, AnyPropertyType, &type, &format, &count, &after, &data),
        Success);
    ASSERT_TRUE(data);
    // The name is compared as UTF-8 bytes, in which the one letter U+0436 takes two: D0 B6.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Pandrik \xD0\xB6 title");
    XFree(data);
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(Reader(), XWindowOf(tip), &attributes));
    EXPECT_TRUE(attributes.override_redirect);
    ASSERT_TRUE(XGetWindowAttributes(Reader(), XWindowOf(frame), &attributes));
    EXPECT_FALSE(attributes.override_redirect);
}

// The window manager's view of each kind of top-level: only tool popups bypass it, and only
// captioned windows are decorated.
TEST_F(X11Window, WindowKindsReachTheWindowManager)
{
    // A null type marks a window that bypasses the window manager; its hints and window type are
    // then not examined.
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool overrideRedirect;
        unsigned long decorations;
        const char* type;
    };
    // WS_EX_TOOLWINDOW alone does not decide: with a caption the window stays managed, as a
    // utility. WS_OVERLAPPED is 0, so that case gives no caption style itself and still expects
    // decorations.
    const Case cases[] = {
        {"captionless frame", WS_POPUP, 0, false, 0, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {"captioned frame", WS_POPUP | WS_CAPTION, 0, false, 1, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {"overlapped window", WS_OVERLAPPED, 0, false, 1, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {"tool popup", WS_POPUP, WS_EX_TOOLWINDOW, true, 0, nullptr},
        {"tool window", WS_CAPTION, WS_EX_TOOLWINDOW, false, 1, "_NET_WM_WINDOW_TYPE_UTILITY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND window
            = Make(c.style | WS_VISIBLE, RECT {10, 10, 110, 60}, RGB(0, 0, 0), nullptr, c.exStyle);
        PumpFor(20);
        const unsigned long host = XWindowOf(window);
        ASSERT_NE(host, 0u);
        XWindowAttributes attributes {};
        ASSERT_TRUE(XGetWindowAttributes(Reader(), host, &attributes));
        EXPECT_EQ(attributes.override_redirect != False, c.overrideRedirect);
        if (c.type) {
            // Answers an empty list when the property is absent or of another type or format, so
            // callers check the size before they index.
            const auto property = [&](const char* name, Atom kind) {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                std::vector<unsigned long> values;
                if (XGetWindowProperty(Reader(), host, XInternAtom(Reader(), name, False), 0, 16,
                        False, kind, &type, &format, &count, &after, &data)
                        == Success
                    && data && format == 32)
                    values.assign(reinterpret_cast<unsigned long*>(data),
                        reinterpret_cast<unsigned long*>(data) + count);
                if (data)
                    XFree(data);
                return values;
            };
            const std::vector<unsigned long> motif
                = property("_MOTIF_WM_HINTS", XInternAtom(Reader(), "_MOTIF_WM_HINTS", False));
            ASSERT_EQ(motif.size(), 5u);
            // The third of the five Motif fields holds the decorations, after the flags and the
            // functions.
            EXPECT_EQ(motif[2], c.decorations);
            const std::vector<unsigned long> type = property("_NET_WM_WINDOW_TYPE", XA_ATOM);
            ASSERT_EQ(type.size(), 1u);
            EXPECT_EQ(type[0], XInternAtom(Reader(), c.type, False));
        }
        DestroyWindow(window);
    }
}

LRESULT LimitedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT {120, 90};
        // The maximum depends on the user data, which is 0 during creation, so a test can switch
        // this limit on later. The minimum is answered each time.
        if (GetWindowLongPtrW(window, GWLP_USERDATA) != 0)
            info->ptMaxTrackSize = POINT {400, 300};
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(X11Window, SizeLimitsReachTheNormalHints)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &LimitedProcedure;
    windowClass.lpszClassName = u"X11Limited";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, u"X11Limited", u"", WS_POPUP | WS_CAPTION, 30, 40, 200,
        150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const auto hints = [&] {
        XSizeHints read {};
        long supplied = 0;
        // The hints are read only after some pumping, so that changes just made have time to reach
        // the server.
        PumpFor(20);
        EXPECT_TRUE(XGetWMNormalHints(Reader(), XWindowOf(window), &read, &supplied));
        return read;
    };
    XSizeHints read = hints();
    EXPECT_TRUE(read.flags & USPosition);
    EXPECT_EQ(read.x, 30);
    EXPECT_EQ(read.y, 40);
    ASSERT_TRUE(read.flags & PMinSize);
    EXPECT_EQ(read.min_width, 120);
    EXPECT_EQ(read.min_height, 90);
    // The user data is still 0, so the procedure has set no maximum of its own, and none may be
    // published.
    EXPECT_FALSE(read.flags & PMaxSize);

    // Limits set after creation are published when the window is shown.
    SetWindowLongPtrW(window, GWLP_USERDATA, 1);
    ShowWindow(window, SW_SHOW);
    read = hints();
    ASSERT_TRUE(read.flags & PMaxSize);
    EXPECT_EQ(read.max_width, 400);
    EXPECT_EQ(read.max_height, 300);
    DestroyWindow(window);
}

TEST_F(X11Window, FocusTakenByAnotherClientDeactivatesTheApplicationAndComesBack)
{
    const HWND frame = Make(
        WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT {100, 100, 300, 250}, RGB(255, 255, 255));
    // Made over the reader's connection, so to the application under test this is a window of
    // another client. It is mapped and synchronised before use, since focus can go only to a
    // viewable window.
    const ::Window other
        = XCreateSimpleWindow(Reader(), DefaultRootWindow(Reader()), 500, 500, 50, 50, 0, 0, 0);
    XMapWindow(Reader(), other);
    XSync(Reader(), False);
    PumpFor(100);
    const auto focusOnServer = [&] {
        ::Window focused = None;
        int revert = 0;
        XGetInputFocus(Reader(), &focused, &revert);
        return focused;
    };
    const auto activations = [&] {
        std::vector<WPARAM> found;
        for (const Received& entry : Messages(WM_ACTIVATEAPP, WM_ACTIVATEAPP))
            found.push_back(entry.wParam);
        return found;
    };
    const auto takeFocus = [&](::Window window) {
        XSetInputFocus(Reader(), window, RevertToParent, CurrentTime);
        XSync(Reader(), False);
    };

    // The application activates its frame, and another program takes the focus before the
    // application has read the answer to its own request: both come in one batch of events.
    SetForegroundWindow(frame);
    ASSERT_EQ(GetActiveWindow(), frame);
    // Exactly one activation since the frame was made: a second one, or a FALSE in between, would
    // fail here.
    ASSERT_EQ(activations(), std::vector<WPARAM> {TRUE});
    // Shift is down for us but up on the display, as after a release we never saw.
    keybd_event(VK_SHIFT, 0x2A, 0, 0);
    ASSERT_LT(GetKeyState(VK_SHIFT), 0);
    Log().clear();
    PumpFor(0); // a round trip: the server has given the frame the focus
    ASSERT_EQ(focusOnServer(), XWindowOf(frame));
    takeFocus(other);
    ASSERT_TRUE(PumpUntil([&] { return !activations().empty(); }));
    // The gain and the loss of focus are handled together here. A single FALSE shows that the late
    // answer to the application's own request did not activate it once more.
    EXPECT_EQ(activations(), std::vector<WPARAM> {FALSE});
    EXPECT_EQ(GetActiveWindow(), nullptr);

    // The focus comes back, and the keys released meanwhile are up for us.
    Log().clear();
    // Shift was never down on the display, so when the focus returns the application must take
    // over that state and drop its own.
    takeFocus(XWindowOf(frame));
    ASSERT_TRUE(PumpUntil([&] { return !activations().empty(); }));
    EXPECT_EQ(activations(), std::vector<WPARAM> {TRUE});
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "a key released elsewhere is not down for us";

    // Taken again once the application has seen that it has the focus.
    Log().clear();
    // Unlike the first loss, the gain before it has already been handled, so here the loss arrives
    // on its own.
    takeFocus(other);
    ASSERT_TRUE(PumpUntil([&] { return !activations().empty(); }));
    EXPECT_EQ(activations(), std::vector<WPARAM> {FALSE});
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(X11Window, TheCursorUnderThePointerFollowsSetCursor)
{
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(Reader(), &eventBase, &errorBase))
        GTEST_SKIP() << "the server has no XFixes";
    // The pointer is moved to a place inside this window, so that the cursor shown there is the
    // application's to choose.
    Make(WS_POPUP | WS_VISIBLE, RECT {100, 100, 300, 250}, RGB(255, 255, 255));
    PumpFor(100);
    ASSERT_EQ(Run("xdotool mousemove 150 150"), 0);
    PumpFor(100);
    const auto shape = [&] {
        XFixesCursorImage* image = XFixesGetCursorImage(Reader());
        if (!image)
            return std::vector<unsigned long> {};
        std::vector<unsigned long> pixels(
            image->pixels, image->pixels + std::size_t(image->width) * std::size_t(image->height));
        // The hot spot is part of the comparison, so cursors with equal pixels but different hot
        // spots count as different.
        pixels.push_back(image->xhot);
        pixels.push_back(image->yhot);
        XFree(image);
        return pixels;
    };
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    PumpFor(50);
    const std::vector<unsigned long> arrow = shape();
    SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    PumpFor(50);
    const std::vector<unsigned long> beam = shape();
    // Going back to the arrow shows that the server follows later changes as well, and that the
    // first shape was not just a leftover.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    PumpFor(50);
    // A failed read gives an empty list, and two failed reads would compare as equal, so the first
    // is checked to hold something.
    EXPECT_FALSE(arrow.empty());
    EXPECT_NE(arrow, beam);
    EXPECT_EQ(shape(), arrow);
}

} // namespace
} // namespace x11test
