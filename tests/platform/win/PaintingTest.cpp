// Invalidation and painting, probed through the pixels of the headless surfaces.
#include "tests/platform/win/WinTestSupport.h"

#include "tests/support/TempDir.h"

namespace wintest {
namespace {

// The colours are COLORREF values, so comparisons with surface pixels go through Rgb().
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

using Painting = WindowTest;

// A handler that fills with a colour and counts its paints.
Handler CountingFill(COLORREF colour, int* paints)
{
    // The fill handler is captured by value because the returned lambda outlives this call. The
    // counter is only pointed to, so it must live as long as the window can still paint.
    const Handler fill = FillWith(colour);
    return [fill, paints](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT)
            ++*paints;
        return fill(window, message, wParam, lParam);
    };
}

// Each case invalidates the parent alone and checks by paint counts and pixels whether the child
// was drawn again.
TEST_F(Painting, InvalidationReachesChildrenAsClipChildrenSays)
{
    struct Case {
        const char* what;
        DWORD parentStyle;
        UINT flags;
        bool childRepainted;
    };
    // The last case is the only one that leaves the child's area red: the parent does not clip its
    // child, so it paints over it, and the child is not asked to repaint. With WS_CLIPCHILDREN
    // alone the child keeps its old blue pixels.
    const Case cases[] = {
        {"without WS_CLIPCHILDREN", 0, RDW_INVALIDATE, true},
        {"with WS_CLIPCHILDREN", WS_CLIPCHILDREN, RDW_INVALIDATE, false},
        {"with RDW_ALLCHILDREN", WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ALLCHILDREN, true},
        {"with RDW_NOCHILDREN", 0, RDW_INVALIDATE | RDW_NOCHILDREN, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        int parentPaints = 0;
        int childPaints = 0;
        const HWND parent = Make(WS_POPUP | WS_VISIBLE | test.parentStyle, RECT {0, 0, 100, 100},
            nullptr, CountingFill(kRed, &parentPaints));
        Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 50, 50}, parent,
            CountingFill(kBlue, &childPaints));
        headless::RunUntilIdle();
        // The first paints after creation are discarded, so the counts below come from
        // RedrawWindow alone.
        parentPaints = childPaints = 0;
        RedrawWindow(parent, nullptr, nullptr, test.flags);
        headless::RunUntilIdle();
        EXPECT_EQ(parentPaints, 1);
        EXPECT_EQ(childPaints, test.childRepainted ? 1 : 0);
        // Parent first, then the child on top, whatever was repainted.
        EXPECT_EQ(headless::Pixel(parent, POINT {20, 20}),
            test.childRepainted || test.parentStyle ? Rgb(kBlue) : Rgb(kRed));
        // This point lies outside the child's rectangle, so it shows the parent's colour in every
        // case.
        EXPECT_EQ(headless::Pixel(parent, POINT {5, 5}), Rgb(kRed));
        // The window goes before its iteration ends, because the handlers hold pointers to this
        // iteration's counters.
        DestroyWindow(parent);
    }
}

TEST_F(Painting, ParentsPaintBeforeChildrenAndTheTopSiblingLast)
{
    std::vector<HWND> order;
    const auto recordThen = [&](COLORREF colour) {
        const Handler fill = FillWith(colour);
        // The order list outlives these handlers' use and is captured by reference, while fill is
        // local to recordThen and has to be copied.
        return Handler([&order, fill](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_PAINT)
                order.push_back(window);
            return fill(window, message, wParam, lParam);
        });
    };
    const HWND parent
        = Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr, recordThen(kRed));
    // The siblings share the square from 40 to 60 in both directions, so (50, 50) tests the
    // overlap and (20, 20) belongs to the lower one only.
    const HWND bottom = Make(
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT {10, 10, 60, 60}, parent, recordThen(kGreen));
    const HWND top = Make(
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT {40, 40, 90, 90}, parent, recordThen(kBlue));
    // Raising the window states the stacking outright, so the expected order does not rest on
    // where creation places a new child.
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    order.clear();
    headless::RunUntilIdle();
    EXPECT_EQ(order, (std::vector<HWND> {parent, bottom, top}));
    EXPECT_EQ(headless::Pixel(parent, POINT {50, 50}), Rgb(kBlue))
        << "the overlap is the top one's";

    // With WS_CLIPSIBLINGS the lower sibling's later paint leaves the overlap alone.
    InvalidateRect(bottom, nullptr, TRUE);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Pixel(parent, POINT {50, 50}), Rgb(kBlue));
    // The repaint did reach the lower sibling's own part; only the shared square was kept from it.
    EXPECT_EQ(headless::Pixel(parent, POINT {20, 20}), Rgb(kGreen));
}

