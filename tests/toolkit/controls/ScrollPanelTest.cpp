/*
 * Checks that a scroll panel keeps its two bars, its viewport and the view inside it in step. Make
 * builds the frame, the panel and a recording view, and has to run before a test uses the panel or
 * the helpers that read it. Input enters through metrics, policies, keys, the wheel or the bars,
 * and comes out as the x and y pairs the view was told to draw from. Axis 1 is vertical and axis 0
 * horizontal, while the recorded pairs put x first.
 */
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvViewedComponentI.h"
#include "toolkit/controls/CKvViewport.h"
#include "toolkit/layout/CKvBorderLayout2.h"

namespace toolkittest {
namespace {

// A view that records where it is told to draw from and its viewport's sizes.
class RecordingView : public CKvWndSimple, public CKvViewedComponentI {
public:
    RecordingView()
        : CKvWndSimple(0, nullptr)
    {
    }
    INT GetViewExtent(INT which) override { return which == 1 ? height : width; }
    INT GetViewMinimum(INT) override { return 0; }
    // Repeated positions stay as separate entries, so a test can tell a second call from none.
    void ScrollViewTo(INT x, INT y, bool) override { scrolls.push_back({x, y}); }
    void ViewResized(INT w, INT h) override { sizes.push_back({w, h}); }

    INT width = 100;
    INT height = 50;
    std::vector<std::vector<INT>> scrolls;
    std::vector<std::vector<INT>> sizes;
};

class ScrollPanel : public ToolkitTest {
protected:
    // The view is a child window of the viewport, so the panel has to be created before
    // GetViewport(true) can supply the parent, and SetView comes last. Metrics are left to the
    // tests.
    CKvScrollPanel* Make(INT vertical = CKvScrollPanel::kVerticalAsNeeded,
        INT horizontal = CKvScrollPanel::kHorizontalAsNeeded)
    {
        m_frame = MakeFrame(u"frame", 300, 200);
        m_panel = new CKvScrollPanel(5, vertical, horizontal);
        m_panel->SetName(KvDuplicateWide(u"panel"));
        m_panel->Create(RECT {0, 0, 200, 100}, m_frame, WS_CHILD | WS_VISIBLE);
        m_view = new RecordingView;
        m_view->Create(
            RECT {0, 0, 100, 50}, m_panel->GetViewport(true), u"", u"view", WS_CHILD | WS_VISIBLE);
        m_panel->SetView(m_view);
        return m_panel;
    }

    // A missing bar counts as not shown. Under kVerticalNever GetScrollBar(1) gives null, so the
    // pointer is tested before IsVisible.
    bool Shows(INT which) const
    {
        const CKvScrollBar* bar = m_panel->GetScrollBar(which);
        return bar && bar->IsVisible();
    }

    // No recorded call gives an empty vector, which fails a comparison with an expected pair,
    // whereas back() on an empty vector would be undefined.
    std::vector<INT> LastScroll() const
    {
        return m_view->scrolls.empty() ? std::vector<INT> {} : m_view->scrolls.back();
    }

