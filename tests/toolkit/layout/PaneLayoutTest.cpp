/*
 * Checks where the split and tabbed layouts put a frame's children, and how a position or a
 * selected index reacts to being changed. Split() and the Tabs constructor each build a frame with
 * real child windows. A test then changes settings, calls DoLayout() where placement matters, and
 * reads the window rectangles back with PlacedIn(). Settings have to come before DoLayout(),
 * because the rectangles read are those of the last layout run. The last test reaches the tabbed
 * layout through a script action instead of direct calls.
 */
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvBorderI.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "toolkit/layout/CKvSplitLayout.h"
#include "toolkit/layout/CKvTabbedLayout.h"

namespace toolkittest {
namespace {

using Rects = std::vector<std::vector<LONG>>;
// The rectangle expected of a hidden pane: the split layout leaves such a pane where it was
// instead of shrinking it to nothing.
const std::vector<LONG> kUnplaced {0, 0, 50, 20};

class PaneLayout : public ToolkitTest {
protected:
    // A 300 x 100 frame with a split layout: both panes and a divider of 6 at the position.
    CKvSplitLayout* Split(INT orientation, INT position)
    {
        // Some tests call Split() once per case, so each call begins from reset windows and points
        // the members at the new frame's children.
        headless::Reset();
        m_frame = MakeFrame(u"frame", 300, 100);
        auto* layout = new CKvSplitLayout(orientation);
        m_frame->SetLayout(layout, true);
        // A size of 6 puts 3 pixels on either side of the position: at 100 the divider runs from
        // 97 to 103.
        layout->SetDividerSize(6);
        layout->SetDividerLocation(position);
        m_first = MakeChild(m_frame, u"first");
        m_second = MakeChild(m_frame, u"second");
        m_divider = MakeChild(m_frame, u"divider");
        m_frame->AddChild(m_first, CKvSplitLayout::kFirstPane, false);
        m_frame->AddChild(m_second, CKvSplitLayout::kSecondPane, false);
        m_frame->AddChild(m_divider, CKvSplitLayout::kDivider, false);
        return layout;
    }

    Rects Placed() const
    {
        // Ordered as the parts lie on screen, with the divider in the middle, which is not the
        // order in which they were added.
        return {Sides(PlacedIn(m_first)), Sides(PlacedIn(m_divider)), Sides(PlacedIn(m_second))};
    }

    void Resize(INT width)
    {
        // This changes the window alone. The divider's position moves when a test calls
        // ApplyResize() with the same width.
        SetWindowPos(m_frame->GetSafeHwnd(), nullptr, 0, 0, width, 100, SWP_NOMOVE | SWP_NOZORDER);
    }

