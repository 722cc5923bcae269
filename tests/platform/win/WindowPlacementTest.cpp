// Placing windows: coordinates and sizes out of range are bounded, never overflow.
#include "tests/platform/win/WinTestSupport.h"

#include <climits>
#include <functional>

namespace wintest {
namespace {

using WindowPlacement = WindowTest;

// Each case moves the same child and checks three accounts against one expected rectangle: the
// call's success, the place read back, and the size in the last WM_WINDOWPOSCHANGED. A bound
// applied to the window but not to the message would show up as a difference between the last two.
TEST_F(WindowPlacement, HugeOrNegativeGeometryIsBoundedAndReportedAsPlaced)
{
    const HWND parent = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 200, 100});
    std::vector<WINDOWPOS> changed;
    std::vector<std::pair<int, int>> sized;
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 10, 10}, parent,
        [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // The WINDOWPOS is copied because the pointer in lParam is good only while the message
            // is being handled.
            if (message == WM_WINDOWPOSCHANGED)
                changed.push_back(*reinterpret_cast<const WINDOWPOS*>(lParam));
            if (message == WM_SIZE)
                sized.emplace_back(LOWORD(lParam), HIWORD(lParam));
            return std::nullopt;
        });
    ASSERT_TRUE(child);
    struct Case {
        const char* what;
        int x, y, width, height;
        RECT expected;
    };
    // Position and size are bounded separately. In the corner case x becomes 32767 and y becomes
    // -32767 while the 10 x 10 size stays, so the right edge may lie at 32777. Sizes of -5 and
    // INT_MIN both become 0, which leaves an empty rectangle at 1, 2.
    const Case cases[] = {
        {"in range", 5, 6, 70, 80, RECT {5, 6, 75, 86}},
        {"width at the int limit", 0, 0, INT_MAX, 100000, RECT {0, 0, 32767, 32767}},
        {"corner at the int limits", INT_MAX, INT_MIN, 10, 10, RECT {32767, -32767, 32777, -32757}},
        {"negative size", 1, 2, -5, INT_MIN, RECT {1, 2, 1, 2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Emptied for each case, so that back() further down cannot be a report left by the case
        // before.
        changed.clear();
        ASSERT_TRUE(SetWindowPos(child, nullptr, test.x, test.y, test.width, test.height,
            SWP_NOZORDER | SWP_NOACTIVATE));
        RECT placed {};
        GetWindowRect(child, &placed);
        // GetWindowRect answers in screen coordinates, but the child was placed in its parent's
        // client area. The rectangle is mapped back as two points, its top left and bottom right
        // corners.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, test.expected.left);
        EXPECT_EQ(placed.top, test.expected.top);
        EXPECT_EQ(placed.right, test.expected.right);
        EXPECT_EQ(placed.bottom, test.expected.bottom);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back().cx, test.expected.right - test.expected.left);
        EXPECT_EQ(changed.back().cy, test.expected.bottom - test.expected.top);
    }
    // Creation has to keep the same bound as a later move. This child has no border or caption, so
    // its client area is its whole size and can be compared with 32767 directly.
    const HWND made = Make(WS_CHILD, RECT {0, 0, INT_MAX, INT_MAX}, parent);
    ASSERT_TRUE(made);
    RECT client {};
    GetClientRect(made, &client);
    EXPECT_EQ(client.right, 32767);
    EXPECT_EQ(client.bottom, 32767);
}

