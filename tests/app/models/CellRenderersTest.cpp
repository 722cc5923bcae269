// The application's list and tree painters, painted into a memory DC and read back by pixel.

#include "app/models/AppModels.h"
#include "app/models/CListCellRenderer.h"
#include "app/models/CListSystRenderer.h"
#include "app/models/CPdkWordListModel.h"
#include "app/models/CTreeCellRenderer.h"
#include "app/models/ListIcons.h"
#include "app/models/tree_data.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/KvToolkitServices.h"
#include "platform/image/Picture.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"
#include "tests/app/models/AppModelsFixture.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/lists/CKvTreeView.h"
#include "toolkit/models/CKvTreeDataModel.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <memory>
#include <tuple>
#include <vector>

namespace apptest {
namespace {

// Each test lets a painter draw one row on a memory surface and then counts pixels of exact
// colours in chosen rectangles, so positions, clipping and fills are checked without stored
// pictures. The settings object carries colours and the target DC into PaintCell: the DC is set
// just before the call and cleared after it, before the surface goes away. List tests make a frame
// and list of their own, while tree tests share the fixture's tree and paint through PaintRow.
// Further tests compare the painters' measures with GDI's, check how entry layouts are cached and
// create the painters by name. The icon tests extend the same fixture with an icon source that is
// withdrawn again afterwards.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kSelectedBack = RGB(0, 0, 160);
constexpr COLORREF kSelectedText = RGB(255, 255, 0);
constexpr COLORREF kCollapsedMark = RGB(255, 0, 0);
constexpr COLORREF kExpandedMark = RGB(0, 160, 0);
// Taken from the painter itself, so the line checks follow a change of its colour.
constexpr COLORREF kLine = CTreeCellRenderer::kLineColour;

// Asking twice for the same size must give an equal font: ListMeasures sets Font(12) on the list
// and selects the handle of another Font(12) to work out what it expects.
CKvFont* Font(INT points)
{
    return GetFontCache()->GetFont(u"DejaVu Sans", points, 0, 0, FW_NORMAL, 0, 0, 0, -1);
}

// A list `width` pixels wide and 60 high in the 9-point face, in a frame of its own; null when
// either cannot be made.
CKvWndSimple* MakeList(toolkittest::TestFrame*& frame, INT width)
{
    // The frame goes back to the caller through the reference. The caller destroys it at the end
    // of the test, and the list, being its child window, goes with it.
    frame = toolkittest::MakeFrame(u"frame");
    CKvWndSimple* list
        = frame ? toolkittest::MakeChild(frame, u"list", RECT {0, 0, width, 60}) : nullptr;
    if (list)
        list->SetFont(Font(9), false, 0);
    return list;
}

// Holds the tree, its painter and the settings for the tree tests. Nothing is built until a test
// calls MakeTree, so these pointers stay null in the list tests.
class CellRenderers : public AppModelsTest {
protected:
    // With smoothing off a text pixel has exactly the text colour, so ink can be counted by
    // equality. A blended edge pixel would match neither the text nor the background.
    CellRenderers() { SetTextAntialiasing(false); }
    ~CellRenderers() override
    {
        // Set only by MakeTree; the list tests destroy frames held in local variables. This body
        // runs before the members are destroyed, so the skin image still exists while the tree's
        // window is taken down.
        if (frame && IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        // The setting is shared by the whole process and would otherwise carry over into later
        // tests.
        SetTextAntialiasing(true);
    }

    // Normal rows black on white, selected rows yellow on dark blue.
    static void PutColours(CKvWndSettings& settings)
    {
        // Slot 0 is the normal row and slot 2 the selected one, text colour first and background
        // second. The values must equal the constants at the top, because the checks compare
        // pixels with those.
        settings.SetColors(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        settings.SetColors(2, GetColorRGB(255, 255, 0), GetColorRGB(0, 0, 160));
    }

    // A tree of T0 (expanded: C0 with G0, then C1), T1 (collapsed, with D0) and T2, painted row by
    // row with the application's tree painter. Each level is 15 pixels: level L's column centre is
    // at 15 L + 7, its expander at 15 L + 2 (11 wide) and the text starts at 15 (L + 1) + 2.
    void MakeTree()
    {
        // The skin image "buttons" with the two expander pictures where the skin has them.
        buttons = CKvBufferedImage::CreateFromMemory(
            u"buttons", BuildBmp(RgbDib(445, 221, [](int x, int y) -> std::uint32_t {
                // Two 11 x 11 pictures: red for collapsed at columns 103 to 113, rows 70 to 80,
                // and green for expanded at rows 82 to 92. The grey around them is neither mark
                // colour nor white, so a picture cut from a shifted place falls short of the 121
                // pixels a test counts.
                if (x >= 103 && x < 114 && y >= 70 && y < 81)
                    return 0xFF0000;
                if (x >= 103 && x < 114 && y >= 82 && y < 93)
                    return 0x00A000;
                return 0xF0F0F0;
            })));
        frame = toolkittest::MakeFrame(u"frame", 300, 200);
        tree = new CKvTree(11, 3, 0);
        tree->SetName(KvDuplicateWide(u"tree"));
        t0 = tree->InsertItem(nullptr, nullptr, u"T0", nullptr, 0);
        c0 = tree->InsertItem(t0, nullptr, u"C0", nullptr, 0);
        // Gives C0 a child and so an expander. C0 itself is never expanded, yet G0's row can still
        // be painted, because PaintRow calls the painter directly and not through the tree's
        // visible rows.
        g0 = tree->InsertItem(c0, nullptr, u"G0", nullptr, 0);
        c1 = tree->InsertItem(t0, nullptr, u"C1", nullptr, 0);
        t1 = tree->InsertItem(nullptr, nullptr, u"T1", nullptr, 0);
        // The handle is not kept, since the item is only there to make T1 a parent.
        tree->InsertItem(t1, nullptr, u"D0", nullptr, 0);
        t2 = tree->InsertItem(nullptr, nullptr, u"T2", nullptr, 0);
        EXPECT_TRUE(tree->Create(RECT {0, 0, 200, 150}, frame));
        renderer = new CTreeCellRenderer();
        // The tests go on calling this same painter directly, so its layout counter and cached
        // measures reflect the tree's calls as well as their own.
        tree->SetRenderer(renderer, true);
        tree->SetFont(Font(9), false, 0);
        tree->SetMultiExpansion(true);
        tree->ExpandItem(t0);
        // The same colours as PutColours, set on the settings object that PaintRow uses for each
        // tree row.
        settings.SetColors(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        settings.SetColors(2, GetColorRGB(255, 255, 0), GetColorRGB(0, 0, 160));
        headless::RunUntilIdle();
    }

    // Paints the node's row (200 x 20) on its own surface.
    std::unique_ptr<Surface> PaintRow(
        KvTreeNode node, bool selected = false, RECT* painted = nullptr)
    {
        auto surface = std::make_unique<Surface>(200, 20);
        settings.SetCurrentDC(surface->Dc());
        // Passed by address because the painter changes it: afterwards its right edge is where the
        // text ends, which the selection and layout tests read through `painted`.
        RECT row {0, 0, 200, 20};
        CKvTreeDataModel* model = tree->GetModel();
        // A leaf is never reported as expanded; the model is asked about expansion only for items
        // with children.
        const bool leaf = model->IsLeaf(node);
        renderer->PaintCell(&settings, tree, node, &row, model->GetItemText(node, nullptr, -1),
            model->GetItemData(node), 0, !leaf && model->IsExpanded(node), leaf, selected, false);
        // The surface is handed to the caller and may be gone before the next paint, while the
        // settings live as long as the fixture, so they must not keep its DC.
        settings.SetCurrentDC(nullptr);
        if (painted)
            *painted = row;
        return surface;
    }

    // Kept for the fixture's whole life. It is not passed to the painter, which has to come by the
    // expander pictures through the image's name.
    std::unique_ptr<CKvBufferedImage> buttons;
    toolkittest::TestFrame* frame = nullptr;
    CKvTree* tree = nullptr;
    CTreeCellRenderer* renderer = nullptr;
    CKvWndSettings settings {1};
    KvTreeNode t0 = nullptr;
    KvTreeNode c0 = nullptr;
    KvTreeNode g0 = nullptr;
    KvTreeNode c1 = nullptr;
    KvTreeNode t1 = nullptr;
    KvTreeNode t2 = nullptr;
};

// The corner, edge and text colours together tell a rounded band from a plain fill. Both ways of
// getting the font must give the same result.
TEST_F(CellRenderers, ListRowsSelectedAsARoundedBandAndOthersPlain)
{
    toolkittest::TestFrame* frame = nullptr;
    CKvWndSimple* list = MakeList(frame, 100);
    ASSERT_NE(list, nullptr);

    struct Case {
        const char* what;
        bool selected;
        bool fontFromCache;
        COLORREF corner; // the very corner of the row: outside the band's round corner
        COLORREF edge; // the middle of the left edge
        COLORREF text;
    };
    const Case cases[] = {
        {"selected", true, false, kWhite, kSelectedBack, kSelectedText},
        {"selected, font from the cache", true, true, kWhite, kSelectedBack, kSelectedText},
        {"not selected", false, false, RGB(250, 240, 230), RGB(250, 240, 230), kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvWndSettings settings(1);
        PutColours(settings);
        // Replaces the white normal background with an off-white. A plain row then stands out from
        // the white surface, and the white corners of a selected row show that the painter left
        // them alone and did not fill them with the normal background first.
        settings.SetColors(0, GetColorRGB(0, 0, 0), GetColorRGB(250, 240, 230));
        Surface surface(100, 20);
        settings.SetCurrentDC(surface.Dc());
        CListCellRenderer renderer(c.fontFromCache);
        renderer.PaintCell(&settings, list, 0, 0, 100, 20, u"HHHH", nullptr, 0, c.selected);
        settings.SetCurrentDC(nullptr);
        // The right and bottom edges are exclusive, so the last pixels of a 100 x 20 row are at 99
        // and 19.
        for (const POINT corner : {POINT {0, 0}, POINT {99, 0}, POINT {0, 19}, POINT {99, 19}})
            EXPECT_EQ(surface.At(corner.x, corner.y), c.corner) << corner.x << "," << corner.y;
        EXPECT_EQ(surface.At(0, 10), c.edge);
        EXPECT_EQ(surface.At(50, 0), c.edge) << "the band covers the whole row between corners";
        // The text starts 5 pixels in and sits in the middle of the row.
        const auto ink = [&](RECT area) { return surface.CountColour(area, c.text); };
        // Columns 0 to 4 are the margin. The first H's left stem must then put more than 3 pixels
        // into columns 5 to 8, which fixes the start of the text from both sides.
        EXPECT_EQ(ink(RECT {0, 0, 5, 20}), 0);
        EXPECT_GT(ink(RECT {5, 0, 9, 20}), 3);
        // Three empty pixel rows at the top and three at the bottom, with ink in rows 8 to 11, are
        // what shows the text to be centred vertically.
        EXPECT_EQ(ink(RECT {0, 0, 100, 3}), 0);
        EXPECT_EQ(ink(RECT {0, 17, 100, 20}), 0);
        EXPECT_GT(ink(RECT {0, 8, 100, 12}), 0);
    }
    frame->DestroyWindow();
}

// A text longer than its row ends in dots inside the row: the rightmost inked columns hold ink
// only near the baseline, where a letter cut at the edge would stand to its full height. A text
// that fits is drawn whole.
TEST_F(CellRenderers, ListRowsTooLongEndInDots)
{
    toolkittest::TestFrame* frame = nullptr;
    CKvWndSimple* list = MakeList(frame, 200);
    ASSERT_NE(list, nullptr);
    // The surface is 200 wide but the row ends at `right`, so anything drawn past the row stays
    // visible to the scan instead of being cut off by the bitmap.
    const auto paint = [&](const WCHAR* text, INT right) {
        CKvWndSettings settings(1);
        settings.SetColors(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        auto surface = std::make_unique<Surface>(200, 20);
        settings.SetCurrentDC(surface->Dc());
        CListCellRenderer renderer;
        renderer.PaintCell(&settings, list, 0, 0, right, 20, text, nullptr, 0, false);
        settings.SetCurrentDC(nullptr);
        return surface;
    };
    // Scans the columns from the right and stops at the first that holds a black pixel; -1 means
    // that nothing was drawn.
    const auto rightmostInk = [](const Surface& surface) {
        for (INT x = 199; x >= 0; --x)
            if (surface.CountColour(RECT {x, 0, x + 1, 20}, kBlack) > 0)
                return x;
        return INT(-1);
    };
    // Looks at pixel rows 0 to 9, the upper half, which a capital H reaches and dots on the
    // baseline do not.
    const auto upperInk = [](const Surface& surface, INT from, INT to) {
        return surface.CountColour(RECT {from, 0, to, 10}, kBlack);
    };

    const std::unique_ptr<Surface> cut = paint(u"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHH", 80);
    const INT end = rightmostInk(*cut);
    // Also keeps the ranges below meaningful: with an end of at least 21, `end - 12` is at least 9
    // and so lies right of column 5.
    ASSERT_GT(end, 20);
    EXPECT_LT(end, 80) << "nothing past the row";
    // With the last ink in column 76, for example, columns 70 to 76 must be empty in the upper
    // half, while columns 5 to 63 must hold parts of letters.
    EXPECT_EQ(upperInk(*cut, end - 6, end + 1), 0) << "dots, not a letter cut in two";
    EXPECT_GT(upperInk(*cut, 5, end - 12), 0) << "the letters before the dots";

    const std::unique_ptr<Surface> whole = paint(u"HHHH", 80);
    const INT wholeEnd = rightmostInk(*whole);
    // The counterpart of the check on the cut text: here the last ink is the H's right stem, which
    // does reach the upper half. It shows that the check can tell a letter from dots.
    EXPECT_GT(upperInk(*whole, wholeEnd - 1, wholeEnd + 1), 0) << "the last letter itself";
    frame->DestroyWindow();
}

// A tab in the text splits the row into a name and a value; without one, the whole text is drawn
// as the name.
TEST_F(CellRenderers, SystemRowsShowTheValueFromThreeQuartersOfTheWidth)
{
    toolkittest::TestFrame* frame = nullptr;
    CKvWndSimple* list = MakeList(frame, 200);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CListSystRenderer::ValueColumn(0, 200), 150);
    // Three quarters are measured from the row's own left edge: 20 + 200 * 3 / 4 = 170, not 220 *
    // 3 / 4 = 165.
    EXPECT_EQ(CListSystRenderer::ValueColumn(20, 220), 170);

    struct Case {
        const char* what;
        const WCHAR* text;
        bool selected;
        INT left;
        bool inkBeforeValue; // between the name and the value column
        bool inkAtValue;
    };
    const Case cases[] = {
        {"name and value", u"N\tValue", false, 0, false, true},
        {"name and value, selected", u"N\tValue", true, 0, false, true},
        {"a row placed further right", u"N\tValue", false, 20, false, true},
        {"no tab: all from the left", u"Name Value Text", false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvWndSettings settings(1);
        PutColours(settings);
        // Wide enough for the row that starts at 20 and ends at 220.
        Surface surface(240, 20);
        settings.SetCurrentDC(surface.Dc());
        CListSystRenderer renderer;
        renderer.PaintCell(
            &settings, list, c.left, 0, c.left + 200, 20, c.text, nullptr, 0, c.selected);
        settings.SetCurrentDC(nullptr);
        const COLORREF text = c.selected ? kSelectedText : kBlack;
        const COLORREF back = c.selected ? kSelectedBack : kWhite;
        const INT value = CListSystRenderer::ValueColumn(c.left, c.left + 200);
        const auto ink = [&](LONG from, LONG to) {
            return surface.CountColour(RECT {from, 0, to, 20}, text);
        };
        EXPECT_EQ(surface.At(c.left, 0), back) << "a plain fill, corners included";
        EXPECT_EQ(ink(c.left, c.left + 5), 0);
        EXPECT_GT(ink(c.left + 5, c.left + 12), 0) << "the name 5 pixels in";
        // A single N ends well before the 40th pixel of the row, so ink between there and the
        // value column can only come from a longer text drawn in one piece, as in the case without
        // a tab.
        EXPECT_EQ(ink(c.left + 40, value) > 0, c.inkBeforeValue);
        // Holds for each case: the text without a tab is short enough to end before the value
        // column.
        EXPECT_EQ(ink(value - 2, value) > 0, false);
        EXPECT_EQ(ink(value, value + 8) > 0, c.inkAtValue);
    }
    frame->DestroyWindow();
}

// The expected sizes come from GDI with the same font selected, so the test does not depend on the
// metrics of the installed face.
TEST_F(CellRenderers, ListMeasures)
{
    toolkittest::TestFrame* frame = toolkittest::MakeFrame(u"frame");
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* list = toolkittest::MakeChild(frame, u"list", RECT {0, 0, 100, 60});
    ASSERT_NE(list, nullptr);
    list->SetFont(Font(12), false, 0);
    const HDC screen = GetDC(list->GetSafeHwnd());
    const HGDIOBJ previous = SelectObject(screen, Font(12)->GetFontHandle());
    SIZE expected {};
    GetTextExtentPoint32W(screen, u"Xj", 2, &expected);
    SIZE word {};
    GetTextExtentPoint32W(screen, u"Word", 4, &word);
    // The cached font must not stay selected in a DC that is being given back.
    SelectObject(screen, previous);
    ReleaseDC(list->GetSafeHwnd(), screen);

    CListCellRenderer renderer;
    SIZE measured {};
    EXPECT_EQ(renderer.MeasureItem(nullptr, list, u"Word", nullptr, 0, &measured), word.cx);
    EXPECT_EQ(measured.cy, word.cy);
    // The length argument counts, not the terminator: 4 characters of "Wordy" measure as "Word".
    EXPECT_EQ(renderer.MeasureText(nullptr, u"Wordy", 4, Font(12), &measured), word.cx);
    // The cell size is the height of one line in the list's font; neither the row number nor the
    // text changes it.
    EXPECT_EQ(renderer.GetCellSize(list, 3, u"anything"), expected.cy);
    // Without a list there is no font to measure with, and -1 reports that.
    EXPECT_EQ(renderer.GetCellSize(nullptr, 0, nullptr), -1);
    EXPECT_EQ(renderer.GetRowHeight(list), CKvGUIUtils::PointsToPixels(12));
    list->SetFont(Font(2), false, 0);
    // A tiny font does not shrink the row below the minimum of 16 pixels.
    EXPECT_EQ(renderer.GetRowHeight(list), 16);
    frame->DestroyWindow();
}

// Paints each kind of item once. Lines belong to levels below the top: a parent's column runs
// through the row while more siblings follow, and stops at the middle for the last child.
TEST_F(CellRenderers, TreeExpandersAndDottedLines)
{
    MakeTree();
    // The coordinates in the table are worked out for this indent, so with another one they would
    // be meaningless.
    ASSERT_EQ(tree->GetIndent(), 15);
    // A strip one pixel wide over the row's height; `across` is its horizontal counterpart at y =
    // 10, the level at which the branch to the item runs.
    const auto column = [](LONG x) { return RECT {x, 0, x + 1, 20}; };
    const auto across = [](LONG from, LONG to) { return RECT {from, 10, to, 11}; };
    struct Case {
        const char* what;
        KvTreeNode node;
        POINT expander; // where the expander's picture is, or {-1, -1} for none
        COLORREF mark;
        // An empty rectangle in this field or the next switches that check off.
        RECT lineDrawn; // a stretch that must hold line pixels
        RECT dotted; // a stretch whose line must have gaps
        RECT noLine; // a stretch without any line pixel
    };
    // For C0, on level 1, the expander starts at 15 + 2 = 17 and its centre is 5 further, at 22;
    // its parent's line is in column 7. For G0 the column of C0, at 22, stops at the middle
    // because G0 is the last child, while column 7 goes on towards C1.
    const Case cases[] = {
        {"expanded top-level item: its expander, no lines", t0, {7, 10}, kExpandedMark, {}, {},
            {0, 0, 200, 20}},
        {"collapsed child with a next sibling: the parent's column runs through", c0, {22, 10},
            kCollapsedMark, column(7), column(7), {31, 0, 200, 20}},
        {"its child: the grandparent's column goes on, the parent's ends here", g0, {-1, -1}, 0,
            column(7), across(23, 45), {22, 12, 23, 20}},
        {"the last child: its parent's column ends at the middle", c1, {-1, -1}, 0, across(8, 30),
            across(8, 30), {7, 12, 8, 20}},
        {"collapsed top-level item", t1, {7, 10}, kCollapsedMark, {}, {}, {0, 0, 200, 20}},
        {"top-level leaf: nothing before its text", t2, {-1, -1}, 0, {}, {}, {0, 0, 200, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto surface = PaintRow(c.node);
        // The picture covers 5 pixels to either side of its centre. Finding all 121 of them inside
        // that square shows that it is neither shifted, scaled nor clipped.
        if (c.expander.x >= 0) {
            EXPECT_EQ(surface->At(c.expander.x, c.expander.y), c.mark);
            EXPECT_EQ(
                surface->CountColour(RECT {c.expander.x - 5, 5, c.expander.x + 6, 16}, c.mark),
                11 * 11);
        } else {
            EXPECT_EQ(surface->CountColour(RECT {0, 0, 200, 20}, kCollapsedMark), 0);
            EXPECT_EQ(surface->CountColour(RECT {0, 0, 200, 20}, kExpandedMark), 0);
        }
        if (c.lineDrawn.right > c.lineDrawn.left) {
            EXPECT_GT(surface->CountColour(c.lineDrawn, kLine), 2);
        }
        if (c.dotted.right > c.dotted.left) {
            // The area of the strip, for example 20 for a full column. A solid line would fill it,
            // so fewer line pixels mean gaps.
            const int pixels = (c.dotted.right - c.dotted.left) * (c.dotted.bottom - c.dotted.top);
            const int drawn = surface->CountColour(c.dotted, kLine);
            EXPECT_GT(drawn, 0);
            EXPECT_LT(drawn, pixels) << "dotted, not solid";
        }
        EXPECT_EQ(surface->Count(c.noLine, [](COLORREF pixel) { return pixel == kLine; }), 0);
    }
}

TEST_F(CellRenderers, TreeSelectionOnARoundedBandGreyWithoutTheFocus)
{
    MakeTree();
    // T2's text starts at 17; the band reaches 2 pixels to either side of it.
    struct Case {
        const char* what;
        // Decides which window gets the focus before painting. The paint call is the same in both
        // cases, so the painter has to find out for itself where the focus is.
        bool focused;
        COLORREF band;
        COLORREF text;
    };
    const Case cases[] = {
        {"the tree has the focus", true, kSelectedBack, kSelectedText},
        {"the focus is elsewhere", false, CTreeCellRenderer::kUnfocusedSelection, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::SetFocus(c.focused ? tree->GetTreeView()->GetSafeHwnd() : frame->GetSafeHwnd());
        // Receives the row as the painter leaves it, with the text's end as its right edge, from
        // which the band's right side is checked.
        RECT painted {};
        const auto surface = PaintRow(t2, true, &painted);
        EXPECT_EQ(surface->At(16, 10), c.band);
        EXPECT_EQ(surface->At(15, 0), kWhite) << "the band's corner is round";
        EXPECT_EQ(surface->At(15, 19), kWhite);
        EXPECT_EQ(surface->At(16, 1), c.band);
        EXPECT_EQ(surface->At(14, 10), kWhite) << "the band starts 2 pixels before the text";
        // The band covers the 2 pixels after the text, so `right + 1` is still inside it and
        // `right + 3` is outside.
        EXPECT_EQ(surface->At(painted.right + 1, 10), c.band);
        EXPECT_EQ(surface->At(painted.right + 3, 10), kWhite);
        EXPECT_GT(surface->CountColour(RECT {17, 0, painted.right, 20}, c.text), 3);
        // The same item unselected, painted under the same focus, must show no trace of the band.
        const auto plain = PaintRow(t2, false);
        EXPECT_EQ(plain->At(16, 10), kWhite);
        EXPECT_EQ(plain->CountColour(RECT {0, 0, 200, 20}, c.band), 0);
    }
}

TEST_F(CellRenderers, TreeRowsAreAtLeastSixteenPixelsHigh)
{
    MakeTree();
    // Sizes whose text needs less than 16 pixels, so it is the minimum that decides.
    for (const INT points : {1, 2, 6}) {
        SCOPED_TRACE(points);
        tree->SetFont(Font(points), false, 0);
        EXPECT_EQ(renderer->GetRowHeight(tree), 16);
        EXPECT_EQ(renderer->GetCellHeight(tree, t2), 16);
        EXPECT_EQ(tree->GetRowHeight(), 16) << "the tree takes its rows from the painter";
    }
    tree->SetFont(Font(30), false, 0);
    EXPECT_GT(renderer->GetRowHeight(tree), 30);
    // The minimum also serves as the answer when there is no tree to take a font from.
    EXPECT_EQ(renderer->GetRowHeight(nullptr), 16);
}

// A row holds the font's whole height: descenders (g, j, p, y) and accents stay inside it.
TEST_F(CellRenderers, TreeRowsHoldTheWholeText)
{
    MakeTree();
    // The accented capital reaches up and the other letters hang down, so a row too short at
    // either end would let ink spill out.
    tree->SetItemText(t2, u"\u00C9gjpqy");
    // The same letters as entry mark-up, which the painter lays out and measures in a different
    // way from plain text.
    tree->SetItemText(t1, Markup(u"|b+\u00C9gjpqy|b.").c_str());
    for (const INT points : {8, 9, 12, 20}) {
        tree->SetFont(Font(points), false, 0);
        TEXTMETRICW metrics {};
        {
            const HDC screen = GetDC(nullptr);
            const HGDIOBJ previous = SelectObject(screen, Font(points)->GetFontHandle());
            GetTextMetricsW(screen, &metrics);
            SelectObject(screen, previous);
            ReleaseDC(nullptr, screen);
        }
        for (const KvTreeNode node : {t2, t1}) {
            SCOPED_TRACE(testing::Message() << points << " points, " << (node == t2 ? "plain" : "entry"));
            const INT height = renderer->GetCellHeight(tree, node);
            EXPECT_GE(height, metrics.tmAscent + metrics.tmDescent + metrics.tmExternalLeading);
            // The row in the middle of a surface three rows high: nothing is drawn above or
            // below it.
            Surface surface(200, 3 * height);
            settings.SetCurrentDC(surface.Dc());
            RECT row {0, height, 200, 2 * height};
            renderer->PaintCell(&settings, tree, node, &row,
                tree->GetModel()->GetItemText(node, nullptr, -1), nullptr, 0, false,
                node == t2, false, false);
            settings.SetCurrentDC(nullptr);
            // Counting starts at 17, where top-level text begins, which keeps T1's expander out of
            // it. Dark pixels are counted rather than one exact colour, so the check does not hang
            // on the colour an entry is drawn in.
            EXPECT_GT(surface.CountDark(RECT {17, height, 200, 2 * height}), 20);
            EXPECT_EQ(surface.CountDark(RECT {17, 0, 200, height}), 0);
            EXPECT_EQ(surface.CountDark(RECT {17, 2 * height, 200, 3 * height}), 0);
        }
    }
}

TEST_F(CellRenderers, TreeEntryItemsAreLaidOutOncePerTextAndFont)
{
    MakeTree();
    tree->SetItemText(t2, Markup(u"|b+Bold|b. entry").c_str());
    // Only differences from this value are checked, so layouts made while the tree was set up do
    // not matter.
    const INT layouts = renderer->EntryLayoutCount();
    RECT first {};
    const auto surface = PaintRow(t2, false, &first);
    EXPECT_EQ(renderer->EntryLayoutCount(), layouts + 1);
    EXPECT_GT(surface->CountDark(RECT {17, 0, 200, 20}), 20) << "the entry text is drawn";
    EXPECT_EQ(surface->CountColour(RECT {0, 0, 200, 20}, RGB(0x7F, 0x7F, 0x7F)), 0);
    // Painting and measuring must share the one cached layout. The unchanged right edge shows that
    // the cached measure gives the same result as the fresh one.
    for (int again = 0; again < 3; ++again) {
        RECT painted {};
        PaintRow(t2, false, &painted);
        EXPECT_EQ(painted.right, first.right);
        renderer->GetCellHeight(tree, t2);
    }
    EXPECT_EQ(renderer->EntryLayoutCount(), layouts + 1) << "kept while text and font stay";

    tree->SetItemText(t2, Markup(u"|b+Other|b. entry").c_str());
    PaintRow(t2);
    EXPECT_EQ(renderer->EntryLayoutCount(), layouts + 2) << "a new text";
    // The text is unchanged here, so the font alone must make the cached layout stale.
    tree->SetFont(Font(14), false, 0);
    PaintRow(t2);
    EXPECT_EQ(renderer->EntryLayoutCount(), layouts + 3) << "a new font";

    // A larger entry raises its row; plain items keep the font's.
    tree->SetItemText(t1, Markup(u"|s9Large|s.").c_str());
    EXPECT_GT(renderer->GetCellHeight(tree, t1), renderer->GetCellHeight(tree, t0));
    // T2 and T1 hold entries. T0 has just been measured too, but plain text is not cached.
    EXPECT_EQ(renderer->CachedEntryCount(), 2u);
    tree->RemoveItem(t1, false);
    EXPECT_EQ(renderer->CachedEntryCount(), 1u) << "a removed item's measure goes with it";
    // T2's measure was the last one left, so clearing the tree must empty the cache.
    tree->RemoveAllItems(false);
    EXPECT_EQ(renderer->CachedEntryCount(), 0u);
}

// A results item carries its entry's header tags before the body; they and any code the layout
// does not know are never drawn: the row looks as the bare body's row does.
TEST_F(CellRenderers, TreeEntryItemsShowNoCodes)
{
    MakeTree();
    tree->SetItemText(t2, Markup(u"|b+Sample|b. dictionary").c_str());
    const auto bare = PaintRow(t2);
    // Guards the comparison below: two blank rows would be equal as well.
    ASSERT_GT(bare->CountDark(RECT {17, 0, 200, 20}), 20);
    struct Case {
        const char* what;
        std::u16string_view text;
    };
    const Case cases[] = {
        {"header tags", u"|I{v=}|I{d=3}|b+Sample|b. dictionary"},
        {"an empty header tag", u"|I{}|b+Sample|b. dictionary"},
        {"an unknown code", u"|b+Sample|b.|Q. dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->SetItemText(t2, Markup(c.text).c_str());
        const auto surface = PaintRow(t2);
        // Compares all 200 x 20 pixels. A code that was not drawn but still took up width would
        // shift the text and show up as differences.
        int different = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                different += surface->At(x, y) != bare->At(x, y) ? 1 : 0;
        EXPECT_EQ(different, 0);
    }
}

TEST_F(CellRenderers, TreeTextOffsetAndExpanderFollowTheLevel)
{
    MakeTree();
    struct Case {
        KvTreeNode node;
        INT textOffset;
        LONG expanderLeft;
    };
    // Text starts at 15 * (level + 1) + 2 and the expander at 15 * level + 2, so G0 on level 2
    // gives 47 and 32. Its expander rectangle follows the level alone, although a leaf shows no
    // expander.
    const Case cases[] = {{t0, 17, 2}, {c0, 32, 17}, {g0, 47, 32}, {t2, 17, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(renderer->GetTextOffset(tree, c.node, false, false), c.textOffset);
        RECT expander {};
        renderer->GetExpanderRect(tree, c.node, &expander);
        EXPECT_EQ(expander.left, c.expanderLeft);
        EXPECT_EQ(expander.right, c.expanderLeft + 11);
    }
}

TEST_F(CellRenderers, RegisteredByNameForTheSkinAndTheUIDefaults)
{
    // Relies on the fixture's constructor, which clears the registries, so the name is still
    // unknown here.
    EXPECT_EQ(CreateListCellRenderer(CListCellRenderer::kName), nullptr);
    RegisterAppModels();
    // Registering a second time must do no harm, and the lookups below must work as after a single
    // call.
    RegisterAppModels();
    // The names are spelled out here, so changing one in the code alone makes the test fail. The
    // caller owns the created painter.
    std::unique_ptr<CKvListCellRenderer> list(CreateListCellRenderer(u"CListCellRenderer"));
    EXPECT_NE(dynamic_cast<CListCellRenderer*>(list.get()), nullptr);
    std::unique_ptr<CKvListCellRenderer> syst(CreateListCellRenderer(u"CListSystRenderer"));
    EXPECT_NE(dynamic_cast<CListSystRenderer*>(syst.get()), nullptr);
    std::unique_ptr<CKvTreeCellRenderer> tree(CreateTreeCellRenderer(u"CTreeCellRenderer"));
    EXPECT_NE(dynamic_cast<CTreeCellRenderer*>(tree.get()), nullptr);
    const KvDataModel words = CreateDataModel(u"SimpleDictListDataModel", nullptr);
    EXPECT_NE(dynamic_cast<CPdkWordListModel*>(words.list), nullptr);
    EXPECT_EQ(words.tree, nullptr);
    // The model comes back as a plain pointer in a struct, so it has to be deleted by hand.
    delete words.list;

    // The UI defaults make the default list painter by the name they are given.
    const KvToolkitServices saved = GetToolkitServices();
    InstallListCellRendererService();
    GetUIManager()->GetDefaults()->Put(
        u"list.defaultCellRenderer.name", KvUIValue::Text(CListCellRenderer::kName));
    EXPECT_NE(dynamic_cast<CListCellRenderer*>(static_cast<CKvListCellRenderer*>(
                  GetUIDefault(u"list.cellRenderer.default").AsObject())),
        nullptr);
    // The UI manager is taken down before the services are put back, and the fixture's constructor
    // creates a new one for each test.
    DestroyUIManager();
    SetToolkitServices(saved);
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

// 200 is 0xC8, so these equal the values 0x00C800 and 0xC800C8 from which the icon bitmaps are
// built.
constexpr COLORREF kIconGreen = RGB(0, 200, 0);
constexpr COLORREF kIconMagenta = RGB(200, 0, 200);

// The icons of the painters' tests: 0 a green 16 x 16 square, 1 a magenta 32 x 8 bar (drawn at
// 16 x 4); no other number has a picture.
std::vector<std::unique_ptr<IPicture>>& TestIcons()
{
    // Lives outside the fixture because the icon source is a plain function, which has no access
    // to the fixture's members.
    static std::vector<std::unique_ptr<IPicture>> icons;
    return icons;
}

const IPicture* TestIcon(INT number)
{
    // Numbers outside the list give null, which stands for no picture; the tests use 4 and 5 for
    // that.
    auto& icons = TestIcons();
    return number >= 0 && std::size_t(number) < icons.size() ? icons[std::size_t(number)].get()
                                                             : nullptr;
}

// Adds the two test icons to the fixture and makes them the painters' icon source for as long as a
// test runs.
class IconRows : public CellRenderers {
protected:
    IconRows()
    {
        // The order matters, because an icon's number is its position in the list.
        for (const auto& [width, height, colour] :
            {std::tuple {16, 16, 0x00C800u}, std::tuple {32, 8, 0xC800C8u}}) {
            std::unique_ptr<IPicture> picture;
            EXPECT_EQ(OleLoadPicture(BuildBmp(RgbDib(width, height,
                                         [colour = colour](int, int) { return colour; })),
                          &picture),
                S_OK);
            TestIcons().push_back(std::move(picture));
        }
        pdkmodels::SetListIconSource(&TestIcon);
    }
    ~IconRows() override
    {
        // The source is withdrawn before the pictures are freed, so a painter cannot be handed a
        // picture that no longer exists.
        pdkmodels::SetListIconSource(nullptr);
        TestIcons().clear();
    }
};

TEST_F(IconRows, TreeItemsShowTheIconOfTheirNumberBeforeTheText)
{
    MakeTree();
    struct Case {
        const char* what;
        std::uint32_t id;
        INT value;
        COLORREF colour; // the icon's colour, or 0 for no icon
        RECT box; // where the icon lies
        INT textOffset;
    };
    // A top-level item's column ends at 15 + 2; the icon's box is 16 wide, then a gap of 3.
    const Case cases[] = {
        {"an entry with icon 0", 7, 0, kIconGreen, {17, 2, 33, 18}, 36},
        {"a larger icon is scaled into the box", 8, 1, kIconMagenta, {17, 8, 33, 12}, 36},
        {"a number without a picture", 9, 5, 0, {}, 17},
        {"an outline record (-1)", 10, -1, 0, {}, 17},
        {"a group label (id 0)", 0, 0, 0, {}, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KvTreeNode node
            = tree->InsertItem(nullptr, nullptr, u"HHHH", new tree_data(c.id, c.value), 0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(renderer->GetTextOffset(tree, node, false, true), c.textOffset);
        const auto surface = PaintRow(node);
        const RECT row {0, 0, 200, 20};
        // Each colour is counted over the whole row and the expected one again inside its box.
        // Equal counts show that no icon pixel lies outside the box; the other colour must not
        // appear at all.
        for (const COLORREF colour : {kIconGreen, kIconMagenta}) {
            const int expected = colour == c.colour
                ? (c.box.right - c.box.left) * (c.box.bottom - c.box.top)
                : 0;
            EXPECT_EQ(surface->CountColour(row, colour), expected);
            if (colour == c.colour) {
                EXPECT_EQ(surface->CountColour(c.box, colour), expected);
            }
        }
        // The text begins after the icon: no ink before the offset, ink just after it.
        EXPECT_EQ(surface->CountColour(RECT {0, 0, c.textOffset, 20}, kBlack), 0);
        EXPECT_GT(surface->CountColour(RECT {c.textOffset, 0, c.textOffset + 8, 20}, kBlack), 3);
    }
    // Without a source no item shows an icon.
    pdkmodels::SetListIconSource(nullptr);
    // The same data as the first case, so only the missing source can account for the text
    // starting at 17 again.
    const KvTreeNode plain = tree->InsertItem(nullptr, nullptr, u"HHHH", new tree_data(7, 0), 0);
    EXPECT_EQ(renderer->GetTextOffset(tree, plain, false, true), 17);
    EXPECT_EQ(PaintRow(plain)->CountColour(RECT {0, 0, 200, 20}, kIconGreen), 0);
}

TEST_F(IconRows, ListRowsWithAnIconItemShowItBeforeTheText)
{
    toolkittest::TestFrame* listFrame = nullptr;
    CKvWndSimple* list = MakeList(listFrame, 100);
    ASSERT_NE(list, nullptr);
    CListCellRenderer renderer;
    struct Case {
        const char* what;
        // The test keeps ownership, and the painter is given a plain pointer, which is null for a
        // row without data.
        std::unique_ptr<CKvListDataItem> data;
        bool icon;
    };
    Case cases[3] = {{"icon 0", std::make_unique<CListIconItem>(0), true},
        {"a number without a picture", std::make_unique<CListIconItem>(4), false},
        {"no icon item", nullptr, false}};
    SIZE plain {};
    renderer.MeasureItem(nullptr, list, u"HHHH", nullptr, 0, &plain);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvWndSettings settings(1);
        PutColours(settings);
        Surface surface(100, 20);
        settings.SetCurrentDC(surface.Dc());
        renderer.PaintCell(&settings, list, 0, 0, 100, 20, u"HHHH", c.data.get(), 0, false);
        settings.SetCurrentDC(nullptr);
        // The icon's box starts at the text's usual margin of 5, so with an icon the text moves to
        // 24; without a picture no space is kept free.
        const INT textLeft = c.icon ? 5 + 16 + 3 : 5;
        EXPECT_EQ(surface.CountColour(RECT {5, 2, 21, 18}, kIconGreen), c.icon ? 256 : 0);
        EXPECT_EQ(surface.CountColour(RECT {0, 0, textLeft, 20}, kBlack), 0);
        EXPECT_GT(surface.CountColour(RECT {textLeft, 0, textLeft + 8, 20}, kBlack), 3);
        SIZE measured {};
        renderer.MeasureItem(nullptr, list, u"HHHH", c.data.get(), 0, &measured);
        // The measured width must grow by the same 16 + 3 pixels by which painting moves the text,
        // or a row sized by it would be too narrow.
        EXPECT_EQ(measured.cx, plain.cx + (c.icon ? 19 : 0));
    }
    listFrame->DestroyWindow();
}

} // namespace
} // namespace apptest
