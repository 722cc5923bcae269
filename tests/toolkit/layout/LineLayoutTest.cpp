/*
 * Checks the layouts that place children in sequence: box, flow and grid. The fixture's LayOut
 * builds a frame with optional insets, adds the children in order and runs one layout pass; Placed
 * then turns the windows into lists of sides that can be compared with a table. Other tests go on
 * from that first pass with LayoutIfResized, to check the extents a layout computes, the preferred
 * size it hands to its container, and when it reports a change. They share the frame through the
 * fixture, which holds only the one from the latest LayOut call.
 */
#include "framework/graphics/CKvBorderI.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/layout/CKvBoxLayout.h"
#include "toolkit/layout/CKvFlowLayout.h"
#include "toolkit/layout/CKvGridLayout.h"

#include <memory>

namespace toolkittest {
namespace {

using Rects = std::vector<std::vector<LONG>>;

// The sizes are preferred sizes. A hidden child is still added to the layout, so the tables can
// show whether it uses up a gap, a share of the fill or a cell.
struct Child {
    INT width;
    INT height;
    bool visible = true;
};

// Children are made at (0, 0) with 50 x 20 pixels: a child that is not placed stays there.
const std::vector<LONG> kUnplaced {0, 0, 50, 20};

// Tests call LayOut first and read the frame through m_frame afterwards. Checks on a frame have to
// come before the next LayOut call, which replaces it.
class LineLayout : public ToolkitTest {
protected:
    // A frame of the size given with the layout and the children added in order, laid out once.
    std::vector<CKvWndSimple*> LayOut(CKvLayoutManager* layout, INT width, INT height,
        const std::vector<Child>& children, INT inset = 0)
    {
        // The caller has already created the layout when this reset runs, as it is passed in as an
        // argument.
        headless::Reset();
        m_frame = MakeFrame(u"frame", width, height);
        // The insets are in place before the only layout pass, so the rectangles and extents
        // already include them.
        if (inset)
            m_frame->GetBorder(true)->SetInsetsLTRB(inset, inset, inset, inset);
        m_frame->SetLayout(layout, true);
        std::vector<CKvWndSimple*> windows;
        for (const Child& child : children) {
            CKvWndSimple* window = Preferred(m_frame, u"child", child.width, child.height);
            // Hiding comes before adding, so the layout does not see the child as visible at any
            // time.
            if (!child.visible)
                window->SetVisible(false, false, false);
            m_frame->AddChild(window, -1, false);
            windows.push_back(window);
        }
        // This is the only pass made here. A test that changes sizes afterwards has to ask for
        // another one itself.
        m_frame->DoLayout();
        return windows;
    }

    // The order of the windows is kept, so the rectangles line up with the children of a case,
    // hidden ones included.
    static Rects Placed(const std::vector<CKvWndSimple*>& windows)
    {
        Rects rects;
        for (const CKvWndSimple* window : windows)
            rects.push_back(Sides(PlacedIn(window)));
        return rects;
    }

