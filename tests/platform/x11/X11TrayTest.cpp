#include "platform/gdi/Icon.h"
#include "platform/shell/Tray.h"
#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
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
        image.argb.assign(256, 0xFF20A040);
        m_icon = CreateIconFromImage(image);
    }

    void TearDown() override
    {
        if (m_icon)
            DestroyIcon(m_icon);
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
        std::memcpy(data.szTip, u"Kelvor Update Center", sizeof(u"Kelvor Update Center"));
        return Shell_NotifyIconW(NIM_ADD, &data);
    }

    Display* Reader() const { return static_cast<Display*>(m_reader); }

    // A minimal tray host (owns the selection, takes the dock request, reparents the icon), which
    // names a 32-bit visual for icons when asked; the docked icon window, 0 without a request.
    ::Window DockedIcon(const VisualID* visual = nullptr)
    {
        Display* host = Reader();
        const ::Window root = DefaultRootWindow(host);
        const ::Window tray = XCreateSimpleWindow(host, root, 300, 300, 100, 40, 0, 0, 0xC0C0C0);
        if (visual) {
            const unsigned long id = *visual;
            XChangeProperty(host, tray, XInternAtom(host, "_NET_SYSTEM_TRAY_VISUAL", False),
                XA_VISUALID, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
        }
        XMapWindow(host, tray);
        XSetSelectionOwner(
            host, XInternAtom(host, "_NET_SYSTEM_TRAY_S0", False), tray, CurrentTime);
        XSelectInput(host, tray, SubstructureNotifyMask);
        XSync(host, False);
        if (!AddIcon())
            return 0;
        XEvent event {};
        const Atom opcode = XInternAtom(host, "_NET_SYSTEM_TRAY_OPCODE", False);
        ::Window icon = 0;
        const auto limit = GetTickCount64() + 5000;
        while (!icon && GetTickCount64() < limit) {
            PumpFor(20);
            while (XCheckTypedWindowEvent(host, tray, ClientMessage, &event)) {
                if (event.xclient.message_type == opcode && event.xclient.data.l[1] == 0)
                    icon = ::Window(event.xclient.data.l[2]);
            }
        }
        if (!icon)
            return 0;
        XReparentWindow(host, icon, tray, 10, 10);
        XMapWindow(host, icon);
        XSync(host, False);
        PumpFor(100);
        return icon;
    }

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

    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(host, icon, XInternAtom(host, "_NET_WM_NAME", False), 0, 64, False,
        AnyPropertyType, &type, &format, &count, &after, &data);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Kelvor Update Center");
    XFree(data);

    // The icon's pixels, scaled to its window.
    XImage* pixels = XGetImage(host, icon, 5, 5, 1, 1, AllPlanes, ZPixmap);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(XGetPixel(pixels, 0, 0) & 0xFFFFFF, 0x20A040u);
    XDestroyImage(pixels);

    ASSERT_EQ(Run("xdotool mousemove 320 320 click 1"), 0);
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
    image.argb.assign(256, 0x80104020);
    DestroyIcon(m_icon);
    m_icon = CreateIconFromImage(image);

    const ::Window icon = DockedIcon(&argb.visualid);
    ASSERT_NE(icon, 0u) << "no dock request";
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(Reader(), icon, &attributes));
    EXPECT_EQ(attributes.depth, 32);
    EXPECT_EQ(XVisualIDFromVisual(attributes.visual), argb.visualid);
    XImage* pixels = XGetImage(Reader(), icon, 5, 5, 1, 1, AllPlanes, ZPixmap);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(XGetPixel(pixels, 0, 0) & 0xFFFFFFFF, 0x80104020u);
    XDestroyImage(pixels);
}

} // namespace
} // namespace x11test