    TestFrame* m_frame = nullptr;
    CKvWndSimple* m_first = nullptr;
    CKvWndSimple* m_second = nullptr;
    CKvWndSimple* m_divider = nullptr;
};

TEST_F(PaneLayout, SplitPlacesPanesAroundTheDivider)
{
    struct Case {
        const char* name;
        INT orientation;
        INT position;
        INT inset;
        bool firstVisible;
        bool secondVisible;
        Rects expected; // first, divider, second
    };
    // The position counts from the frame's edge, not from the inset, so with an inset of 10 the
    // divider still covers 97 to 103. When a pane is hidden, the divider goes to that end and the
    // other pane takes the rest. A pane never gets a negative width: at position 2 the divider
    // starts at -1 and the first pane is 0 wide, and at 400 the second pane is empty at 403,
    // beyond the frame's 300.
    const Case cases[] = {
        {"side by side at 100", 1, 100, 0, true, true,
            {{0, 0, 97, 100}, {97, 0, 103, 100}, {103, 0, 300, 100}}},
        {"a border inset keeps the position", 1, 100, 10, true, true,
            {{10, 10, 97, 90}, {97, 10, 103, 90}, {103, 10, 290, 90}}},
        {"second pane hidden", 1, 100, 0, true, false,
            {{0, 0, 294, 100}, {294, 0, 300, 100}, kUnplaced}},
        {"first pane hidden", 1, 100, 0, false, true,
            {kUnplaced, {0, 0, 6, 100}, {6, 0, 300, 100}}},
        {"one above the other", 0, 50, 0, true, true,
            {{0, 0, 300, 47}, {0, 47, 300, 53}, {0, 53, 300, 100}}},
        {"divider near the start", 1, 2, 0, true, true,
            {{0, 0, 0, 100}, {-1, 0, 5, 100}, {5, 0, 300, 100}}},
        {"divider past the end", 1, 400, 0, true, true,
            {{0, 0, 397, 100}, {397, 0, 403, 100}, {403, 0, 403, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Split(c.orientation, c.position);
        if (c.inset)
            m_frame->GetBorder(true)->SetInsetsLTRB(c.inset, c.inset, c.inset, c.inset);
        if (!c.firstVisible)
            m_first->SetVisible(false, false, false);
        if (!c.secondVisible)
            m_second->SetVisible(false, false, false);
        m_frame->DoLayout();
        EXPECT_EQ(Placed(), c.expected);
    }

    // A hidden divider takes no room.
    Split(1, 100);
    m_divider->SetVisible(false, false, false);
    m_frame->DoLayout();
    // Without the divider both panes meet at the position itself, 100, instead of ending at 97 and
    // starting at 103.
    EXPECT_EQ(Sides(PlacedIn(m_first)), (std::vector<LONG> {0, 0, 100, 100}));
    EXPECT_EQ(Sides(PlacedIn(m_second)), (std::vector<LONG> {100, 0, 300, 100}));
}

TEST_F(PaneLayout, SplitSlotsAndDividerLimits)
{
    CKvSplitLayout* layout = Split(1, 100);
    // Three children were added, but the count covers the panes and leaves the divider out.
    EXPECT_EQ(layout->GetComponentCount(), 2);
    // The index 7 comes straight back, and the divider's slot still holds the divider afterwards.
    EXPECT_EQ(layout->AddComponent(m_first, 7), 7);
    EXPECT_EQ(layout->GetComponent(CKvSplitLayout::kDivider), m_divider);
    m_frame->RemoveChild(m_first, false);
    // Removing a child from the frame also empties its slot in the layout.
    EXPECT_EQ(layout->GetComponentCount(), 1);

    struct Case {
        INT minimum;
        INT maximum;
        INT position;
        INT stored;
    };
    // A position outside the limits is stored as the nearest limit: 5 becomes 20 and 250 becomes
    // 200. A maximum of -1 means no upper limit, so 5000 is kept although the frame is 300 wide.
    // Negative positions are kept too when the minimum allows them.
    const Case cases[] = {{20, 200, 5, 20}, {20, 200, 250, 200}, {20, 200, 100, 100},
        {0, -1, 5000, 5000}, {-50, -1, -10, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        layout->SetMinimumLocation(c.minimum);
        layout->SetMaximumLocation(c.maximum);
        layout->SetDividerLocation(c.position);
        EXPECT_EQ(layout->GetDividerLocation(), c.stored);
        EXPECT_EQ(layout->GetDividerLocationExact(), c.stored);
    }
}

TEST_F(PaneLayout, ResizeWeightSharesTheChange)
{
    struct Case {
        double weight;
        INT maximum;
        bool moved;
        INT position;
    };
    // The frame grows by 40, from 300 to 340, and the weight is the first pane's share: 0.5 gives
    // 100 + 20 = 120. The maximum still holds, so weight 1.0 with a maximum of 120 stops there
    // instead of at 140. Weight 0.0 moves nothing, and ApplyResize() then returns false.
    const Case cases[] = {
        {0.0, -1, false, 100}, {1.0, -1, true, 140}, {0.5, -1, true, 120}, {1.0, 120, true, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        CKvSplitLayout* layout = Split(1, 100);
        m_frame->DoLayout();
        layout->SetResizeWeight(c.weight);
        layout->SetMaximumLocation(c.maximum);
        Resize(340);
        EXPECT_EQ(layout->ApplyResize(340, 100), c.moved);
        EXPECT_EQ(layout->GetDividerLocation(), c.position);
        EXPECT_EQ(layout->GetDividerLocationExact(), c.position);
    }

    // Half of one pixel at a time: the fraction is kept, so two resizes move by one pixel.
    CKvSplitLayout* layout = Split(1, 100);
    m_frame->DoLayout();
    layout->SetResizeWeight(0.5);
    for (INT width : {301, 302}) {
        Resize(width);
        EXPECT_TRUE(layout->ApplyResize(width, 100));
        // Laying out between the resizes lets the second one count from 301. The exact position
        // goes from 100 to 100.5 and then to 101.
        m_frame->DoLayout();
    }
    EXPECT_EQ(layout->GetDividerLocation(), 101);
    EXPECT_EQ(layout->GetDividerLocationExact(), 101.0);
    // The divider around 101 covers 98 to 104, so the second pane begins at 104 and ends at the
    // new width, 302.
    EXPECT_EQ(Sides(PlacedIn(m_second)), (std::vector<LONG> {104, 0, 302, 100}));

    // Without both panes nothing happens.
    m_frame->RemoveChild(m_second, false);
    Resize(400);
    // The weight is still 0.5 and the width has grown by 98, so the missing pane alone accounts
    // for the false result.
    EXPECT_FALSE(layout->ApplyResize(400, 100));
}

TEST_F(PaneLayout, EveryLaidOutChildReleasesItsBackBuffer)
{
    CKvSplitLayout* layout = Split(1, 100);
    // Emptying the first slot leaves a gap before the occupied ones, so a release that relied on
    // the component count could miss a child.
    m_frame->RemoveChild(m_first, false);
    m_frame->DoLayout();
    for (CKvWndSimple* child : {m_second, m_divider}) {
        child->SetDoubleBuffered(true);
        InvalidateRect(child->GetSafeHwnd(), nullptr, TRUE);
        // Reading a pixel of the invalidated window makes it paint through its back buffer. The
        // assertion then proves that there is a buffer to release.
        headless::Pixel(child->GetSafeHwnd(), POINT {1, 1});
        ASSERT_NE(child->GetBackBuffer()->GetBackBuffer(), nullptr);
    }
    // The count says one pane; the lone second pane and the divider release theirs all the same.
    EXPECT_EQ(layout->GetComponentCount(), 1);
    m_frame->ReleaseBackBuffer();
    EXPECT_EQ(m_second->GetBackBuffer()->GetBackBuffer(), nullptr);
    EXPECT_EQ(m_divider->GetBackBuffer()->GetBackBuffer(), nullptr);

    // A list layout releases every child's.
    TestFrame* frame = MakeFrame(u"other", 100, 100);
    frame->SetLayout(new CKvTabbedLayout, true);
    CKvWndSimple* page = MakeChild(frame, u"page");
    frame->AddChild(page, -1, true);
    page->SetDoubleBuffered(true);
    InvalidateRect(page->GetSafeHwnd(), nullptr, TRUE);
    headless::Pixel(page->GetSafeHwnd(), POINT {1, 1});
    ASSERT_NE(page->GetBackBuffer()->GetBackBuffer(), nullptr);
    // The call goes to the frame, yet it has to reach the page's own buffer through the layout.
    frame->ReleaseBackBuffer();
    EXPECT_EQ(page->GetBackBuffer()->GetBackBuffer(), nullptr);
}

class Tabs : public ToolkitTest {
protected:
    Tabs()
    {
        m_frame = MakeFrame(u"tabs", 200, 100);
        m_layout = new CKvTabbedLayout;
        m_frame->SetLayout(m_layout, true);
        for (const WCHAR* name : {u"A", u"B", u"C"}) {
            CKvWndSimple* page = MakeChild(m_frame, name);
            // The index -1 appends, so A, B and C get the indexes 0, 1 and 2.
            m_frame->AddChild(page, -1, false);
            m_pages.push_back(page);
        }
    }

    std::u16string Visible() const
    {
        // Names are joined in page order, so two pages showing at once would give a result such as
        // AC instead of hiding the mistake. Pages without a window are skipped.
        std::u16string names;
        for (const CKvWndSimple* page : m_pages)
            if (IsWindow(page->GetSafeHwnd()) && page->IsVisible())
                names += page->GetName();
        return names;
    }

    WCHAR* Run(const WCHAR* component, const WCHAR* index)
    {
        // A null argument leaves its parameter out of the action altogether, which is a different
        // case from passing a wrong value.
        CKvAction action(u"go", u"TabbedLayoutSelectTab", nullptr, nullptr);
        if (component)
            action.SetParam(u"component", new CKvActionParam(component));
        if (index)
            action.SetParam(u"index", new CKvActionParam(index));
        BYTE stop = 0;
        return m_script.RunAction(&action, &stop);
    }

    TestFrame* m_frame = nullptr;
    CKvTabbedLayout* m_layout = nullptr;
    std::vector<CKvWndSimple*> m_pages;
};

TEST_F(Tabs, OnlyTheSelectedPageShows)
{
    EXPECT_EQ(m_layout->GetSelectedIndex(), 0);
    // With three pages, 5 and -1 are both out of range and leave the selection at 0. Only
    // ClearSelection() below takes the selection away.
    m_layout->SelectTab(5, false);
    m_layout->SelectTab(-1, false);
    EXPECT_EQ(m_layout->GetSelectedIndex(), 0);
    m_layout->SelectTab(1, false);
    m_frame->DoLayout();
    EXPECT_EQ(Visible(), u"B");
    for (const CKvWndSimple* page : m_pages)
        EXPECT_EQ(Sides(PlacedIn(page)), (std::vector<LONG> {0, 0, 200, 100}));
    m_layout->ClearSelection();
    EXPECT_FALSE(m_layout->HasSelection());
    m_frame->DoLayout();
    EXPECT_EQ(Visible(), u"");
}

TEST_F(Tabs, RemovingPagesKeepsASensibleSelection)
{
    struct Case {
        const char* name;
        INT selected;
        INT removed;
        INT expected;
        std::u16string shown;
    };
    // The index follows the page, not the number: with C selected at 2, removing A leaves C
    // selected at 1. When the selected page itself goes, the page that moves into its index takes
    // over, so B gives way to C at 1. At the end there is no such page, and the index steps back
    // from 2 to 1.
    const Case cases[] = {
        {"before the selected page", 2, 0, 1, u"C"},
        {"after the selected page", 0, 2, 0, u"A"},
        {"the selected page", 1, 1, 1, u"C"},
        {"the selected last page", 2, 2, 1, u"B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* layout = new CKvTabbedLayout;
        m_frame->SetLayout(layout, false);
        for (CKvWndSimple* page : m_pages)
            layout->AddComponent(page, -1);
        layout->SelectTab(c.selected, false);
        m_frame->DoLayout();
        layout->RemoveComponent(m_pages[static_cast<size_t>(c.removed)]);
        EXPECT_EQ(layout->GetSelectedIndex(), c.expected);
        // The layout no longer looks after the removed page, so it is hidden here. Otherwise a
        // removed page that was showing would still be counted by Visible().
        m_pages[static_cast<size_t>(c.removed)]->SetVisible(false, false, false);
        m_frame->DoLayout();
        EXPECT_EQ(Visible(), c.shown);
        // The frame gets its own layout back before the case's layout is deleted, so it is never
        // left pointing at a deleted one.
        m_frame->SetLayout(m_layout, true);
        delete layout;
    }
    // The last page gone: nothing is selected.
    for (INT i = 0; i < 3; ++i)
        m_layout->RemoveAt(0);
    EXPECT_EQ(m_layout->GetSelectedIndex(), -1);
    // Removing from an empty layout reports -1 as well.
    EXPECT_EQ(m_layout->RemoveAt(0), -1);
}

TEST_F(Tabs, TheScriptOperationSelectsANamedComponentsPage)
{
    ASSERT_NE(m_script.GetActionHandler(u"TabbedLayoutSelectTab"), nullptr);
    m_script.RegisterComponent(u"tabs", m_frame);
    TestFrame* plain = MakeFrame(u"plain");
    // This frame is registered like the other but has no tabs, for the case where the name is
    // known and the layout is of the wrong kind.
    plain->SetLayout(new CKvBorderLayout(0, 0), true);
    m_script.RegisterComponent(u"plain", plain);

    EXPECT_EQ(Run(u"tabs", u"2"), nullptr);
    EXPECT_EQ(m_layout->GetSelectedIndex(), 2);
    // DoLayout() is not called here, so the operation itself has to bring the page into view.
    EXPECT_EQ(Visible(), u"C");
    Run(u"tabs", nullptr); // no index: -1 changes nothing
    // These runs carry an index but no tabbed layout to use it on: a border layout, no component
    // at all, and an unknown name.
    Run(u"plain", u"0");
    Run(nullptr, u"0");
    Run(u"nobody", u"0");
    EXPECT_EQ(m_layout->GetSelectedIndex(), 2);

    // A destroyed component leaves the registry.
    m_frame->DestroyWindow();
    EXPECT_EQ(m_script.FindComponent(u"tabs"), nullptr);
    Run(u"tabs", u"1");
}

} // namespace
} // namespace toolkittest