    TestFrame* m_frame = nullptr;
    CKvScrollPanel* m_panel = nullptr;
    RecordingView* m_view = nullptr;
};

TEST_F(ScrollPanel, PoliciesShowTheBars)
{
    Make();
    // Content of 100 by 50 fits a page of 200 by 100, so neither as-needed bar appears. The next
    // call raises only the height, to 500, and brings in the vertical bar alone.
    m_panel->SetScrollMetrics(100, 50, SIZE {200, 100}, SIZE {1, 16});
    EXPECT_FALSE(Shows(1));
    EXPECT_FALSE(Shows(0));
    m_panel->SetScrollMetrics(100, 500, SIZE {200, 100}, SIZE {1, 16});
    EXPECT_TRUE(Shows(1));
    // The bar takes 16 of the panel's 200 pixels, which puts the viewport's right edge at 184
    // below.
    EXPECT_FALSE(Shows(0));
    // The viewport makes room for the bar.
    EXPECT_EQ(Sides(PlacedIn(m_panel->GetViewport(false))), (std::vector<LONG> {0, 0, 184, 100}));

    m_panel->SetScrollMetrics(100, 50, SIZE {200, 100}, SIZE {1, 16});
    EXPECT_FALSE(Shows(1));
    // Passing -1 leaves that axis's policy as it was. The vertical bar turned on here still stands
    // in the layout checks at the end, though the content fits the page.
    m_panel->SetScrollPolicy(CKvScrollPanel::kVerticalAlways, -1);
    EXPECT_TRUE(Shows(1));
    m_panel->SetScrollPolicy(-1, CKvScrollPanel::kHorizontalAlways);
    EXPECT_TRUE(Shows(0));
    m_panel->SetScrollPolicy(-1, CKvScrollPanel::kHorizontalNever);
    EXPECT_FALSE(Shows(0));
    EXPECT_EQ(m_panel->GetHorizontalPolicy(), CKvScrollPanel::kHorizontalNever);

    // Both bars and a corner piece: the corner takes the square the bars leave.
    m_panel->SetScrollPolicy(-1, CKvScrollPanel::kHorizontalAlways);
    CKvWndSimple* corner = MakeChild(m_panel, u"corner", RECT {0, 0, 16, 16});
    m_panel->AddChild(corner, CKvBorderLayout2::kBottomRight, true);
    // Each bar stops where the other begins: the vertical one at 100 - 16 = 84, the horizontal one
    // at 200 - 16 = 184.
    EXPECT_EQ(Sides(PlacedIn(m_panel->GetScrollBar(1))), (std::vector<LONG> {184, 0, 200, 84}));
    EXPECT_EQ(Sides(PlacedIn(m_panel->GetScrollBar(0))), (std::vector<LONG> {0, 84, 184, 100}));
    EXPECT_EQ(Sides(PlacedIn(corner)), (std::vector<LONG> {184, 84, 200, 100}));
}

TEST_F(ScrollPanel, KeysScrollTheView)
{
    struct Case {
        UINT key;
        std::vector<INT> expected;
    };
    // Expected positions start from (50, 200). Arrows move by the steps of 10 and 16, so down
    // gives 200 + 16 = 216; page keys move by the page of 100, so next gives 300.
    const Case cases[] = {{VK_DOWN, {50, 216}}, {VK_UP, {50, 184}}, {VK_NEXT, {50, 300}},
        {VK_PRIOR, {50, 100}}, {VK_RIGHT, {60, 200}}, {VK_LEFT, {40, 200}}};
    Make(CKvScrollPanel::kVerticalAlways, CKvScrollPanel::kHorizontalAlways);
    m_panel->SetScrollMetrics(1000, 1000, SIZE {100, 100}, SIZE {10, 16});
    // Both entry points, the panel's own key handler and its listener method, have to give the
    // same positions.
    for (bool asListener : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.key << (asListener ? " as listener" : ""));
            m_panel->SetScrollPosition(50, 200, false);
            // Drops whatever the reset to (50, 200) reported, so LastScroll can only return the
            // key's effect.
            m_view->scrolls.clear();
            if (asListener)
                m_panel->KeyPressed(0, c.key, 1, 0);
            else
                m_panel->OnKeyDown(c.key, 1, 0);
            EXPECT_EQ(LastScroll(), c.expected);
        }
}

TEST_F(ScrollPanel, WithoutAVerticalBarKeysAndWheelDoNotScroll)
{
    Make(CKvScrollPanel::kVerticalNever, CKvScrollPanel::kHorizontalAsNeeded);
    EXPECT_EQ(m_panel->GetScrollBar(1), nullptr);
    // The wheel's action fires even when there is no bar to scroll: one recorded call, and still
    // nothing sent to the view.
    m_panel->AddAction(MakeAction(u"mouseWheel", u"Record", u"wheel"));
    m_panel->OnKeyDown(VK_DOWN, 1, 0);
    m_panel->OnKeyDown(VK_UP, 1, 0);
    m_panel->OnMouseWheel(0, -120, POINT {5, 5});
    EXPECT_TRUE(m_view->scrolls.empty());
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"wheel");
    // With no bar to ask, the getters for that axis answer 0.
    EXPECT_EQ(m_panel->GetPage(1), 0);
    EXPECT_EQ(m_panel->GetLineStep(1), 0);
    EXPECT_EQ(m_panel->GetScrollPosition(1), 0);
}

TEST_F(ScrollPanel, TheWheelOverEachBarScrollsItsAxis)
{
    Make(CKvScrollPanel::kVerticalAlways, CKvScrollPanel::kHorizontalAlways);
    m_panel->SetScrollMetrics(1000, 1000, SIZE {100, 100}, SIZE {10, 16});
    // One notch of -120 moves three line steps: 3 * 10 = 30 across over the horizontal bar, then 3
    // * 16 = 48 down over the panel itself, which leaves x at 30.
    m_panel->GetScrollBar(0)->OnMouseWheel(0, -120, POINT {5, 5});
    EXPECT_EQ(LastScroll(), (std::vector<INT> {30, 0}));
    m_panel->OnMouseWheel(0, -120, POINT {5, 5});
    EXPECT_EQ(LastScroll(), (std::vector<INT> {30, 48}));
}

