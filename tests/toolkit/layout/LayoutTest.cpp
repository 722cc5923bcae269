/*
 * Checks how border and nine-slot layouts, alone or with split and flow layouts nested inside
 * them, place child windows in a frame, and what becomes of children that are replaced, removed,
 * hidden or destroyed. A typical test makes a frame, gives it a layout, puts children with
 * preferred sizes into slots, runs DoLayout or LayoutIfResized, and compares the resulting sides
 * as left, top, right and bottom. The last two tests destroy windows from inside action handlers,
 * hooked in through the fixture's recorder, and check that lookups then give null.
 */
#include "framework/graphics/CKvBorderI.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "toolkit/layout/CKvBorderLayout2.h"
#include "toolkit/layout/CKvFlowLayout.h"
#include "toolkit/layout/CKvSplitLayout.h"

namespace toolkittest {
namespace {

using Layout = ToolkitTest;

TEST_F(Layout, TheInterface)
{
    TestFrame* frame = MakeFrame(u"frame", 200, 100);
    auto* layout = new CKvBorderLayout(0, 0);
    frame->SetLayout(layout, true);
    EXPECT_EQ(layout->GetContainer(), frame);
    EXPECT_EQ(layout->GetComponentCount(), 5);
    // The loop goes one past the five slots: index 5 is out of range and must give null just as an
    // empty slot does.
    for (INT i = 0; i < 6; ++i)
        EXPECT_EQ(layout->GetComponent(i), nullptr);
    EXPECT_EQ(CKvBorderLayout2(0, 0, true, true).GetComponentCount(), 9);

    // Without a centre every layout reports a change.
    EXPECT_TRUE(layout->LayoutIfResized(frame, -1, -1));
    EXPECT_TRUE(layout->LayoutIfResized(frame, -1, -1));

    CKvWndSimple* first = MakeChild(frame, u"first");
    CKvWndSimple* second = MakeChild(frame, u"second");
    EXPECT_EQ(frame->AddChild(first, CKvBorderLayout::kCenter, true), 0);
    // With a centre in place the first call reports a change and the second, at the same size,
    // reports none. Invalidate then makes the unchanged size count as a change once more.
    EXPECT_TRUE(layout->LayoutIfResized(frame, -1, -1));
    EXPECT_FALSE(layout->LayoutIfResized(frame, -1, -1));
    layout->Invalidate();
    EXPECT_TRUE(layout->LayoutIfResized(frame, -1, -1));
    EXPECT_TRUE(frame->ContainsChild(first));
    // Adding to an occupied slot succeeds and pushes the earlier child out of the layout. Only the
    // layout lets go of it: its window stays alive under the frame.
    EXPECT_EQ(frame->AddChild(second, CKvBorderLayout::kCenter, true), 0);
    EXPECT_FALSE(frame->ContainsChild(first));
    EXPECT_EQ(NameOf(first->GetParentComponent()), u"frame"); // still a child window
    // Success is 0 and failure is -1. Slot 7 and index 9 lie outside the five slots, and the
    // second removal of the same child fails because the first already took it out.
    EXPECT_EQ(frame->AddChild(first, 7, false), -1);
    EXPECT_EQ(frame->RemoveChildAt(9, false), -1);
    EXPECT_EQ(frame->RemoveChild(second, false), 0);
    EXPECT_EQ(frame->RemoveChild(second, false), -1);
}

TEST_F(Layout, BorderLayoutPlacesItsRegions)
{
    // The sizes are preferred sizes, and a slot uses only part of them: north and south take the
    // height, west and east the width, and the centre neither, since it gets what is left.
    struct Child {
        INT slot;
        INT width;
        INT height;
        bool visible = true;
    };
    struct Case {
        const char* name;
        INT gap;
        std::vector<Child> children;
        std::vector<std::vector<LONG>> expected; // per child, in the parent's client area
    };
    // The edges are served before the centre, and each is cut to the room that remains. In the
    // squeezed case west takes 150 of 200 pixels, east gets the last 50 instead of its 150, and
    // the centre ends up 0 wide at x = 150. In the same way a north of 150 is cut to the height of
    // 100 and leaves south an empty rectangle at the bottom.
    const Case cases[] = {
        {"only a centre", 5, {{CKvBorderLayout::kCenter, 10, 10}}, {{0, 0, 200, 100}}},
        {"north with a gap", 4,
            {{CKvBorderLayout::kCenter, 10, 10}, {CKvBorderLayout::kNorth, 10, 30},
                {CKvBorderLayout::kWest, 20, 10}},
            {{24, 34, 200, 100}, {0, 0, 200, 30}, {0, 34, 20, 100}}},
        {"north taller than the container", 0,
            {{CKvBorderLayout::kNorth, 10, 150}, {CKvBorderLayout::kSouth, 10, 20}},
            {{0, 0, 200, 100}, {0, 100, 200, 100}}},
        {"hidden west", 4,
            {{CKvBorderLayout::kCenter, 10, 10}, {CKvBorderLayout::kWest, 30, 10, false}},
            {{0, 0, 200, 100}, {0, 0, 50, 20}}},
        {"centre squeezed to nothing", 0,
            {{CKvBorderLayout::kCenter, 10, 10}, {CKvBorderLayout::kWest, 150, 10},
                {CKvBorderLayout::kEast, 150, 10}},
            {{150, 0, 150, 100}, {0, 0, 150, 100}, {150, 0, 200, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        TestFrame* frame = MakeFrame(u"frame", 200, 100);
        frame->SetLayout(new CKvBorderLayout(c.gap, c.gap), true);
        std::vector<CKvWndSimple*> children;
        for (const Child& child : c.children) {
            CKvWndSimple* window = Preferred(frame, u"child", child.width, child.height);
            // A hidden child takes neither room nor a gap: the centre stays 200 wide instead of
            // starting at 30 + 4 = 34, and the child keeps the 50 x 20 rectangle it had before the
            // layout ran.
            if (!child.visible)
                window->SetVisible(false, false, false);
            frame->AddChild(window, child.slot, false);
            children.push_back(window);
        }
        frame->DoLayout();
        // Results are matched by position, so a case must list its rectangles in the order of its
        // children, not in slot order.
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(Sides(PlacedIn(children[i])), c.expected[i]) << "child " << i;
    }
}

// A north strip holding a row of buttons beside a fixed pane (a side-by-side split whose second
// pane wraps its buttons) is as high as the rows need at the frame's width, never lower than it
// prefers; the centre starts below it.
TEST_F(Layout, AStripGrowsToHoldTheRowsItsChildrenWrapInto)
{
    // The fixed pane and divider take 42 + 4 = 46 pixels of the width. Six buttons in one row need
    // 6 * 26 + 5 * 2 = 166. At 300 the row has 254, so one line fits: 4 + 26 + 4 = 34. At 200 it
    // has 154, so five fit and the sixth wraps: 34 + 30 = 64. At 110 it has 64, so two fit per
    // line and three lines give 94.
    const struct {
        INT frameWidth;
        LONG stripHeight;
    } cases[] = {{300, 34}, {200, 64}, {110, 94}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        headless::Reset();
        TestFrame* frame = MakeFrame(u"frame", c.frameWidth, 200);
        frame->SetLayout(new CKvBorderLayout(0, 0), true);
        // The slot is read by the parent's own layout: a border region for the frame, a pane for
        // the strip, a running index for the row. Each parent is therefore given its layout before
        // children are added to it.
        const auto add = [](CKvWndSimple* parent, const WCHAR* name, INT width, INT height, INT slot) {
            CKvWndSimple* child = Preferred(parent, name, width, height);
            parent->AddChild(child, slot, false);
            return child;
        };
        CKvWndSimple* strip = add(frame, u"strip", 10, 34, CKvBorderLayout::kNorth);
        CKvWndSimple* center = add(frame, u"center", 10, 10, CKvBorderLayout::kCenter);
        auto* split = new CKvSplitLayout(CKvSplitLayout::kSideBySide);
        strip->SetLayout(split, true);
        split->SetDividerSize(4);
        // The divider location sets the first pane's width, so the 40 preferred by the fixed pane
        // does not enter the sums above.
        split->SetDividerLocation(42);
        add(strip, u"fixed", 40, 30, CKvSplitLayout::kFirstPane);
        add(strip, u"divider", 4, 4, CKvSplitLayout::kDivider);
        CKvWndSimple* row = add(strip, u"row", 10, 34, CKvSplitLayout::kSecondPane);
        // 4 pixels above and below the rows of 26-pixel buttons, 4 between them.
        row->GetBorder(true)->SetInsetsLTRB(0, 4, 0, 4);
        row->SetLayout(new CKvFlowLayout(CKvFlowLayout::kAlignLeft, CKvFlowLayout::kAlignTop, 2, 4), true);
        std::vector<CKvWndSimple*> buttons;
        for (int i = 0; i < 6; ++i)
            buttons.push_back(add(row, u"button", 26, 26, i));
        // Plain components lay themselves out when asked (panels do on every resize).
        for (CKvWndSimple* container : {static_cast<CKvWndSimple*>(frame), strip, row})
            container->DoLayout();
        EXPECT_EQ(Sides(PlacedIn(strip)), (std::vector<LONG> {0, 0, c.frameWidth, c.stripHeight}));
        EXPECT_EQ(PlacedIn(center).top, c.stripHeight);
        // Every button wholly inside the row and the strip.
        const RECT rowRect = PlacedIn(row);
        EXPECT_EQ(rowRect.bottom - rowRect.top, c.stripHeight);
        // These bounds would catch a strip of the right height whose buttons wrapped at some other
        // width and so stuck out at the right or the bottom.
        for (CKvWndSimple* button : buttons) {
            const RECT face = PlacedIn(button);
            EXPECT_GE(face.top, 4);
            EXPECT_LE(face.bottom, rowRect.bottom - rowRect.top);
            EXPECT_LE(face.right, rowRect.right - rowRect.left);
        }
    }
}

TEST_F(Layout, AStripOfUnchangedSizeIsOnlyMoved)
{
    TestFrame* frame = MakeFrame(u"frame", 200, 100);
    frame->SetLayout(new CKvBorderLayout(0, 0), true);
    CKvWndSimple* north = Preferred(frame, u"north", 10, 20);
    CKvWndSimple* south = Preferred(frame, u"south", 10, 20);
    frame->AddChild(north, CKvBorderLayout::kNorth, false);
    frame->AddChild(south, CKvBorderLayout::kSouth, false);
    frame->DoLayout();
    // Only the height changes, from 100 to 150, so both strips keep their 200 x 20 size. North
    // stays where it is and south has to move from y = 80 to y = 130.
    SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    // The log starts after the frame has been resized, so the counts below cover only what the
    // second DoLayout sends.
    headless::StartMessageLog();
    frame->DoLayout();
    const auto sizes = [](HWND window) {
        return headless::MessageLog([window](const LoggedMessage& message) {
            return message.window == window && message.message == WM_SIZE;
        }).size();
    };
    EXPECT_EQ(sizes(north->GetSafeHwnd()), 0u);
    EXPECT_EQ(sizes(south->GetSafeHwnd()), 0u);
    EXPECT_EQ(Sides(PlacedIn(south)), (std::vector<LONG> {0, 130, 200, 150}));
}

TEST_F(Layout, NineSlotLayout)
{
    TestFrame* frame = MakeFrame(u"frame", 200, 100);
    auto* layout = new CKvBorderLayout2(0, 0, true, true);
    frame->SetLayout(layout, true);
    CKvWndSimple* center = Preferred(frame, u"center", 10, 10);
    CKvWndSimple* east = Preferred(frame, u"east", 16, 10);
    CKvWndSimple* south = Preferred(frame, u"south", 10, 16);
    // The corner prefers 5 x 5 but is given 16 x 16, because its cell takes the width of the east
    // column and the height of the south row.
    CKvWndSimple* corner = Preferred(frame, u"corner", 5, 5);
    frame->AddChild(center, CKvBorderLayout2::kCenter, false);
    frame->AddChild(east, CKvBorderLayout2::kEast, false);
    frame->AddChild(south, CKvBorderLayout2::kSouth, false);
    frame->AddChild(corner, CKvBorderLayout2::kBottomRight, false);
    frame->DoLayout();
    EXPECT_EQ(Sides(PlacedIn(center)), (std::vector<LONG> {0, 0, 184, 84}));
    EXPECT_EQ(Sides(PlacedIn(east)), (std::vector<LONG> {184, 0, 200, 84}));
    EXPECT_EQ(Sides(PlacedIn(south)), (std::vector<LONG> {0, 84, 184, 100}));
    EXPECT_EQ(Sides(PlacedIn(corner)), (std::vector<LONG> {184, 84, 200, 100}));

    // Without the fill bytes the centre keeps its size and is only moved.
    layout->SetFill(false, false);
    // The centre is put off its place and given a size unlike its cell, so that the next layout
    // shows both effects: it goes back to (0, 0) but stays 40 x 20 instead of growing to 184 x 84.
    SetWindowPos(center->GetSafeHwnd(), nullptr, 30, 30, 40, 20, SWP_NOZORDER);
    frame->DoLayout();
    EXPECT_EQ(Sides(PlacedIn(center)), (std::vector<LONG> {0, 0, 40, 20}));

    // The user value is the mode of the content rectangle.
    frame->GetBorder(true)->SetInsetsLTRB(2, 3, 4, 5);
    layout->SetUserValue(0);
    layout->SetFill(true, true);
    frame->DoLayout();
    // The insets now count: the centre starts at (2, 3) and ends at 200 - 4 - 16 = 180 and 100 - 5
    // - 16 = 79.
    EXPECT_EQ(Sides(PlacedIn(center)), (std::vector<LONG> {2, 3, 180, 79}));
}

TEST_F(Layout, ChildrenTakeTheirPreferredSizesAfterAResize)
{
    TestFrame* frame = MakeFrame(u"frame", 200, 100);
    auto* layout = new CKvBorderLayout(0, 0);
    frame->SetLayout(layout, true);
    CKvWndSimple* west = Preferred(frame, u"west", 30, 10);
    frame->AddChild(west, CKvBorderLayout::kWest, false);
    // No DoLayout has run here, so LayoutIfResized itself must place the child. West gets its
    // preferred width of 30 and the frame's full height, even though there is no centre.
    EXPECT_TRUE(layout->LayoutIfResized(frame, -1, -1));
    EXPECT_EQ(Sides(PlacedIn(west)), (std::vector<LONG> {0, 0, 30, 100}));
}

TEST_F(Layout, DestroyedChildrenLeaveTheLayout)
{
    TestFrame* frame = MakeFrame(u"frame", 200, 100);
    frame->SetLayout(new CKvBorderLayout(0, 0), true);
    CKvWndSimple* center = Preferred(frame, u"center", 10, 10);
    CKvWndSimple* north = Preferred(frame, u"north", 10, 20);
    frame->AddChild(center, CKvBorderLayout::kCenter, false);
    frame->AddChild(north, CKvBorderLayout::kNorth, false);
    // Destroying the window must also empty its slot. Otherwise the next DoLayout would work with
    // a dead child and still keep 20 pixels free for it at the top.
    north->DestroyWindow();
    EXPECT_EQ(frame->GetLayout()->GetComponent(CKvBorderLayout::kNorth), nullptr);
    frame->DoLayout();
    EXPECT_EQ(Sides(PlacedIn(center)), (std::vector<LONG> {0, 0, 200, 100}));

    // A handler that destroys a child while its frame is being laid out.
    center->AddAction(MakeAction(u"onWndHide", u"Record", u"hide"));
    // The handler runs within SetVisible, so the child is already gone when that call returns and
    // must not be used afterwards. The lambda refers to a local variable and is valid only while
    // this test runs.
    m_recorder.during = [&](const std::u16string&) { center->DestroyWindow(); };
    center->SetVisible(false, false, false);
    EXPECT_EQ(frame->GetLayout()->GetComponent(CKvBorderLayout::kCenter), nullptr);
    // The frame now has no children left in its layout; this call only has to get through with
    // empty slots.
    frame->DoLayout();
}

TEST_F(Layout, AnActionMayDestroyTheFiringComponent)
{
    TestFrame* frame = MakeFrame(u"frame", 200, 100);
    CKvWndSimple* button = MakeChild(frame, u"button");
    // The handle is read up front because the button can no longer be asked for it once the first
    // action has run.
    const HWND window = button->GetSafeHwnd();
    button->AddAction(MakeAction(u"press", u"Record", u"first"));
    button->AddAction(MakeAction(u"press", u"Record", u"second"));
    m_recorder.during = [&](const std::u16string& tag) {
        if (tag == u"first")
            DestroyWindow(window);
    };
    // The event still counts as handled although its component was destroyed halfway through the
    // list of actions.
    EXPECT_TRUE(button->FireEvent(u"press", button, false));
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(m_recorder.calls.size(), 1u); // the later action does not run on a dead component
    EXPECT_EQ(CKvContainer::FromWindow(window), nullptr);
}

} // namespace
} // namespace toolkittest