TEST_F(Painting, EraseUsesTheClassBrushAndReportsFErase)
{
    const HBRUSH brush = CreateSolidBrush(kGreen);
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &TestProcedure;
    windowClass.hbrBackground = brush;
    windowClass.lpszClassName = u"Brushed";
    ASSERT_TRUE(RegisterClassW(&windowClass));
    std::vector<BOOL> erased;
    const Handler paint = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        // The flag tells the painter whether the background still has to be erased. It is recorded
        // and nothing is drawn, so the pixels checked later come from the class brush.
        erased.push_back(ps.fErase);
        EndPaint(window, &ps);
        return 0;
    };
    const HWND brushed
        = Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 30, 30}, nullptr, paint, u"Brushed");
    const HWND plain = Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 30, 30}, nullptr, paint);
    // A class may name a system colour in place of a brush handle, given as the index plus one so
    // that index 0 is not mistaken for no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_INFOBK + 1));
    windowClass.lpszClassName = u"SystemColour";
    ASSERT_TRUE(RegisterClassW(&windowClass));
    const HWND systemColour
        = Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 30, 30}, nullptr, paint, u"SystemColour");
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Pixel(brushed, POINT {3, 3}), Rgb(kGreen));
    EXPECT_EQ(headless::Pixel(systemColour, POINT {3, 3}), Rgb(GetSysColor(COLOR_INFOBK)));
    erased.clear();
    InvalidateRect(brushed, nullptr, TRUE);
    InvalidateRect(plain, nullptr, TRUE);
    headless::RunUntilIdle();
    ASSERT_EQ(erased.size(), 2u);
    // Adding the flags avoids relying on which window paints first: the brushed one gives 0 and
    // the plain one 1.
    EXPECT_EQ(erased[0] + erased[1], 1) << "only the window without a brush must erase itself";
    erased.clear();
    InvalidateRect(plain, nullptr, FALSE);
    headless::RunUntilIdle();
    EXPECT_EQ(erased, (std::vector<BOOL> {FALSE})) << "no erase asked, none reported";
    DestroyWindow(brushed);
    DeleteObject(brush);
}

TEST_F(Painting, UpdateWindowOfTheParentNestsInAChildsPaint)
{
    int parentPaints = 0;
    // WS_CLIPCHILDREN matters here: invalidating the parent then leaves the child alone. Otherwise
    // the child's own handler would mark it for painting again each time it ran.
    const HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT {0, 0, 100, 100},
        nullptr, CountingFill(kRed, &parentPaints));
    int childPaints = 0;
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 50, 50}, parent,
        [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT)
                return std::nullopt;
            ++childPaints;
            // A transparent child repaints its parent's area underneath first.
            InvalidateRect(parent, nullptr, TRUE);
            // UpdateWindow paints the parent at once, before the child's BeginPaint. The child's
            // box therefore goes on top of a fresh background, and the parent's paint is not left
            // for later.
            UpdateWindow(parent);
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(window, &ps);
            const RECT box {0, 0, 5, 5};
            const HBRUSH brush = CreateSolidBrush(kBlue);
            FillRect(dc, &box, brush);
            DeleteObject(brush);
            EndPaint(window, &ps);
            return 0;
        });
    headless::RunUntilIdle();
    // Both counters restart after the initial paints, so one invalidation of the child should give
    // exactly one paint of each window.
    parentPaints = childPaints = 0;
    InvalidateRect(child, nullptr, TRUE);
    headless::RunUntilIdle();
    EXPECT_EQ(childPaints, 1);
    EXPECT_EQ(parentPaints, 1);
    // The child starts at (10, 10), so this is its point (2, 2), inside the 5 by 5 blue box.
    EXPECT_EQ(headless::Pixel(parent, POINT {12, 12}), Rgb(kBlue));
    EXPECT_EQ(headless::Pixel(parent, POINT {5, 5}), Rgb(kRed));
}