TEST_F(ScrollPanel, PositionsAreClampedBeforeTheViewHearsOfThem)
{
    Make(CKvScrollPanel::kVerticalAlways, CKvScrollPanel::kHorizontalAlways);
    m_panel->SetScrollMetrics(1000, 500, SIZE {100, 100}, SIZE {10, 16});
    // The last position is content less page: 1000 - 100 = 900 across and 500 - 100 = 400 down.
    m_panel->SetScrollPosition(5000, 5000, true);
    EXPECT_EQ(LastScroll(), (std::vector<INT> {900, 400}));
    EXPECT_EQ(m_panel->GetScrollPosition(0), 900);
    m_panel->ScrollTo(1, -20, true);
    EXPECT_EQ(LastScroll(), (std::vector<INT> {900, 0}));

    // A smaller content moves the value, and the view with it.
    m_panel->ScrollTo(1, 300, true);
    // A height of 200 leaves 200 - 100 = 100 as the last position, so the value drops from 300 and
    // the view is told without another scroll call.
    m_panel->SetScrollMetrics(1000, 200, SIZE {100, 100}, SIZE {10, 16});
    EXPECT_EQ(LastScroll(), (std::vector<INT> {900, 100}));
}

TEST_F(ScrollPanel, ReplacedViewportsAndBarsLeaveNothingBehind)
{
    Make(CKvScrollPanel::kVerticalAlways, CKvScrollPanel::kHorizontalAlways);
    m_panel->SetScrollMetrics(1000, 1000, SIZE {100, 100}, SIZE {10, 16});
    // The second round replaces a viewport that the first round installed. Each starts at 10 by
    // 10, so the final 184 by 84 can only come from the panel's layout.
    for (int round = 0; round < 2; ++round) {
        auto* viewport = new CKvViewport(false, false);
        viewport->Create(
            RECT {0, 0, 10, 10}, m_panel, CKvViewport::kTypeName, u"", WS_CHILD | WS_VISIBLE);
        m_panel->SetViewport(viewport);
    }
    CKvViewport* viewport = m_panel->GetViewport(false);
    EXPECT_EQ(Sides(PlacedIn(viewport)), (std::vector<LONG> {0, 0, 184, 84}));
    // Passing false steps forward, by the 16 and 10 given in the metrics.
    m_panel->GetScrollBar(1)->LineStep(false);
    m_panel->GetScrollBar(0)->LineStep(false);
    EXPECT_EQ(viewport->GetViewY(), 16);
    EXPECT_EQ(viewport->GetViewX(), 10);

    // A new vertical bar replaces the old one in the layout and as the viewport's source.
    const HWND old = m_panel->GetScrollBar(1)->GetSafeHwnd();
    // This bar is 20 wide where the old one took 16, so its left edge at 180 proves that the
    // layout uses the new bar.
    auto* bar = new CKvScrollBar(0, CKvScrollBar::kVertical);
    bar->Create(RECT {0, 0, 20, 50}, m_panel, CKvScrollBar::kTypeName, u"", WS_CHILD | WS_VISIBLE);
    m_panel->SetScrollBar(1, bar);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(m_panel->GetScrollBar(1), bar);
    EXPECT_EQ(Sides(PlacedIn(bar)), (std::vector<LONG> {180, 0, 200, 84}));
    // The metrics were given to the old bar, so the new one needs a range of its own before it can
    // move; its step is 1.
    bar->SetRange(0, 999, false);
    bar->LineStep(false);
    EXPECT_EQ(viewport->GetViewY(), 1);

    // A viewport destroyed from outside stops following the bars.
    viewport->DestroyWindow();
    // Both bars step with no viewport left to follow them, and the panel has to have dropped its
    // pointer.
    bar->LineStep(false);
    m_panel->GetScrollBar(0)->LineStep(false);
    EXPECT_EQ(m_panel->GetViewport(false), nullptr);
}

TEST_F(ScrollPanel, AViewportResizeTellsTheView)
{
    Make();
    // Discards sizes reported while Make was building, so the last entry belongs to the resize.
    m_view->sizes.clear();
    SetWindowPos(m_panel->GetSafeHwnd(), nullptr, 0, 0, 150, 80, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_FALSE(m_view->sizes.empty());
    EXPECT_EQ(m_view->sizes.back(), (std::vector<INT> {150, 80}));
}

TEST_F(ScrollPanel, TheFrameworksScrollCalls)
{
    Make(CKvScrollPanel::kVerticalAsNeeded, CKvScrollPanel::kHorizontalAsNeeded);
    CKvScrollPanelI* target = m_panel->GetScrollTarget();
    target->SetScrollRange(1, 0, 999, 100);
    EXPECT_TRUE(Shows(1));
    INT minimum = -1;
    INT maximum = -1;
    target->GetScrollRange(1, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 999);
    // The maximum of 999 is inclusive, so a page of 100 leaves 999 - 100 + 1 = 900 as the last
    // position, and 2000 is cut to that.
    target->SetScrollPosition(1, 2000, true);
    EXPECT_EQ(target->GetScrollPosition(1), 900);
    EXPECT_EQ(LastScroll(), (std::vector<INT> {0, 900}));
    m_panel->SetLineStep(1, 7);
    EXPECT_EQ(target->GetScrollStep(1), 7);
    m_panel->SetBarFlag(1, true);
    EXPECT_TRUE(m_panel->GetScrollBar(1)->GetOwnerFlag());
}

} // namespace
} // namespace toolkittest
