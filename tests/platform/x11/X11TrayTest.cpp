/*
 * Drives tray icons through Shell_NotifyIconW against a real X server and checks what a tray host
 * and the owner window get to see. The fixture makes an owner window and a 16x16 icon; DockedIcon
 * starts a host and then adds the icon, in that order, because adding without a host fails. Mouse
 * messages come back through the window procedure Owner into a list shared by the whole process,
 * which SetUp empties for each test. Pixels are read back over a second connection, Reader().
 */
#include "platform/gdi/Icon.h"
#include "platform/shell/Tray.h"
#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace x11test {
namespace {

constexpr UINT kCallback = 32868;
constexpr UINT kIconId = 106;

std::vector<std::pair<WPARAM, LPARAM>>& Callbacks()
{
    static std::vector<std::pair<WPARAM, LPARAM>> callbacks;
    return callbacks;
}

// Records the callback's wParam (the icon id) and lParam (the mouse message), then passes every
// message on to the default procedure, so that window creation succeeds.
LRESULT Owner(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCallback)
        Callbacks().emplace_back(wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

class X11Tray : public X11Test {
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        // The base may have skipped or failed without a usable server. TearDown still runs then,
        // and copes because m_icon and m_tray are still null.
        if (IsSkipped() || HasFatalFailure())
            return;
        Callbacks().clear();
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &Owner;
        windowClass.lpszClassName = u"X11TrayOwner";
        RegisterClassW(&windowClass);
        m_owner = CreateWindowExW(
            0, u"X11TrayOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        IconImage image;
        image.width = 16;
        image.height = 16;
        // One opaque colour for all 16 * 16 = 256 pixels, so that a sample gives the same value
        // however the icon is scaled.
        image.argb.assign(256, 0xFF20A040);
        m_icon = CreateIconFromImage(image);
    }

    void TearDown() override
    {
        if (m_icon)
            DestroyIcon(m_icon);
        // The host was started with the server's display name, so it goes before the base class
        // tears its own part down.
        m_tray.reset();
        X11Test::TearDown();
    }

    BOOL AddIcon()
    {
        NOTIFYICONDATAW data {};
        data.cbSize = sizeof data;
        data.hWnd = m_owner;
        data.uID = kIconId;
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kCallback;
        data.hIcon = m_icon;
        // The size is in bytes and takes in the terminator: 20 characters and the null make 42
        // bytes.
        std::memcpy(data.szTip, u"Kelvor Update Center", sizeof(u"Kelvor Update Center"));
        return Shell_NotifyIconW(NIM_ADD, &data);
    }

    Display* Reader() const { return static_cast<Display*>(m_reader); }

    // The shared minimal tray host at (300, 300), optionally naming a 32-bit visual for icons;
    // the docked icon window, 0 without a dock request.
    ::Window DockedIcon(const VisualID* visual = nullptr)
    {
        const unsigned long id = visual ? *visual : 0;
        m_tray = std::make_unique<TrayHost>(m_server->Name(), 300, 300, visual ? &id : nullptr);
        // The host must be ready before the icon is added.
        if (!m_tray->Ready() || !AddIcon())
            return 0;
        // The wait's result is not checked here: callers compare the returned window with 0
        // instead.
        PumpUntil([&] { return m_tray->Poll() != 0; }, 20000);
        return ::Window(m_tray->Icon());
    }

    std::unique_ptr<TrayHost> m_tray;
    HWND m_owner = nullptr;
    HICON m_icon = nullptr;
};

TEST_F(X11Tray, WithoutATrayHostAddingFails)
{
    EXPECT_FALSE(AddIcon());
}

TEST_F(X11Tray, TheIconDocksInATrayHostAndAClickPostsTheCallback)
{
    Display* host = Reader();
    const ::Window icon = DockedIcon();
    ASSERT_NE(icon, 0u) << "no dock request";

    EXPECT_EQ(m_tray->IconName(), "Kelvor Update Center");
    // Hosts built on an embedding socket size the icon by its size hints alone: without a
    // minimum size they give it one pixel's width, and the icon cannot be seen.
    XSizeHints hints {};
    // The return value tells whether the property exists; hints.flags then tells which of its
    // fields were set, so both are checked before the sizes.
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(host, icon, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_GE(hints.min_width, 16);
    EXPECT_GE(hints.min_height, 16);

    // The icon's pixels, scaled to its window, once it painted after being mapped in the tray.
    PumpUntil([&] { return (m_tray->IconPixel(5, 5) & 0xFFFFFF) == 0x20A040u; }, 20000);
    XImage* pixels = XGetImage(host, icon, 5, 5, 1, 1, AllPlanes, ZPixmap);
    ASSERT_TRUE(pixels);
    // The mask drops the byte above the colour, which leaves 0x20A040 of 0xFF20A040.
    EXPECT_EQ(XGetPixel(pixels, 0, 0) & 0xFFFFFF, 0x20A040u);
    XDestroyImage(pixels);

    // The host's corner is at (300, 300), so this point lies 20 pixels inside it both ways.
    ASSERT_EQ(Run("xdotool mousemove 320 320 click 1"), 0);
    // The button release comes last in a click, so once it is here the press has been recorded
    // too.
    ASSERT_TRUE(PumpUntil([] {
        for (const auto& [id, message] : Callbacks()) {
            if (message == WM_LBUTTONUP)
                return true;
        }
        return false;
    }));
    std::vector<LPARAM> messages;
    for (const auto& [id, message] : Callbacks()) {
        EXPECT_EQ(id, WPARAM(kIconId));
        // The pointer's way to the icon may give a varying number of moves, so they are left out
        // and just the order of press and release is compared.
        if (message != WM_MOUSEMOVE)
            messages.push_back(message);
    }
    EXPECT_EQ(messages, (std::vector<LPARAM> {WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(X11Tray, AnArgbVisualKeepsTheIconsAlpha)
{
    XVisualInfo argb {};
    if (!XMatchVisualInfo(Reader(), DefaultScreen(Reader()), 32, TrueColor, &argb))
        GTEST_SKIP() << "the server offers no 32-bit visual";
    // Half transparent, premultiplied.
    IconImage image;
    image.width = 16;
    image.height = 16;
    // Alpha 0x80 is about half, and each colour channel is already scaled by it: green 0x40 stands
    // for about 0x80 at full strength. No channel may exceed the alpha.
    image.argb.assign(256, 0x80104020);
    // The replacement must be in m_icon before DockedIcon, since AddIcon reads it there; TearDown
    // then destroys this one.
    DestroyIcon(m_icon);
    m_icon = CreateIconFromImage(image);

    const ::Window icon = DockedIcon(&argb.visualid);
    ASSERT_NE(icon, 0u) << "no dock request";
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(Reader(), icon, &attributes));
    EXPECT_EQ(attributes.depth, 32);
    EXPECT_EQ(XVisualIDFromVisual(attributes.visual), argb.visualid);
    PumpUntil([&] { return m_tray->IconPixel(5, 5) == 0x80104020u; }, 20000);
    XImage* pixels = XGetImage(Reader(), icon, 5, 5, 1, 1, AllPlanes, ZPixmap);
    ASSERT_TRUE(pixels);
    // All 32 bits are compared here, so an icon flattened to opaque would fail.
    EXPECT_EQ(XGetPixel(pixels, 0, 0) & 0xFFFFFFFF, 0x80104020u);
    XDestroyImage(pixels);
}

} // namespace
} // namespace x11test
