// Retrieval order, nested loops, the send depth limit and timers on the virtual clock.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/Clock.h"

namespace wintest {
namespace {

using MessageQueue = WindowTest;

// The five kinds are made pending in nearly the reverse of the order expected back, so the result
// shows the queue's own ranking: posted, quit, input, paint, timer.
TEST_F(MessageQueue, RetrievalFollowsTheQueueOrder)
{
    std::vector<UINT> order;
    const Handler record
        = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_PAINT || message == WM_TIMER || message == WM_USER
            || message == WM_LBUTTONDOWN || message == WM_USER + 1) {
            order.push_back(message);
            // This handler answers WM_PAINT itself, so it must also validate. An area left invalid
            // would make the next GetMessageW return WM_PAINT again in place of the timer.
            if (message == WM_PAINT)
                ValidateRect(window, nullptr);
            return 0;
        }
        return std::nullopt;
    };
    const HWND window
        = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr, record);
    // Creating and showing the window brings its own messages. They are drained and forgotten here
    // so that the later counts hold only what the test queues.
    headless::RunUntilIdle();
    order.clear();
    SetTimer(window, 7, 10, nullptr);
    // 20 ms is past the 10 ms interval, so the timer is already due before retrieval starts and
    // comes last by rank, not for lack of time.
    ClockAdvance(20);
    InvalidateRect(window, nullptr, FALSE);
    headless::Press(headless::Left, true, POINT {5, 5});
    PostMessageW(window, WM_USER, 0, 0);
    PostQuitMessage(3);
    // Another thread's send is dispatched first, inside the retrieval, never returned.
    std::thread sender([&] { SendMessageW(window, WM_USER + 1, 0, 0); });
    // The first GetMessageW must find the send already waiting. Without this wait the other thread
    // might arrive later and change the recorded order.
    while (!WindowCore::Get().Queue().HasIncomingSend())
        std::this_thread::yield();

    MSG message;
    std::vector<UINT> returned;
    // The loop counts steps instead of stopping at a zero result, because WM_QUIT comes second and
    // three messages still follow it.
    for (int step = 0; step < 5; ++step) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        returned.push_back(message.message);
        if (result == 0)
            continue;
        DispatchMessageW(&message);
    }
    // SendMessageW in the other thread returns only after this thread has retrieved messages and
    // run the handler, so joining before the loop would deadlock.
    sender.join();
    // The two lists differ by design: WM_QUIT is returned but not dispatched, while WM_USER + 1
    // reaches the handler without being returned.
    EXPECT_EQ(returned, (std::vector<UINT> {WM_USER, WM_QUIT, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(
        order, (std::vector<UINT> {WM_USER + 1, WM_USER, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
}

// The outer loop dispatches WM_USER, whose handler runs a loop of its own. That inner loop takes
// quit code 9 and posts it again, and the outer loop then ends with the same 9.
TEST_F(MessageQueue, QuitTakenByANestedLoopReachesTheOuterLoop)
{
    int nestedRuns = 0;
    const HWND window = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_USER)
                return std::nullopt;
            ++nestedRuns;
            MSG inner;
            // Taking WM_QUIT uses up the request. Unless it is posted again, the outer loop would
            // have nothing to end it.
            while (GetMessageW(&inner, nullptr, 0, 0) > 0)
                DispatchMessageW(&inner);
            PostQuitMessage(int(inner.wParam)); // not the outermost loop: pass it on
            return 0;
        });
    PostMessageW(window, WM_USER, 0, 0);
    // Quit is requested before either loop runs, but the posted WM_USER is still retrieved first,
    // so the nested loop is the one that meets it.
    PostQuitMessage(9);
    MSG message;
    BOOL result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0)
        DispatchMessageW(&message);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(message.wParam, 9u);
    EXPECT_EQ(nestedRuns, 1);
}

TEST_F(MessageQueue, PeekFiltersByWindowAndRange)
{
    const HWND first = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    const HWND second = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    PostMessageW(first, WM_USER, 1, 0);
    PostMessageW(second, WM_KEYDOWN, 2, 0);
    PostMessageW(second, WM_MOUSEMOVE, 3, 0);
    MSG message;
    // PM_NOREMOVE leaves message 3 queued, and the peek near the end finds it again. The range
    // skips the two older messages without disturbing them.
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 3u);
    // A range of 0 to 0 means no message filter. Both 2 and 3 belong to this window, and the older
    // one wins.
    EXPECT_TRUE(PeekMessageW(&message, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    // The first window still holds WM_USER, but that lies outside the key range, so the peek fails
    // and message 1 stays queued.
    EXPECT_FALSE(PeekMessageW(&message, first, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, SendsNestedPastTheLimitFailWithoutCrashing)
{
    int depth = 0;
    int deepest = 0;
    const HWND window = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_USER)
                return std::nullopt;
            ++depth;
            deepest = std::max(deepest, depth);
            // The result is ignored, so the send refused at the bottom does not spoil the replies
            // of the levels above, each of which still returns 1.
            SendMessageW(self, WM_USER, 0, 0); // actions that trigger each other
            --depth;
            return 1;
        });
    SetLastError(0);
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 1);
    // The test's own send is level 1. Level 256 still enters the handler, and the send it makes
    // does not, so the recursion unwinds from there.
    EXPECT_EQ(deepest, 256);
}

