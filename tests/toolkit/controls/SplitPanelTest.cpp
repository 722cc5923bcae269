/*
 * Tests a panel that divides its area between two panes with a movable divider. MakePanel builds
 * it in a frame with both panes and a recorded script action, and tests then move the divider by
 * call, by mouse or by resizing. A position names the divider's centre line, measured down for a
 * horizontal panel and across for a vertical one. The divider is 6 thick, so 3 pixels lie on
 * either side of that line.
 */
#include "toolkit/controls/CKvSplitPanel.h"

#include "platform/gdi/Surface.h"
#include "tests/toolkit/ControlsFixture.h"
#include "toolkit/controls/CKvSplitListener.h"
#include "toolkit/layout/CKvSplitLayout.h"

namespace toolkittest {
namespace {

struct MoveLog : CKvSplitListener {
    // Pairs hold the new position first and the previous one second.
    std::vector<std::pair<INT, INT>> moves;
    void DividerMoved(INT now, INT previous) override { moves.emplace_back(now, previous); }
};

class SplitPanel : public ToolkitTest {
protected:
    SplitPanel()
    {
        frame = MakeFrame(u"frame", 300, 200);
        m_recorder.watched = {u"nDividerPos"};
    }
    // The frame's child panels go with it; the check covers a frame that is already gone.
    ~SplitPanel() override
    {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    // Later calls overwrite first and second, so the two pointers refer to the newest panel's
    // panes.
    CKvSplitPanel* MakePanel(INT orientation, RECT rect, bool withPanes = true)
    {
        auto* panel = new CKvSplitPanel(5, orientation, 6);
        EXPECT_TRUE(panel->Create(rect, frame));
        if (withPanes) {
            first = MakeChild(panel, u"first");
            second = MakeChild(panel, u"second");
            panel->AddComponent(first, 0);
            panel->AddComponent(second, 1);
        }
        panel->AddAction(MakeAction(u"dividerPosChanged", u"Record", u"moved"));
        return panel;
    }
    // Reads the pixels row by row, so two captures of one window can be compared as plain vectors.
    static std::vector<std::uint32_t> PixelsOf(HWND window)
    {
        const auto surface = headless::Capture(window);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                pixels.push_back(surface->Pixel(x, y));
        return pixels;
    }
    // Converts from screen to the parent's client coordinates, treating the rectangle's two
    // corners as two points.
    static RECT RectIn(CWnd* window, CWnd* parent)
    {
        RECT rect {};
        ::GetWindowRect(window->GetSafeHwnd(), &rect);
        ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    TestFrame* frame = nullptr;
    CKvWndSimple* first = nullptr;
    CKvWndSimple* second = nullptr;
};

TEST_F(SplitPanel, PositionsAreClampedToHalfTheDividerFromEitherEdge)
{
    struct Case {
        const char* what;
        INT extent;
        INT asked;
        INT position;
    };
    // An extent of 100 allows 3 to 97. At an extent of 4 the limits cross, 3 against 4 - 3 = 1,
    // and the result is 1. At 2 the upper limit would be -1, and the result is 0.
    const Case cases[] = {
        {"near the top", 100, 1, 3},
        {"near the bottom", 100, 99, 97},
        {"inside", 100, 50, 50},
        {"below 0", 100, -20, 3},
        {"a panel just larger than half the divider", 4, 1, 1},
        {"a panel smaller than half the divider", 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvSplitPanel* panel = MakePanel(CKvSplitPanel::kHorizontal, RECT {0, 0, 100, c.extent});
        // Drops calls left from the previous case, so the count of one belongs to the move below.
        m_recorder.calls.clear();
        panel->SetDividerLocation(c.asked);
        EXPECT_EQ(panel->GetDividerLocation(), c.position);
        ASSERT_EQ(m_recorder.calls.size(), 1u);
        EXPECT_EQ(
            Narrow(m_recorder.calls[0].variables.at(u"nDividerPos")), std::to_string(c.position));
        panel->DestroyWindow();
    }
}

TEST_F(SplitPanel, ListenersHearNewAndPreviousPositionsOnEveryCall)
{
    CKvSplitPanel* panel = MakePanel(CKvSplitPanel::kVertical, RECT {0, 0, 200, 100});
    MoveLog log;
    panel->AddSplitListener(&log);
    panel->SetDividerLocation(100);
    panel->SetDividerLocation(100);
    panel->SetDividerLocation(40);
    // The divider starts at 0. The second call asks for the position it already has and is still
    // reported, as 100 from 100.
    EXPECT_EQ(log.moves, (std::vector<std::pair<INT, INT>> {{100, 0}, {100, 100}, {40, 100}}));
    EXPECT_EQ(m_recorder.calls.size(), 3u) << "fired also when nothing moved";
    EXPECT_EQ(m_script.GetVariable(u"nDividerPos"), nullptr);
    // The layout places the panes around the divider's centre line.
    EXPECT_EQ(Sides(RectIn(first, panel)), (std::vector<LONG> {0, 0, 37, 100}));
    EXPECT_EQ(Sides(RectIn(second, panel)), (std::vector<LONG> {43, 0, 200, 100}));
}

TEST_F(SplitPanel, AContinuousDragMovesTheDividerWithTheMouse)
{
    CKvSplitPanel* panel = MakePanel(CKvSplitPanel::kHorizontal, RECT {0, 0, 200, 100});
    panel->SetContinuous(true);
    panel->SetDividerLocation(50);
    SendMessageW(panel->GetDivider()->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));
    ASSERT_TRUE(panel->IsDragging());
    // The divider gets the press but the panel holds the capture, so later messages go to the
    // panel in its own coordinates.
    EXPECT_EQ(GetCapture(), panel->GetSafeHwnd());
    for (INT y : {60, 70, 80}) {
        SendMessageW(panel->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, y));
        // The centre line lands on the mouse itself; the 2 pixels into the divider at which it was
        // pressed are not subtracted.
        EXPECT_EQ(panel->GetDividerLocation(), y);
    }
    SendMessageW(panel->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 75));
    EXPECT_FALSE(panel->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    // The release carries a position of its own and moves the divider from 80 to 75.
    EXPECT_EQ(panel->GetDividerLocation(), 75);
}

TEST_F(SplitPanel, ALineDragLeavesNoTraceOnTheScreen)
{
    CKvSplitPanel* panel = MakePanel(CKvSplitPanel::kHorizontal, RECT {0, 0, 200, 100});
    panel->SetDividerLocation(50);
    // Paints what is pending first, so the reference picture is complete and later differences
    // come from the drag.
    UpdateWindow(frame->GetSafeHwnd());
    const std::vector<std::uint32_t> before = PixelsOf(frame->GetSafeHwnd());
    // Starts the drag without a press. SetContinuous is not called here, so moves draw a line and
    // leave the divider where it is.
    panel->StartResizing();
    SendMessageW(panel->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 20));
    EXPECT_EQ(panel->GetDividerLocation(), 50) << "the divider waits for the release";
    EXPECT_NE(PixelsOf(frame->GetSafeHwnd()), before) << "the line shows";
    // A second move makes the panel remove the line at 20 before it draws at 30; a leftover from
    // either would show in the last comparison.
    SendMessageW(panel->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 30));
    // Released where the divider already stands: only the line could change the pixels.
    SendMessageW(panel->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 50));
    UpdateWindow(frame->GetSafeHwnd());
    EXPECT_EQ(PixelsOf(frame->GetSafeHwnd()), before);
}

