// The window core's hot paths: the queue, timer restarts, pointer routing and painting.
#include "platform/gdi/Gdi.h"
#include "platform/headless/Headless.h"
#include "platform/win/WinUser.h"

#include <benchmark/benchmark.h>

namespace {

// Drives a small in-memory desktop through the Win32 calls and times its message handling. Setup
// gives each benchmark a fresh desktop and one visible popup, whose class routes messages here, so
// WM_PAINT costs a single fill and the rest goes to DefWindowProcW. The benchmarks build their
// windows or timers first and time only the loop over state. Those that pump messages drain the
// queue within the iteration, so work does not carry over to the next.
LRESULT PaintingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    // A nonzero result reports the background as erased, which leaves the fill in WM_PAINT as the
    // only drawing.
    if (message == WM_ERASEBKGND)
        return TRUE;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Setup()
{
    // The reset comes first because the class and window made below belong to the desktop it
    // starts afresh.
    headless::Reset();
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &PaintingProcedure;
    windowClass.lpszClassName = u"Bench";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, u"Bench", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
        nullptr, nullptr, nullptr);
}

void PostAndDispatch(benchmark::State& state)
{
    const HWND window = Setup();
    for (auto _ : state) {
        for (int index = 0; index < 100'000; ++index)
            PostMessageW(window, WM_USER, WPARAM(index), 0);
        MSG message;
        // A null window and a 0, 0 range filter nothing, so the loop ends only when the queue is
        // empty.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(PostAndDispatch)->Unit(benchmark::kMillisecond);

void TimerRestarts(benchmark::State& state)
{
    const HWND window = Setup();
    for (int id = 1; id <= 1000; ++id)
        SetTimer(window, UINT_PTR(id), UINT(100 + id), nullptr);
    for (auto _ : state) {
        // Setting a timer with an id already in use on the window replaces it, so the count stays
        // at 1000. Index 0 and index 1000 both give id 1, and each id is restarted ten times per
        // iteration. No message is fetched here, so expiry is not part of the measurement.
        for (int index = 0; index < 10'000; ++index)
            SetTimer(window, UINT_PTR(1 + index % 1000), 500, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(TimerRestarts)->Unit(benchmark::kMillisecond);

void PointerRouting(benchmark::State& state)
{
    const HWND top = Setup();
    // 500 windows: 20 panels of 24 children each (and the panels' own parent chain).
    std::vector<HWND> tracked;
    for (int panel = 0; panel < 20; ++panel) {
        const HWND parent = CreateWindowExW(0, u"Bench", u"", WS_CHILD | WS_VISIBLE,
            (panel % 5) * 200, (panel / 5) * 190, 200, 190, top, nullptr, nullptr, nullptr);
        // Six columns of 33 and four rows of 47 cover 198 x 188 of the 200 x 190 panel, so a move
        // can also land on the panel itself in the narrow strip at its right and bottom.
        for (int child = 0; child < 24; ++child) {
            tracked.push_back(CreateWindowExW(0, u"Bench", u"", WS_CHILD | WS_VISIBLE,
                (child % 6) * 33, (child / 6) * 47, 33, 47, parent, nullptr, nullptr, nullptr));
        }
    }
    headless::RunUntilIdle();
    int step = 0;
    for (auto _ : state) {
        for (int move = 0; move < 1000; ++move, ++step) {
            // The remainders keep the point inside the 1000 x 760 area of the panels: step 28
            // gives x 1036 % 1000 = 36 and y 1484 % 760 = 724.
            const POINT point {(step * 37) % 1000, (step * 53) % 760};
            headless::MoveMouse(point);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_MOUSEMOVE) {
                    // A leave request is used up once WM_MOUSELEAVE is posted, so it is made again
                    // on each move.
                    TRACKMOUSEEVENT track {sizeof track, TME_LEAVE, message.hwnd, 0};
                    TrackMouseEvent(&track);
                }
                // PM_REMOVE does not take WM_PAINT away while the window has an invalid area.
                // Validating ends it without drawing, which keeps painting out of the routing
                // time; skipping the message alone would loop forever.
                if (message.message != WM_PAINT)
                    DispatchMessageW(&message);
                else
                    ValidateRect(message.hwnd, nullptr);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(PointerRouting)->Unit(benchmark::kMillisecond);

void InvalidateAndPaint(benchmark::State& state)
{
    const HWND top = Setup();
    for (int child = 0; child < 200; ++child) {
        CreateWindowExW(0, u"Bench", u"", WS_CHILD | WS_VISIBLE, (child % 20) * 51,
            (child / 20) * 76, 50, 75, top, nullptr, nullptr, nullptr);
    }
    headless::RunUntilIdle();
    for (auto _ : state) {
        InvalidateRect(top, nullptr, TRUE);
        MSG message;
        // The filter lets only WM_PAINT through. The loop ends because BeginPaint in the procedure
        // validates each window it paints.
        while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessageW(&message);
    }
}
BENCHMARK(InvalidateAndPaint)->Unit(benchmark::kMillisecond);

} // namespace
