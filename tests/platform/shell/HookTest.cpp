/*
 * Checks the mouse hook and the window event hook from the receiving side. The callbacks write
 * what they are told to globals, since a plain function pointer carries no context, and the tests
 * compare those records with the input or window changes they made. A test resets its record
 * before making input and unhooks before it ends. Mouse input needs headless::RunUntilIdle before
 * the records are read, while window events are expected as soon as SetWindowPos returns.
 */
#include "platform/shell/MouseHook.h"
#include "platform/shell/WinEventHook.h"
#include "tests/platform/win/WinTestSupport.h"

#include <vector>

namespace {

using Hooks = wintest::WindowTest;

struct Seen {
    WPARAM message;
    HWND window;
    POINT point;
};
std::vector<Seen> g_presses;
std::vector<HWND> g_moved;

LRESULT RecordPress(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* data = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    // Moves are left out so that only button messages count, whatever moves come with a click.
    if (code == HC_ACTION && wParam != WM_MOUSEMOVE)
        g_presses.push_back(Seen {wParam, data->hwnd, data->pt});
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void RecordMove(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    EXPECT_EQ(event, EVENT_OBJECT_LOCATIONCHANGE);
    EXPECT_EQ(object, OBJID_WINDOW);
    EXPECT_EQ(child, CHILDID_SELF);
    g_moved.push_back(window);
}

TEST_F(Hooks, AMouseHookSeesPressesBeforeTheirWindow)
{
    g_presses.clear();
    const HWND window = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100});
    const HWND child = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 50, 50}, window);
    const HHOOK hook = SetWindowsHookExW(WH_MOUSE, &RecordPress, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    // The left click lands on the child and the right click at 80,80 only on its parent; each is a
    // press and a release, which makes the four records.
    headless::Click(POINT {20, 20});
    headless::Click(POINT {80, 80}, headless::Right);
    headless::RunUntilIdle();
    ASSERT_EQ(g_presses.size(), 4u);
    EXPECT_EQ(g_presses[0].message, WPARAM(WM_LBUTTONDOWN));
    EXPECT_EQ(g_presses[0].window, child);
    EXPECT_EQ(g_presses[0].point.x, 20);
    EXPECT_EQ(g_presses[1].message, WPARAM(WM_LBUTTONUP));
    EXPECT_EQ(g_presses[2].message, WPARAM(WM_RBUTTONDOWN));
    EXPECT_EQ(g_presses[2].window, window);
    // The window holding the mouse gets the press wherever it happens.
    SetCapture(child);
    headless::Press(headless::Left, true, POINT {90, 90});
    headless::RunUntilIdle();
    EXPECT_EQ(g_presses.back().window, child);
    ReleaseCapture();
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
}

TEST_F(Hooks, AWindowEventHookSeesMovesAndSizes)
{
    g_moved.clear();
    const HWND window = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100});
    const HWND child = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 50, 50}, window);
    // The range 0x8000 to 0x8001 is expected to yield no hook.
    EXPECT_EQ(SetWinEventHook(0x8000, 0x8001, nullptr, &RecordMove, 0, 0, WINEVENT_OUTOFCONTEXT),
        nullptr);
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE,
        EVENT_OBJECT_LOCATIONCHANGE, nullptr, &RecordMove, 0, 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(hook);
    SetWindowPos(window, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(child, nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER);
    // Neither a move nor a size: not reported.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    // The window already stands at 5,5 with a size of 100 by 100, so this call changes nothing and
    // adds no third record.
    SetWindowPos(window, nullptr, 5, 5, 100, 100, SWP_NOZORDER);
    EXPECT_EQ(g_moved, (std::vector<HWND> {window, child}));
    EXPECT_TRUE(UnhookWinEvent(hook));
    EXPECT_FALSE(UnhookWinEvent(hook));
    SetWindowPos(window, nullptr, 7, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(g_moved.size(), 2u);
}

HHOOK g_second = nullptr;
int g_secondCalls = 0;

LRESULT UnhookTheSecond(int code, WPARAM wParam, LPARAM lParam)
{
    // Clearing g_second keeps a later press from unhooking twice and shows the test that this
    // callback ran.
    if (g_second && wParam == WM_LBUTTONDOWN) {
        EXPECT_TRUE(UnhookWindowsHookEx(g_second));
        g_second = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CountSecond(int code, WPARAM wParam, LPARAM lParam)
{
    if (wParam == WM_LBUTTONDOWN)
        ++g_secondCalls;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Hooks, AHookUnhookedDuringARoundIsNotCalledInIt)
{
    wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100});
    // The count can stay zero only if this hook runs before the second one, so the order of
    // installation matters.
    const HHOOK first = SetWindowsHookExW(WH_MOUSE, &UnhookTheSecond, nullptr, GetCurrentThreadId());
    g_second = SetWindowsHookExW(WH_MOUSE, &CountSecond, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(first && g_second);
    EXPECT_NE(first, g_second);
    g_secondCalls = 0;
    headless::Press(headless::Left, true, POINT {20, 20});
    headless::RunUntilIdle();
    EXPECT_EQ(g_second, nullptr);
    EXPECT_EQ(g_secondCalls, 0);
    EXPECT_TRUE(UnhookWindowsHookEx(first));
    EXPECT_FALSE(UnhookWindowsHookEx(first));
}

} // namespace