TEST_F(MessageQueue, CopyDataIsSendOnlyAndBroadcastReachesEveryTopLevel)
{
    std::vector<HWND> reached;
    std::string copied;
    const Handler handler
        = [&](HWND self, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_FONTCHANGE)
            reached.push_back(self);
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The length comes from cbData, here 5, and not from a terminator. The bytes are
            // copied because the sender's structure is only valid during the send.
            copied.assign(static_cast<const char*>(data->lpData), data->cbData);
            return TRUE;
        }
        return std::nullopt;
    };
    const HWND first = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr, handler);
    const HWND second = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr, handler);
    COPYDATASTRUCT data {1, 5, const_cast<char*>("hello")};
    SetLastError(0);
    // A posted message would outlive the call that owns the pointer, so the post is refused with
    // an error code instead of being queued.
    EXPECT_FALSE(PostMessageW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
    EXPECT_EQ(SendMessageW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
    EXPECT_EQ(copied, "hello");
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0));
    headless::RunUntilIdle();
    // The test does not depend on the order in which a broadcast visits windows, so both lists are
    // sorted. Comparing whole lists also catches a window reached twice.
    std::sort(reached.begin(), reached.end());
    std::vector<HWND> expected {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reached, expected);
}

TEST_F(MessageQueue, AModalLoopEndsByInjectedInputAndAnIdleLoopReportsWouldBlock)
{
    bool done = false;
    const Handler fill = FillWith(RGB(0, 128, 0));
    const HWND window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr,
        [&](HWND self, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
                done = true;
            return fill(self, message, wParam, lParam);
        });
    headless::RunUntilIdle();
    int idleCalls = 0;
    // The handler runs when the loop has nothing to retrieve. Calls 1 and 2 post a WM_NULL to keep
    // the loop turning, and call 3 taps Escape, which sets done.
    headless::SetIdleHandler([&] {
        if (++idleCalls == 3)
            headless::Tap(VK_ESCAPE);
        else
            PostMessageW(window, WM_NULL, 0, 0);
    });
    MSG message;
    // Testing done first matters: once Escape has been handled, the loop ends without another
    // GetMessageW that could go idle a fourth time.
    while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(idleCalls, 3);
    EXPECT_TRUE(headless::TakeWouldBlockReports().empty());

    // With the handler gone and leftovers drained, the next GetMessageW has no source of messages.
    // It returns -1 and leaves one report instead of hanging the test.
    headless::SetIdleHandler(nullptr);
    headless::RunUntilIdle();
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), -1);
    EXPECT_GT(headless::HostOf(window)->presents, 0) << "painted pixels go out before a wait";
    EXPECT_EQ(headless::TakeWouldBlockReports().size(), 1u);
}

// ---- Timers ----

struct TimerLog {
    // Timer id and the virtual time at which the handler ran, taken before any simulated cost.
    std::vector<std::pair<UINT_PTR, DWORD>> ticks;
};

