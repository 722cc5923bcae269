// Other X clients' windows as our programs see them: the window under a point, its class (the one
// declared for its process, else its WM_CLASS class) through both GetClassName calls, its title,
// its end; and the pointer where it is, also over a window that is not ours.

#include "platform/win/WinUser.h"
#include "platform/x11/ForeignWindowClass.h"
#include "tests/platform/x11/ForeignClient.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <string>
#include <unistd.h>

namespace x11test {
namespace {

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

std::string ClassA(HWND window)
{
    char name[128] = {};
    const int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, std::size_t(length > 0 ? length : 0));
}

std::u16string ClassW(HWND window)
{
    char16_t name[128] = {};
    const int length = GetClassNameW(window, name, 128);
    return std::u16string(name, std::size_t(length > 0 ? length : 0));
}

class X11ForeignWindows : public X11Test {
protected:
    void TearDown() override
    {
        AssignForeignWindowClass(kBrowserPid, u"");
        X11Test::TearDown();
    }

    std::optional<unsigned long> Start(const ForeignClientWindow& window)
    {
        return StartForeignClient(PDK_FOREIGN_CLIENT, m_server->Name(), window);
    }

    static constexpr long kBrowserPid = 424242;
};

TEST_F(X11ForeignWindows, AnotherClientsWindowUnderAPointReportsItsClassAndTitle)
{
    ASSERT_TRUE(Start({400, 100, 200, 150, kBrowserPid, "Navigator"}));
    ASSERT_TRUE(Start({400, 300, 200, 150, 0, "XLogo"}));
    // A client window that names this process is one of ours, not another program's.
    ASSERT_TRUE(Start({700, 100, 100, 100, long(getpid()), "Ours"}));
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &PlainProcedure;
    windowClass.lpszClassName = u"X11OwnTopLevel";
    RegisterClassW(&windowClass);
    const HWND own = CreateWindowExW(0, u"X11OwnTopLevel", u"own", WS_POPUP | WS_VISIBLE, 50, 50,
        200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    PumpFor(200);

    EXPECT_EQ(WindowFromPoint(POINT {100, 100}), own);
    EXPECT_EQ(ClassA(own), "X11OwnTopLevel");
    EXPECT_EQ(WindowFromPoint(POINT {900, 700}), nullptr) << "the root is nobody's window";
    EXPECT_EQ(WindowFromPoint(POINT {750, 150}), nullptr);

    const HWND browser = WindowFromPoint(POINT {450, 150});
    const HWND other = WindowFromPoint(POINT {450, 350});
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(browser, other);
    EXPECT_EQ(WindowFromPoint(POINT {599, 249}), browser) << "the same window, the same handle";
    EXPECT_TRUE(IsWindow(browser));
    EXPECT_TRUE(IsWindowVisible(browser));
    char16_t title[64] = {};
    EXPECT_EQ(GetWindowTextW(browser, title, 64), 14);
    EXPECT_EQ(std::u16string(title), u"foreign client");
    // Not ours to move or send to.
    EXPECT_FALSE(SetWindowPos(browser, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
    EXPECT_EQ(SendMessageW(browser, WM_CLOSE, 0, 0), 0);

    // Each client's WM_CLASS class, the same through both calls, until a class is declared for
    // the browser's process; its declaration taken back, the WM_CLASS class again.
    const struct {
        const char16_t* declared;
        std::string browserClass;
    } steps[] = {
        {u"", "Navigator"},
        {u"MozillaWindowClass", "MozillaWindowClass"},
        {u"", "Navigator"},
    };
    for (const auto& step : steps) {
        AssignForeignWindowClass(DWORD(kBrowserPid), step.declared);
        EXPECT_EQ(ClassA(browser), step.browserClass);
        EXPECT_EQ(ClassW(browser), std::u16string(step.browserClass.begin(), step.browserClass.end()));
        EXPECT_EQ(ClassA(other), "XLogo");
        EXPECT_EQ(ClassW(other), u"XLogo");
    }
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetClassNameA(browser, small, sizeof small), 3);
    EXPECT_EQ(std::string(small), "Nav");
}

TEST_F(X11ForeignWindows, TheCursorIsWhereThePointerIsAlsoOverAnotherClientsWindow)
{
    const std::optional<unsigned long> window = Start({300, 200, 200, 200, kBrowserPid, "Navigator"});
    ASSERT_TRUE(window);
    ASSERT_EQ(Run("xdotool mousemove 340 260"), 0);
    POINT cursor {};
    ASSERT_TRUE(PumpUntil([&] {
        GetCursorPos(&cursor);
        return cursor.x == 340 && cursor.y == 260;
    }, 20000)) << cursor.x << "," << cursor.y;
    const HWND under = WindowFromPoint(cursor);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(ClassA(under), "Navigator");

    // Its client ends: the handle is no window, and has no class.
    ASSERT_EQ(Run("xdotool windowkill " + std::to_string(*window)), 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(under); }, 20000));
    EXPECT_EQ(ClassA(under), "");
    char16_t name[8] = {u'x'};
    EXPECT_EQ(GetClassNameW(under, name, 8), 0);
    EXPECT_EQ(WindowFromPoint(cursor), nullptr);
}

} // namespace
} // namespace x11test