// The window's own report, its rectangle and its pixels must agree on the bounded size, whichever
// call asked for it.
TEST_F(WindowPlacement, TopLevelIsHeldToTheDesktopsMaximumTrackingSizeAndStillDraws)
{
    // A small screen keeps the surfaces small: a top-level window is at most four screens each
    // way.
    headless::Config small;
    // The two rectangles differ in height, 200 and 180. The limits below come from the first: 4 *
    // 320 = 1280 wide and 4 * 200 = 800 high.
    small.monitors = {MonitorLayout {RECT {0, 0, 320, 200}, RECT {0, 0, 320, 180}, true}};
    headless::Reset(small);
    // The window classes are registered after the reset and before the first window is made from
    // them.
    RegisterTestClasses();
    const LONG widest = 4 * 320;
    const LONG tallest = 4 * 200;
    std::vector<WINDOWPOS> changed;
    const HWND window = Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 80}, nullptr,
        [&](HWND self, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_WINDOWPOSCHANGED)
                changed.push_back(*reinterpret_cast<const WINDOWPOS*>(lParam));
            // After recording, the message goes on to the painter, whose colour the far corner is
            // checked for below.
            return FillWith(RGB(0, 128, 255))(self, message, wParam, lParam);
        });
    ASSERT_TRUE(window);
    struct Case {
        const char* what;
        std::function<BOOL()> place;
        SIZE expected;
    };
    // Each case holds its own call, so SetWindowPos and MoveWindow go through the same checks.
    // Width and height are bounded one by one: INT_MAX x 300 becomes 1280 x 300. A request of
    // exactly 1280 x 800 must pass unchanged.
    const Case cases[] = {
        {"SetWindowPos to 32767 x 32767",
            [&] { return SetWindowPos(window, nullptr, 0, 0, 32767, 32767, SWP_NOZORDER); },
            SIZE {widest, tallest}},
        {"MoveWindow to INT_MAX wide",
            [&] { return MoveWindow(window, -50, 10, INT_MAX, 300, TRUE); }, SIZE {widest, 300}},
        {"within the bound", [&] { return MoveWindow(window, 0, 0, 640, 480, TRUE); },
            SIZE {640, 480}},
        {"exactly the bound",
            [&] { return SetWindowPos(window, nullptr, 0, 0, widest, tallest, SWP_NOZORDER); },
            SIZE {widest, tallest}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        changed.clear();
        ASSERT_TRUE(test.place());
        RECT placed {};
        GetWindowRect(window, &placed);
        EXPECT_EQ(placed.right - placed.left, test.expected.cx);
        EXPECT_EQ(placed.bottom - placed.top, test.expected.cy);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back().cx, test.expected.cx) << "the window is told the size it got";
        EXPECT_EQ(changed.back().cy, test.expected.cy);
        // Its whole client area, far corner included, is painted into the surface.
        RECT client {};
        GetClientRect(window, &client);
        // The client rectangle's right and bottom are exclusive, so the last pixel lies one before
        // them.
        EXPECT_EQ(headless::Pixel(window, POINT {client.right - 1, client.bottom - 1}),
            Rgb(RGB(0, 128, 255)));
        const HDC dc = GetDC(window);
        // Drawing through a window DC must reach the far end as well. The pixel is one in from the
        // corner, and its colour differs from the fill, so reading it back shows that this call
        // drew it.
        SetPixel(dc, client.right - 2, client.bottom - 2, RGB(200, 10, 20));
        EXPECT_EQ(GetPixel(dc, client.right - 2, client.bottom - 2), RGB(200, 10, 20));
        ReleaseDC(window, dc);
    }

    // Created that large, or with limits answered past the desktop's (and a minimum beyond the
    // maximum), the window still gets no more than the bound.
    const HWND greedy = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 32767, 32767}, nullptr,
        [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_GETMINMAXINFO)
                return std::nullopt;
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMaxTrackSize = POINT {100000, 100000};
            // The minimum width of 200000 exceeds even the maximum of 100000 answered with it, yet
            // the expected width stays 1280.
            info->ptMinTrackSize = POINT {200000, 50};
            return 0;
        });
    ASSERT_TRUE(greedy);
    RECT made {};
    GetWindowRect(greedy, &made);
    EXPECT_EQ(made.right - made.left, widest);
    EXPECT_EQ(made.bottom - made.top, tallest);
}

} // namespace
} // namespace wintest