TEST_F(MessageQueue, TimersTickPeriodicallyWithoutCatchUp)
{
    TimerLog log;
    DWORD handlerCost = 0;
    const HWND window = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_TIMER)
                return std::nullopt;
            log.ticks.emplace_back(wParam, GetTickCount());
            // The exchange resets the cost to 0, so only one tick is slow. Sleep moves the virtual
            // clock, which is why exact times can be compared.
            Sleep(std::exchange(handlerCost, 0));
            return 0;
        });
    const DWORD start = GetTickCount();
    EXPECT_EQ(SetTimer(window, 5, 100, nullptr), 5u);
    headless::Advance(350);
    // 350 ms at a period of 100 gives ticks at 100, 200 and 300; the remaining 50 ms are not
    // enough for a fourth.
    ASSERT_EQ(log.ticks.size(), 3u);
    EXPECT_EQ(log.ticks[0].second - start, 100u);
    EXPECT_EQ(log.ticks[2].second - start, 300u);

    // Replacement restarts the period.
    log.ticks.clear();
    SetTimer(window, 5, 40, nullptr);
    // Counted from the replacement, ticks fall at 40 and 80, leaving the next one due at 120, 20
    // ms into the following advance.
    headless::Advance(100);
    EXPECT_EQ(log.ticks.size(), 2u);

    // A handler that takes as long as twelve periods is followed by one overdue tick, not by a
    // burst of twelve.
    log.ticks.clear();
    handlerCost = 500;
    // The tick at 120 keeps the handler busy until 620, when one overdue tick follows. The period
    // then restarts from there, so the next falls at 660, 40 ms later.
    headless::Advance(45);
    ASSERT_EQ(log.ticks.size(), 2u);
    EXPECT_EQ(log.ticks[1].second, log.ticks[0].second + 500);
    headless::Advance(40);
    ASSERT_EQ(log.ticks.size(), 3u);
    EXPECT_EQ(log.ticks[2].second - log.ticks[1].second, 40u);

    EXPECT_TRUE(KillTimer(window, 5));
    // The first call removed the timer, so a repeat fails just like an id that was not set.
    EXPECT_FALSE(KillTimer(window, 5));
    EXPECT_FALSE(KillTimer(window, 99));
    headless::Advance(1000);
    EXPECT_EQ(log.ticks.size(), 3u);
}

TEST_F(MessageQueue, KillTimerRemovesAPendingTickAndShortIntervalsBecomeTen)
{
    int ticks = 0;
    const HWND window = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_TIMER)
                ++ticks;
            return std::nullopt;
        });
    SetTimer(window, 1, 1, nullptr);
    // An interval of 1 is raised to 10: nothing is due at 9 ms, and the tick appears at 10.
    ClockAdvance(9);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    ClockAdvance(1);
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // The peek left the due tick in place, so killing the timer has to withdraw that too, not just
    // stop future ticks.
    KillTimer(window, 1);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(ticks, 0);
}

// A timer procedure is a plain function without a context pointer, so it records into a global,
// which the test clears before use.
std::vector<UINT_PTR> g_threadTicks;

void RecordThreadTick(HWND window, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    g_threadTicks.push_back(id);
}

TEST_F(MessageQueue, ThreadTimersCallTheirProcedure)
{
    g_threadTicks.clear();
    // With no window and id 0 the call picks an id itself. The return value is the only way to
    // recognise or kill the timer later.
    const UINT_PTR first = SetTimer(nullptr, 0, 50, &RecordThreadTick);
    const UINT_PTR second = SetTimer(nullptr, 0, 24 * 60 * 60 * 1000, &RecordThreadTick);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    headless::Advance(120);
    // Ticks at 50 and 100 fit into 120 ms. The day-long timer is not due yet.
    EXPECT_EQ(g_threadTicks, (std::vector<UINT_PTR> {first, first}));
    headless::Advance(24 * 60 * 60 * 1000);
    // The second timer is due once, at 86,400,000 ms, and the clock stops 120 ms after that. Only
    // its ticks are counted, since the first timer keeps firing throughout.
    EXPECT_EQ(std::count(g_threadTicks.begin(), g_threadTicks.end(), second), 1);
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
}

} // namespace
} // namespace wintest