TEST_F(Painting, ARoundRegionClipsPaintingAndPassesClicksBeneath)
{
    int clicksBelow = 0;
    int clicksRound = 0;
    const Handler fillRed = FillWith(kRed);
    // The square window is created first and covers the round one's whole area, so it is what
    // should show and take clicks wherever the region cuts the upper window away.
    Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 200, 200}, nullptr,
        [&](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_LBUTTONDOWN)
                ++clicksBelow;
            return fillRed(window, message, wParam, lParam);
        });
    const Handler fillBlue = FillWith(kBlue);
    const HWND round = Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr,
        [&](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_LBUTTONDOWN)
                ++clicksRound;
            return fillBlue(window, message, wParam, lParam);
        });
    // The ellipse has its centre at (50, 50) and a radius of 50. The point (2, 2) is 48 away in
    // both directions, about 68 in all, and so lies outside.
    const HRGN region = CreateEllipticRgn(0, 0, 100, 100);
    ASSERT_EQ(SetWindowRgn(round, region, TRUE), 1);
    // The caller still owns its region.
    EXPECT_TRUE(PtInRegion(region, 50, 50));
    EXPECT_TRUE(DeleteObject(region));
    headless::RunUntilIdle();
    const std::unique_ptr<Surface> screen = headless::CaptureScreen(0x123456);
    // The screen is probed instead of one window's surface, since the cut-off corner can only be
    // seen with both windows combined.
    EXPECT_EQ(screen->Pixel(50, 50), Rgb(kBlue));
    EXPECT_EQ(screen->Pixel(2, 2), Rgb(kRed)) << "the cut-off corner shows the window beneath";
    headless::Click(POINT {50, 50});
    headless::Click(POINT {2, 2});
    headless::RunUntilIdle();
    // One click on each point gives one count each: the centre goes to the round window and the
    // corner falls through to the lower one.
    EXPECT_EQ(clicksBelow, 1);
    EXPECT_EQ(clicksRound, 1);
    // GetWindowRgn fills a region that already exists, so an empty one is made first and deleted
    // by the test afterwards.
    const HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(round, copy), ERROR);
    EXPECT_FALSE(PtInRegion(copy, 1, 1));
    DeleteObject(copy);
}

TEST_F(Painting, ResizingInvalidatesAsTheClassAndFlagsSay)
{
    struct Case {
        const char* what;
        const char16_t* className;
        UINT flags;
        bool oldAreaRepainted;
    };
    const Case cases[] = {
        {"CS_HREDRAW repaints all", kRedrawClass, 0, true},
        {"a plain class repaints only the new part", kPlainClass, 0, false},
        {"SWP_NOREDRAW repaints nothing", kRedrawClass, SWP_NOREDRAW, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT {0, 0, 100, 100},
            nullptr, FillWith(kWhite));
        const HWND child = Make(
            WS_CHILD | WS_VISIBLE, RECT {0, 0, 40, 40}, parent, FillWith(kRed), test.className);
        headless::RunUntilIdle();
        // Changing the fill after the first paint turns colour into a record of time: blue pixels
        // were painted after the resize, red ones before it.
        SetHandler(child, FillWith(kBlue));
        // Only the width grows, from 40 to 60, so the new part is the strip from x 40 to 60 and
        // (10, 10) lies in the old area.
        SetWindowPos(child, nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER | test.flags);
        headless::RunUntilIdle();
        EXPECT_EQ(headless::Pixel(parent, POINT {10, 10}),
            test.oldAreaRepainted ? Rgb(kBlue) : Rgb(kRed));
        // The strip at x 50 is expected to be blue only when redrawing is allowed; with
        // SWP_NOREDRAW its content is left unchecked.
        if (test.flags == 0) {
            EXPECT_EQ(headless::Pixel(parent, POINT {50, 10}), Rgb(kBlue));
        }
        DestroyWindow(parent);
    }
}

