// Placing windows: coordinates and sizes out of range are bounded, never overflow.
#include "tests/platform/win/WinTestSupport.h"

#include <climits>

namespace wintest {
namespace {

using WindowPlacement = WindowTest;

TEST_F(WindowPlacement, HugeOrNegativeGeometryIsBoundedAndReportedAsPlaced)
{
    const HWND parent = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 200, 100});
    std::vector<WINDOWPOS> changed;
    std::vector<std::pair<int, int>> sized;
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 10, 10}, parent,
        [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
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
    const Case cases[] = {
        {"in range", 5, 6, 70, 80, RECT {5, 6, 75, 86}},
        {"width at the int limit", 0, 0, INT_MAX, 100000, RECT {0, 0, 32767, 32767}},
        {"corner at the int limits", INT_MAX, INT_MIN, 10, 10, RECT {32767, -32767, 32777, -32757}},
        {"negative size", 1, 2, -5, INT_MIN, RECT {1, 2, 1, 2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        changed.clear();
        ASSERT_TRUE(SetWindowPos(child, nullptr, test.x, test.y, test.width, test.height,
            SWP_NOZORDER | SWP_NOACTIVATE));
        RECT placed {};
        GetWindowRect(child, &placed);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, test.expected.left);
        EXPECT_EQ(placed.top, test.expected.top);
        EXPECT_EQ(placed.right, test.expected.right);
        EXPECT_EQ(placed.bottom, test.expected.bottom);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back().cx, test.expected.right - test.expected.left);
        EXPECT_EQ(changed.back().cy, test.expected.bottom - test.expected.top);
    }
    const HWND made = Make(WS_CHILD, RECT {0, 0, INT_MAX, INT_MAX}, parent);
    ASSERT_TRUE(made);
    RECT client {};
    GetClientRect(made, &client);
    EXPECT_EQ(client.right, 32767);
    EXPECT_EQ(client.bottom, 32767);
}

} // namespace
} // namespace wintest