    TestFrame* m_frame = nullptr;
};

TEST_F(LineLayout, BoxLayoutLinesChildrenUp)
{
    using Box = CKvBoxLayout;
    struct Case {
        const char* name;
        INT axis;
        INT align;
        INT gap;
        INT verticalFill;
        INT horizontalFill;
        INT inset;
        std::vector<Child> children;
        Rects expected;
    };
    // Spare room is shared among visible children only. Fill all with 40, 50 and 60 in 300 leaves
    // 150, so each grows by 50 to 90, 100 and 110. With the last one hidden the spare 210 is split
    // in two, giving 145 and 155. The shared axis works differently: an equal share would be 100,
    // the child of 30 stays below it and keeps its width, and the other two divide the remaining
    // 270 into 135 each.
    const Case cases[] = {
        {"gap 5 from inset 2", Box::kXAxis, Box::kAlignLeft, 5, 0, 0, 2,
            {{40, 10}, {50, 10}, {60, 10}}, {{2, 2, 42, 12}, {47, 2, 97, 12}, {102, 2, 162, 12}}},
        {"a hidden child takes no room and no gap", Box::kXAxis, Box::kAlignLeft, 5, 0, 0, 0,
            {{40, 10}, {50, 10, false}, {60, 10}}, {{0, 0, 40, 10}, kUnplaced, {45, 0, 105, 10}}},
        {"shared width 30/200/200 in 300", Box::kSharedXAxis, Box::kAlignLeft, 0, 0, 0, 0,
            {{30, 10}, {200, 10}, {200, 10}},
            {{0, 0, 30, 10}, {30, 0, 165, 10}, {165, 0, 300, 10}}},
        {"right", Box::kXAxis, Box::kAlignRight, 0, 0, 0, 0, {{40, 10}, {50, 10}},
            {{210, 0, 250, 10}, {250, 0, 300, 10}}},
        {"centre", Box::kXAxis, Box::kAlignCenter, 0, 0, 0, 0, {{40, 10}, {60, 10}},
            {{100, 0, 140, 10}, {140, 0, 200, 10}}},
        {"fill all ends at the edge", Box::kXAxis, Box::kAlignLeft, 0, 0, Box::kFillAll, 0,
            {{40, 10}, {50, 10}, {60, 10}}, {{0, 0, 90, 10}, {90, 0, 190, 10}, {190, 0, 300, 10}}},
        {"fill all with a hidden last record", Box::kXAxis, Box::kAlignLeft, 0, 0, Box::kFillAll, 0,
            {{40, 10}, {50, 10}, {60, 10, false}}, {{0, 0, 145, 10}, {145, 0, 300, 10}, kUnplaced}},
        {"fill last", Box::kXAxis, Box::kAlignLeft, 0, 0, Box::kFillLast, 0, {{40, 10}, {50, 10}},
            {{0, 0, 40, 10}, {40, 0, 300, 10}}},
        {"vertical fill on the x axis", Box::kXAxis, Box::kAlignLeft, 0, Box::kFillLast, 0, 0,
            {{40, 10}}, {{0, 0, 40, 100}}},
        {"y axis", Box::kYAxis, Box::kAlignLeft, 5, 0, 0, 0, {{40, 10}, {60, 20}},
            {{0, 0, 40, 10}, {0, 15, 60, 35}}},
        {"y axis centred child by child", Box::kYAxis, Box::kAlignCenter, 5, 0, 0, 0,
            {{40, 10}, {60, 20}}, {{130, 0, 170, 10}, {120, 15, 180, 35}}},
        {"y axis to the right child by child", Box::kYAxis, Box::kAlignRight, 5, 0, 0, 0,
            {{40, 10}, {60, 20}}, {{260, 0, 300, 10}, {240, 15, 300, 35}}},
        {"y axis with horizontal fill", Box::kYAxis, Box::kAlignLeft, 0, 0, Box::kFillLast, 0,
            {{40, 10}, {60, 20}}, {{0, 0, 300, 10}, {0, 10, 300, 30}}},
        {"line axis stacks at the start", Box::kLineAxis, Box::kAlignLeft, 5, 0, 0, 0,
            {{40, 10}, {60, 20}}, {{0, 0, 40, 10}, {0, 0, 60, 20}}},
        {"empty with fill all", Box::kXAxis, Box::kAlignLeft, 0, 0, Box::kFillAll, 0, {}, {}},
        {"only hidden children, centred", Box::kXAxis, Box::kAlignCenter, 0, 0, Box::kFillAll, 0,
            {{40, 10, false}}, {kUnplaced}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* layout = new Box(c.axis, c.align, CKvRecordLayout::kAlignTop, c.gap);
        // The vertical fill comes first in SetFill. On the x axis it stretches a child across the
        // line, as in the case where a height of 10 becomes 100.
        layout->SetFill(c.verticalFill, c.horizontalFill);
        EXPECT_EQ(Placed(LayOut(layout, 300, 100, c.children, c.inset)), c.expected);
    }
}

TEST_F(LineLayout, BoxExtentsBecomeThePreferredSize)
{
    // The layout is right-aligned, so the children stand away from the left edge. Extents taken
    // from their final positions would differ from the sums expected below.
    auto* layout = new CKvBoxLayout(CKvBoxLayout::kXAxis, CKvRecordLayout::kAlignRight, 0, 5);
    LayOut(layout, 300, 100, {{40, 10}, {50, 30}}, 2);
    // The extents are the children's natural edges plus the insets, before the alignment.
    EXPECT_EQ(layout->GetExtentWidth(), 2 + 40 + 5 + 50 + 2);
    EXPECT_EQ(layout->GetExtentHeight(), 2 + 30 + 2);
    // LayOut has already run a pass at this size. Invalidate makes the next call lay out again,
    // and that call passes the extents on to the frame as its preferred size.
    layout->Invalidate();
    EXPECT_TRUE(layout->LayoutIfResized(m_frame, -1, -1));
    EXPECT_EQ(m_frame->GetPreferredWidth(), 99);
    EXPECT_EQ(m_frame->GetPreferredHeight(), 34);

    // An empty layout reports the insets and leaves the preferred size alone.
    auto* empty = new CKvBoxLayout(CKvBoxLayout::kXAxis, CKvRecordLayout::kAlignLeft, 0, 5);
    LayOut(empty, 300, 100, {}, 3);
    // With no children the extent is a single inset of 3, not the 6 that both sides would add up
    // to.
    EXPECT_EQ(empty->GetExtentWidth(), 3);
    EXPECT_EQ(empty->GetExtentHeight(), 3);
    EXPECT_TRUE(empty->LayoutIfResized(m_frame, -1, -1));
    // The frame keeps the width it was made with; taking over the extent would have shrunk it to
    // 3.
    EXPECT_EQ(m_frame->GetPreferredWidth(), 300);

    // After a resize every visible child takes its preferred size again.
    auto* box = new CKvBoxLayout(CKvBoxLayout::kXAxis, CKvRecordLayout::kAlignLeft, 0, 0);
    const auto children = LayOut(box, 300, 100, {{40, 10}});
    // Changing the preferred size alone does not move the window. The child grows from 40 x 10 to
    // 70 x 15 in the next call, which is given a size other than the 300 x 100 of the first pass.
    children[0]->SetPreferredSize(70, 15);
    EXPECT_TRUE(box->LayoutIfResized(m_frame, 200, 100));
    EXPECT_EQ(Sides(PlacedIn(children[0])), (std::vector<LONG> {0, 0, 70, 15}));
    EXPECT_EQ(m_frame->GetPreferredWidth(), 70);
}

TEST_F(LineLayout, FlowLayoutWrapsRows)
{
    using Flow = CKvFlowLayout;
    struct Case {
        const char* name;
        INT align;
        INT verticalAlign;
        INT gap;
        bool wrap;
        INT horizontalFill;
        std::vector<Child> children;
        Rects expected;
    };
    // In a width of 150 two of these fit, as 60 + 60 = 120, and the third would reach 180, so it
    // starts a second row at y = 10.
    const std::vector<Child> three {{60, 10}, {60, 10}, {60, 10}};
    // Horizontal alignment and fill work row by row, vertical alignment on the block of all rows.
    // Centred, the first row starts at (150 - 120) / 2 = 15 and the second at (150 - 60) / 2 = 45.
    // Fill all gives the two children of the first row 15 more each, while the third, alone in its
    // row, gets the full 150. At the bottom the block of 20 starts at 100 - 20 = 80. With nothing
    // visible there is no child to share the room among, and nothing moves.
    const Case cases[] = {
        {"three of 60 in 150", Flow::kAlignLeft, Flow::kAlignTop, 0, true, 0, three,
            {{0, 0, 60, 10}, {60, 0, 120, 10}, {0, 10, 60, 20}}},
        {"gaps", Flow::kAlignLeft, Flow::kAlignTop, 5, true, 0, three,
            {{0, 0, 60, 10}, {65, 0, 125, 10}, {0, 15, 60, 25}}},
        {"no wrapping", Flow::kAlignLeft, Flow::kAlignTop, 0, false, 0, three,
            {{0, 0, 60, 10}, {60, 0, 120, 10}, {120, 0, 180, 10}}},
        {"bottom", Flow::kAlignLeft, Flow::kAlignBottom, 0, true, 0, three,
            {{0, 80, 60, 90}, {60, 80, 120, 90}, {0, 90, 60, 100}}},
        {"vertical centre", Flow::kAlignLeft, Flow::kAlignCenter, 0, true, 0, three,
            {{0, 40, 60, 50}, {60, 40, 120, 50}, {0, 50, 60, 60}}},
        {"centred rows", Flow::kAlignCenter, Flow::kAlignTop, 0, true, 0, three,
            {{15, 0, 75, 10}, {75, 0, 135, 10}, {45, 10, 105, 20}}},
        {"right rows", Flow::kAlignRight, Flow::kAlignTop, 0, true, 0, three,
            {{30, 0, 90, 10}, {90, 0, 150, 10}, {90, 10, 150, 20}}},
        {"fill all on each row", Flow::kAlignLeft, Flow::kAlignTop, 0, true, Flow::kFillAll, three,
            {{0, 0, 75, 10}, {75, 0, 150, 10}, {0, 10, 150, 20}}},
        {"fill last on each row", Flow::kAlignLeft, Flow::kAlignTop, 0, true, Flow::kFillLast,
            three, {{0, 0, 60, 10}, {60, 0, 150, 10}, {0, 10, 150, 20}}},
        {"a tall first child sets its row's height", Flow::kAlignLeft, Flow::kAlignTop, 0, true, 0,
            {{100, 30}, {60, 10}}, {{0, 0, 100, 30}, {0, 30, 60, 40}}},
        {"no visible child", Flow::kAlignCenter, Flow::kAlignCenter, 0, true, Flow::kFillAll,
            {{60, 10, false}}, {kUnplaced}},
        {"no visible child, left with fill all", Flow::kAlignLeft, Flow::kAlignTop, 0, true,
            Flow::kFillAll, {{60, 10, false}}, {kUnplaced}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One gap value serves both directions: 5 puts the second child at x = 65 and the second
        // row at y = 15.
        auto* layout = new Flow(c.align, c.verticalAlign, c.gap, c.gap);
        layout->SetWrap(c.wrap);
        layout->SetFill(0, c.horizontalFill);
        EXPECT_EQ(Placed(LayOut(layout, 150, 100, c.children)), c.expected);
    }

    // The last child stretched to the bottom with a top block.
    auto* stretched = new Flow(Flow::kAlignLeft, Flow::kAlignTop, 0, 0);
    // The vertical fill stretches only the last child, from a bottom of 20 to 100; the first row
    // keeps its height of 10.
    stretched->SetFill(Flow::kFillLast, 0);
    EXPECT_EQ(Placed(LayOut(stretched, 150, 100, three)),
        (Rects {{0, 0, 60, 10}, {60, 0, 120, 10}, {0, 10, 60, 100}}));
    // The extent still gives the natural height of two rows of 10, so stretching does not feed
    // back into the size the layout asks for.
    EXPECT_EQ(stretched->GetExtentHeight(), 20);
}

TEST_F(LineLayout, GridLayoutFillsEqualCells)
{
    struct Case {
        const char* name;
        INT rows;
        INT columns;
        INT gap;
        std::vector<Child> children;
        Rects expected;
    };
    const std::vector<Child> five(5, Child {10, 10});
    // The dimension left at 0 is worked out from the number of children, rounded up: five in two
    // rows need three columns, so cells are 300 / 3 = 100 by 100 / 2 = 50 and are filled row by
    // row. Gaps come off first: two columns with a gap of 10 are (300 - 10) / 2 = 145 wide. When a
    // gap of 400 leaves nothing, cells stay 1 pixel in size and the next one starts at 1 + 400 =
    // 401. Unlike in box and flow, a hidden child is given its cell.
    const Case cases[] = {
        {"five with two rows", 2, 0, 0, five,
            {{0, 0, 100, 50}, {100, 0, 200, 50}, {200, 0, 300, 50}, {0, 50, 100, 100},
                {100, 50, 200, 100}}},
        {"two columns and gaps", 0, 2, 10, {{10, 10}, {10, 10}, {10, 10}},
            {{0, 0, 145, 45}, {155, 0, 300, 45}, {0, 55, 145, 100}}},
        {"no shape places nothing", 0, 0, 0, {{10, 10}, {10, 10}}, {kUnplaced, kUnplaced}},
        {"cells smaller than the gaps", 2, 0, 400, {{10, 10}, {10, 10}, {10, 10}, {10, 10}},
            {{0, 0, 1, 1}, {401, 0, 402, 1}, {0, 401, 1, 402}, {401, 401, 402, 402}}},
        {"a hidden child keeps its cell", 0, 3, 0, {{10, 10}, {10, 10, false}, {10, 10}},
            {{0, 0, 100, 100}, {100, 0, 200, 100}, {200, 0, 300, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Placed(LayOut(
                      new CKvGridLayout(c.rows, c.columns, c.gap, c.gap), 300, 100, c.children)),
            c.expected);
    }
}

TEST_F(LineLayout, GridSizesItsContainerFromItsComputedShape)
{
    // Rows given and columns left 0: the container still gets room for two columns.
    auto* grid = new CKvGridLayout(2, 0, 5, 5);
    // Three children in two rows make two columns. The cell takes the largest width, 60 from the
    // second child, and the largest height, 30 from the third, so no single child has the size of
    // a cell.
    const auto children = LayOut(grid, 300, 100, {{40, 10}, {60, 20}, {30, 30}}, 1);
    EXPECT_TRUE(grid->LayoutIfResized(m_frame, -1, -1));
    EXPECT_EQ(m_frame->GetPreferredWidth(), 2 * 60 + 5 + 2);
    EXPECT_EQ(m_frame->GetPreferredHeight(), 2 * 30 + 5 + 2);
    // The frame itself is resized from 300 x 100 to 127 x 67 while its corner stays at (10, 10),
    // which gives 137 and 77.
    EXPECT_EQ(Sides(PlacedIn(m_frame)), (std::vector<LONG> {10, 10, 137, 77}));
    // Cells start at the inset of 1, and the next column at 1 + 60 + 5 = 66 and the next row at 1
    // + 30 + 5 = 36.
    EXPECT_EQ(Placed(children), (Rects {{1, 1, 61, 31}, {66, 1, 126, 31}, {1, 36, 61, 66}}));
    // The container's new size is seen once, then nothing changes.
    EXPECT_TRUE(grid->LayoutIfResized(m_frame, -1, -1));
    EXPECT_FALSE(grid->LayoutIfResized(m_frame, -1, -1));
    // The size has settled: further calls must not make the frame grow or shrink again.
    EXPECT_EQ(Sides(PlacedIn(m_frame)), (std::vector<LONG> {10, 10, 137, 77}));
}

} // namespace
} // namespace toolkittest