TEST_F(Painting, SetRedrawFalseStopsInvalidationUntilTrue)
{
    int paints = 0;
    const HWND window
        = Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 50, 50}, nullptr, CountingFill(kRed, &paints));
    headless::RunUntilIdle();
    paints = 0;
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    // Invalidation made while redraw is off is dropped, not saved up: switching it on again causes
    // no paint until a new InvalidateRect.
    InvalidateRect(window, nullptr, TRUE);
    headless::RunUntilIdle();
    EXPECT_EQ(paints, 0);
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    headless::RunUntilIdle();
    EXPECT_EQ(paints, 0) << "WM_SETREDRAW(TRUE) invalidates nothing by itself";
    InvalidateRect(window, nullptr, TRUE);
    headless::RunUntilIdle();
    EXPECT_EQ(paints, 1);
}

TEST_F(Painting, GetDcDrawsOutsidePaintAndTheScreenDcRestoresOnASecondXor)
{
    const HWND window
        = Make(WS_POPUP | WS_VISIBLE, RECT {100, 100, 200, 200}, nullptr, FillWith(kWhite));
    const HWND child
        = Make(WS_CHILD | WS_VISIBLE, RECT {50, 50, 100, 100}, window, FillWith(kWhite));
    headless::RunUntilIdle();
    const HDC dc = GetDC(child);
    ASSERT_TRUE(dc);
    EXPECT_EQ(WindowFromDC(dc), child);
    const RECT box {0, 0, 10, 10};
    const HBRUSH brush = CreateSolidBrush(kRed);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    // The child sits at (50, 50) in its parent, so its point (5, 5) is the parent's (55, 55).
    EXPECT_EQ(headless::Pixel(window, POINT {55, 55}), Rgb(kRed));

    // Taken after the red box is drawn, so the box is part of the reference picture and does not
    // count as a change.
    const std::unique_ptr<Surface> before = headless::CaptureScreen();
    // R2_NOT inverts whatever is on the screen and ignores the pen colour. The first pass makes
    // the line visible and the second, over the same pixels, brings the old values back.
    for (int pass = 0; pass < 2; ++pass) {
        const HDC screen = GetDC(nullptr);
        SetROP2(screen, R2_NOT);
        // These are screen coordinates. The window covers 100 to 200, so a line from y 90 to 260
        // crosses it and also runs over bare screen at both ends.
        MoveToEx(screen, 120, 90, nullptr);
        LineTo(screen, 120, 260);
        ReleaseDC(nullptr, screen);
        if (pass == 0) {
            // The window's (20, 30) is (120, 130) on the screen, on the line, where inverted white
            // gives 0.
            EXPECT_EQ(headless::Pixel(window, POINT {20, 30}), 0u) << "the line reached the window";
        }
    }
    const std::unique_ptr<Surface> after = headless::CaptureScreen();
    // The scan covers the whole line and about 10 pixels beyond each end, so a stray end point
    // left by either pass would be noticed.
    for (int y = 80; y < 270; ++y) {
        if (after->Pixel(120, y) != before->Pixel(120, y)) {
            testsupport::TempDir folder;
            headless::SavePng(*after, folder.Path() + "/screen.png");
            // FAIL leaves the test at once, so only the first differing row is reported.
            FAIL() << "y " << y << " changed";
        }
    }
}

} // namespace
} // namespace wintest