TEST_F(SplitPanel, WithoutResizeAnywhereThePressOnTheDividerStartsNothing)
{
    auto* panel = new CKvSplitPanel(5, CKvSplitPanel::kHorizontal, 6);
    // Set before Create and with no panes, as only the divider's reaction to a press matters here.
    panel->SetResizeAnywhere(false);
    ASSERT_TRUE(panel->Create(RECT {0, 0, 200, 100}, frame));
    SendMessageW(panel->GetDivider()->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));
    EXPECT_FALSE(panel->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SplitPanel, ResizeWeightIsAPercentageClampedToWhole)
{
    struct Case {
        INT percent;
        INT position;
    };
    // A panel 100 wide grows to 160; the first pane takes the weight's share of 60.
    for (const Case c : {Case {150, 110}, Case {-5, 50}, Case {50, 80}}) {
        SCOPED_TRACE(c.percent);
        CKvSplitPanel* panel = MakePanel(CKvSplitPanel::kVertical, RECT {0, 0, 100, 100});
        panel->SetDividerLocation(50);
        panel->SetResizeWeight(c.percent);
        // The position and weight have to be in place before this resize, which is what applies
        // the weight.
        panel->SetWindowPos(nullptr, 0, 0, 160, 100, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(panel->GetDividerLocation(), c.position);
        panel->DestroyWindow();
    }
}

} // namespace
} // namespace toolkittest
