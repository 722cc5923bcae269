/*
 * Drives a live tree control through keys, clicks, the wheel, inline editing, painting and
 * tooltips, and checks its state after each step. One fixture builds the window, the items and the
 * recording actions anew for each test, so a test may change the tree freely. Input goes in as
 * window messages or as direct calls on the control. Results come back through the tree's getters,
 * through the calls the recorder has stored, or through pixels and window rectangles. Most
 * expected numbers rest on the fixture's geometry: rows 20 pixels high in a control 100 pixels
 * high, so five rows show and vertical scroll positions count rows.
 */
#include "toolkit/lists/CKvTree.h"

#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "tests/toolkit/ControlsFixture.h"
#include "tests/toolkit/TreeIconsFixture.h"
#include "toolkit/cells/CKvTreeCellEditor.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/lists/CKvBasicTreeCellRenderer.h"
#include "toolkit/lists/CKvTreeListener.h"
#include "toolkit/lists/CKvTreeView.h"
#include "toolkit/models/CKvBasicTreeDataModel.h"
#include "toolkit/models/CKvTreeDataItem.h"

#include <map>
#include <string>
#include <vector>

namespace toolkittest {
namespace {

// The tree of every case: ten top-level items T0..T9; T0 holds C0..C2, C0 holds G0.
class Tree : public ToolkitTest {
protected:
    // The order matters: the UI manager and icons exist before the tree, the items before its
    // window, and the window before the font that fixes the row height. The actions come last, so
    // filling the tree records nothing.
    Tree()
    {
        CKvGUIUtils::Get();
        CreateUIManager();
        PutTreeIcons(pictures, icons);
        // Names the variables the recorder keeps with each call. The tests read them with at(),
        // which throws for a missing name, so a variable needed by a new check has to be listed
        // here.
        m_recorder.watched = {u"bNoSelection", u"bIsLeaf", u"strItemText", u"strItemPath", u"nItem",
            u"strText", u"strOldText"};
        frame = MakeFrame(u"frame", 300, 200);
        tree = new CKvTree(11, 3, 0);
        tree->SetName(KvDuplicateWide(u"tree"));
        t0 = tree->InsertItem(nullptr, nullptr, u"T0", nullptr, 0);
        // T0 is kept in t0 and not in this vector, so indexes are off by one: top[0] is T1 and
        // top[8] is T9. The one-character digit works only up to 9.
        for (int i = 1; i < 10; ++i)
            top.push_back(tree->InsertItem(
                nullptr, nullptr, (u"T" + std::u16string(1, u'0' + i)).c_str(), nullptr, 0));
        // A null second argument appends after the existing siblings, so the children stand in the
        // order C0, C1, C2.
        c0 = tree->InsertItem(t0, nullptr, u"C0", nullptr, 0);
        c1 = tree->InsertItem(t0, nullptr, u"C1", nullptr, 0);
        c2 = tree->InsertItem(t0, nullptr, u"C2", nullptr, 0);
        g0 = tree->InsertItem(c0, nullptr, u"G0", nullptr, 0);
        EXPECT_TRUE(tree->Create(RECT {0, 0, 200, 100}, frame));
        tree->SetColor(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        // 15 points are 20 pixels at 96 dots per inch: rows of 20, five in the view.
        tree->SetFont(
            GetFontCache()->GetFont(u"DejaVu Sans", 15, 0, 0, FW_NORMAL, 0, 0, 0, -1), false, 0);
        // The event name serves as the tag too, so a test can tell from a recorded call which
        // event raised it.
        for (const WCHAR* event : {u"itemSelChanged", u"itemExpanded", u"itemCollapsed",
                 u"itemClicked", u"itemDoubleClicked", u"itemSetText"})
            tree->AddAction(MakeAction(event, u"Record", event));
        headless::RunUntilIdle();
    }
    ~Tree() override
    {
        // A test may already have destroyed the window, so the handle is checked first. The
        // members are destroyed after this body, so the icons and pictures outlive the frame's
        // window.
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }

    // Gives "-" for no node or no text, so a failed comparison prints something readable and no
    // string is ever built from a null pointer.
    std::u16string Name(KvTreeNode node)
    {
        const WCHAR* text = node ? tree->GetModel()->GetItemText(node, nullptr, -1) : nullptr;
        return text ? text : u"-";
    }
    std::vector<std::u16string> Tags() const
    {
        std::vector<std::u16string> tags;
        for (const Call& call : m_recorder.calls)
            tags.push_back(call.tag);
        return tags;
    }
    // Runs the queue until idle so that the key state has settled before the next key or click is
    // sent. Each press needs its matching release, or later input would still count as held with
    // Ctrl.
    static void PressControl(bool down)
    {
        headless::Key(VK_CONTROL, down);
        headless::RunUntilIdle();
    }
    // SendMessageW returns only after the window has handled the key, so the result can be checked
    // at once.
    void Key(UINT key) { SendMessageW(tree->GetSafeHwnd(), WM_KEYDOWN, key, 1); }

    // Filled by PutTreeIcons and held here so that the images live as long as the test. The icons
    // are declared after the pictures and are therefore destroyed before them.
    std::vector<std::unique_ptr<CKvBufferedImage>> pictures;
    std::vector<std::unique_ptr<CKvImageIcon>> icons;
    TestFrame* frame = nullptr;
    CKvTree* tree = nullptr;
    KvTreeNode t0, c0, c1, c2, g0;
    std::vector<KvTreeNode> top;
};

TEST_F(Tree, KeysMoveTheCurrentItemAndCtrlOnlyScrolls)
{
    struct Case {
        const char* what;
        const char16_t* start; // nullptr: no current item
        bool expandT0;
        UINT key;
        bool ctrl;
        const char16_t* current;
        bool t0Expanded;
        // Vertical position in rows, not pixels: 3 means that three rows lie above the view.
        INT scroll;
    };
    // Page Down from T0 stops at T3, row 3. From T3 at position 0 it goes on to T7 and scrolls to
    // 3, so the view then covers rows 3 to 7, and T3, the last row of the old page, becomes the
    // first of the new one.
    const Case cases[] = {
        {"Down from nothing takes the top item", nullptr, false, VK_DOWN, false, u"T0", false, 0},
        {"Down walks shown rows", u"T0", true, VK_DOWN, false, u"C0", true, 0},
        {"Up from the top stays", u"T0", false, VK_UP, false, u"T0", false, 0},
        {"Right expands without moving", u"T0", false, VK_RIGHT, false, u"T0", true, 0},
        {"Right on an expanded item moves in", u"T0", true, VK_RIGHT, false, u"C0", true, 0},
        {"Left collapses an expanded item", u"T0", true, VK_LEFT, false, u"T0", false, 0},
        {"Left on a child goes to its parent", u"C1", true, VK_LEFT, false, u"T0", true, 0},
        {"Left on a top-level item takes the top item", u"T3", false, VK_LEFT, false, u"T0", false,
            0},
        {"Ctrl+Down scrolls one row only", u"T0", false, VK_DOWN, true, u"T0", false, 1},
        // Five rows of 20 fill the view; the last shown row ends above its bottom.
        {"Page Down goes to the last shown row", u"T0", false, VK_NEXT, false, u"T3", false, 0},
        {"Page Down again moves a page less a row", u"T3", false, VK_NEXT, false, u"T7", false, 3},
        {"Page Up from below the first shown row goes to it", u"T2", false, VK_PRIOR, false, u"T0",
            false, 0},
        {"Home does nothing here", u"T3", false, VK_HOME, false, u"T3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one tree, so each starts by undoing what the one before it expanded and
        // scrolled.
        tree->CollapseItem(nullptr, false);
        tree->SetScrollPosition(0, 0, false);
        if (c.expandT0)
            tree->ExpandItem(t0);
        tree->SelectItem(c.start ? tree->FindItemByText(c.start, nullptr) : nullptr, false);
        // Selecting can scroll the item into view, so the position is set back to 0 again.
        // Otherwise the expected scroll value would depend on the start item.
        tree->SetScrollPosition(0, 0, false);
        if (c.ctrl)
            PressControl(true);
        Key(c.key);
        if (c.ctrl)
            PressControl(false);
        EXPECT_EQ(Name(tree->GetCurrentItem()), std::u16string(c.current));
        EXPECT_EQ(tree->IsExpanded(t0), c.t0Expanded);
        EXPECT_EQ(tree->GetScrollPosition(CKvTree::kVerticalBar), c.scroll);
    }
}

TEST_F(Tree, ClicksToggleAndSelectByTheExpansionMode)
{
    struct Case {
        const char* what;
        INT mode;
        bool inExpander;
        bool isDouble;
        // Whether the UI default that lets an expander click select as well is set for this case.
        bool expanderSelects;
        bool expanded;
        bool selected;
    };
    const Case cases[] = {
        {"single mode: a click on the row toggles and selects", 0, false, false, false, true, true},
        {"double mode: a click on the row only selects", 1, false, false, false, false, true},
        {"double mode: a double click toggles", 1, false, true, false, true, true},
        {"the expander toggles without selecting", 1, true, false, false, true, false},
        {"the expander selects when the skin says so", 1, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->CollapseItem(nullptr, false);
        tree->SetExpansionMode(c.mode);
        if (c.expanderSelects)
            GetUIManager()->GetDefaults()->Put(
                u"tree.collapsibleRect.selects", KvUIValue::Number(1), false);
        // Drops the calls of earlier cases, so that the last call looked at below belongs to this
        // click.
        m_recorder.calls.clear();
        RECT expander {};
        // The same rectangle is input and output: it is first filled with the row's bounds, then
        // GetExpanderRect turns it into the expander's bounds within that row.
        tree->GetRowRect(0, &expander);
        tree->GetRenderer()->GetExpanderRect(tree, t0, &expander);
        // The middle of the expander, or x 150, well to the right of it. With y 5 both points lie
        // in row 0, which covers 0 to 19.
        const POINT point {c.inExpander ? (expander.left + expander.right) / 2 : 150, 5};
        tree->OnItemClick(t0, point, 0, c.isDouble);
        EXPECT_EQ(tree->IsExpanded(t0), c.expanded);
        EXPECT_EQ(tree->GetCurrentItem() == t0, c.selected);
        ASSERT_FALSE(m_recorder.calls.empty());
        // The click event has to come last, after any expansion or selection event that the same
        // click raises.
        EXPECT_EQ(m_recorder.calls.back().tag, c.isDouble ? u"itemDoubleClicked" : u"itemClicked");
        EXPECT_EQ(m_recorder.calls.back().variables.at(u"strItemPath"), u"T0");
        // Puts an empty value back, because the defaults outlast the loop pass and the next case
        // would otherwise inherit the setting.
        GetUIManager()->GetDefaults()->Put(u"tree.collapsibleRect.selects", KvUIValue {}, false);
    }
}

TEST_F(Tree, CtrlClickTakesASelectedItemOutOfAMultipleSelection)
{
    tree->SetMultiSelection(true);
    // In mode 1 a single click on a row only selects, so the clicks below change nothing but the
    // selection.
    tree->SetExpansionMode(1);
    tree->OnItemClick(top[0], POINT {150, 25}, 1, false);
    PressControl(true);
    tree->OnItemClick(top[1], POINT {150, 45}, 2, false);
    EXPECT_EQ(tree->GetSelection().size(), 2u);
    // A second Ctrl+click on T2 takes it out again and leaves T1, which was clicked without Ctrl,
    // as the only selected item.
    tree->OnItemClick(top[1], POINT {150, 45}, 2, false);
    PressControl(false);
    EXPECT_EQ(tree->GetSelection(), std::vector<KvTreeNode> {top[0]});
    // A click below the last row clears the selection.
    tree->OnItemClick(nullptr, POINT {150, 95}, 4, false);
    EXPECT_TRUE(tree->GetSelection().empty());
}

TEST_F(Tree, EnsureVisibleLeavesHiddenItemsAloneAndScrollsShownOnes)
{
    // G0 is hidden because both T0 and C0 are collapsed. EnsureVisible must not expand them, so
    // the view stays where it was.
    tree->EnsureVisible(g0);
    EXPECT_EQ(tree->GetScrollPosition(CKvTree::kVerticalBar), 0) << "G0 lies under collapsed items";
    EXPECT_EQ(tree->GetFirstVisibleItem(), t0);
    // T9 is row 9 of ten. With five rows in the view the smallest position that shows it is 9 - 5
    // + 1 = 5, which makes T5 the first row.
    tree->EnsureVisible(top[8]);
    EXPECT_EQ(tree->GetScrollPosition(CKvTree::kVerticalBar), 5);
    EXPECT_EQ(Name(tree->GetFirstVisibleItem()), u"T5");
    tree->EnsureVisible(t0);
    EXPECT_EQ(tree->GetScrollPosition(CKvTree::kVerticalBar), 0);
    // Selecting the next leaf expands its ancestors first, then scrolls to it.
    tree->SelectItem(t0, false);
    // With true the search passes over items that have children: from T0 it skips C0 and stops at
    // G0, the first leaf.
    tree->SelectNextItem(true);
    EXPECT_EQ(tree->GetCurrentItem(), g0);
    EXPECT_TRUE(tree->IsExpanded(c0));
}

TEST_F(Tree, TheWheelMovesRowsAndThumbTogether)
{
    CKvScrollBar* bar = tree->GetScrollBar(CKvTree::kVerticalBar);
    ASSERT_NE(bar, nullptr);
    POINT screen {50, 50};
    ::ClientToScreen(tree->GetTreeView()->GetSafeHwnd(), &screen);
    // The high word carries the signed wheel turn, and a negative value scrolls down.
    // WM_MOUSEWHEEL takes screen coordinates, hence the conversion above. The message goes to the
    // bar while the point lies over the rows, so both have to follow it.
    SendMessageW(bar->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
        MAKELPARAM(screen.x, screen.y));
    const INT position = tree->GetScrollPosition(CKvTree::kVerticalBar);
    EXPECT_GT(position, 0);
    // Counts the rows from the top of the tree to the first one shown. This is the position of the
    // rows themselves, found without asking the bar, so a thumb that moved alone would show up as
    // a difference.
    INT row = 0;
    for (KvTreeNode item = tree->GetTopItem(); item != tree->GetFirstVisibleItem();
         item = tree->GetNextVisibleItem(item))
        ++row;
    EXPECT_EQ(row, position);
}

TEST_F(Tree, EditingCommitsToTheNodeItBeganOn)
{
    auto* editor = new CKvTreeCellEditor();
    tree->SetEditor(editor, true);
    // StartEditing works on the current item, so T3 is selected first.
    tree->SelectItem(top[2], false);
    tree->StartEditing();
    ASSERT_NE(editor->GetEdit(), nullptr);
    EXPECT_EQ(tree->GetEditingItem(), top[2]);
    // The user clicks another row, then back into the edit and presses Enter.
    tree->SelectItem(top[5], false);
    EXPECT_EQ(tree->GetEditingItem(), nullptr) << "moving the current item cancels the editing";
    m_recorder.calls.clear();
    // A commit that arrives after the cancellation. It must neither rename T6, which is now the
    // current item, nor raise an event.
    tree->EditingCommitted(u"late");
    EXPECT_EQ(Name(top[5]), u"T6");
    EXPECT_TRUE(m_recorder.calls.empty());

    tree->SelectItem(top[2], false);
    tree->StartEditing();
    editor->GetEdit()->SetText(u"Renamed", false);
    editor->Commit();
    EXPECT_EQ(Name(top[2]), u"Renamed");
    ASSERT_EQ(Tags().back(), u"itemSetText");
    const Call& call = m_recorder.calls.back();
    EXPECT_EQ(call.variables.at(u"strOldText"), u"T3");
    EXPECT_EQ(call.variables.at(u"strText"), u"Renamed");
    // The event gives the node as a decimal number in text form, which ItemFromId turns back into
    // the node.
    const UINT id = UINT(std::stoul(Narrow(call.variables.at(u"nItem"))));
    EXPECT_EQ(tree->ItemFromId(id), top[2]) << "the number names the node";
    tree->RemoveItem(top[2], false);
    EXPECT_EQ(tree->ItemFromId(id), nullptr) << "and nothing once it is gone";
}

TEST_F(Tree, EditingARowAboveTheFirstShownOnePlacesTheEditAboveTheView)
{
    auto* editor = new CKvTreeCellEditor();
    tree->SetEditor(editor, true);
    tree->SelectItem(top[0], false);
    // T9 is the last row, so this scrolls down to position 5 and takes T1 out of the view.
    tree->EnsureVisible(top[8]);
    tree->SelectItem(top[0], false); // scrolls: the current item is brought into view
    // Scrolls away from T1 without changing the current item, so that editing starts on a row that
    // is not shown.
    tree->SetScrollPosition(0, 5, false);
    ASSERT_EQ(Name(tree->GetFirstVisibleItem()), u"T5");
    tree->StartEditing();
    ASSERT_NE(editor->GetEdit(), nullptr);
    // GetWindowRect gives screen coordinates. The mapping treats the rectangle as two points,
    // hence the count of 2, and turns both into coordinates of the view.
    RECT rect {};
    ::GetWindowRect(editor->GetEdit()->GetSafeHwnd(), &rect);
    ::MapWindowPoints(
        nullptr, tree->GetTreeView()->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    // T1 is row 1 and the first shown row is 5, so the edit starts 1 - 5 = -4 rows from the top of
    // the view, which is -80 pixels for rows of 20.
    EXPECT_EQ(rect.top, -4 * tree->GetRowHeight());
}

TEST_F(Tree, RowsStartLetterWidthsLeftAtAHorizontalPositionAndWidenTheRange)
{
    // Inserted as the first item, so that the long text is in the row whose pixels are read below.
    tree->InsertItem(nullptr, kTreeNodeFirst,
        u"A row far wider than anything painted so far in this tree", nullptr, 0);
    tree->SetScrollPosition(0, 0, false);
    // A small font: three letters are less than the icons' width, so the text stays in the view.
    tree->SetFont(
        GetFontCache()->GetFont(u"DejaVu Sans", 8, 0, 0, FW_NORMAL, 0, 0, 0, -1), false, 0);
    const HWND view = tree->GetTreeView()->GetSafeHwnd();
    const auto paint = [&] {
        tree->InvalidateWindow(true);
        headless::RunUntilIdle(); // a growing range shows the horizontal bar: paint after it
        ::UpdateWindow(view);
    };
    paint();
    // The widest row is known only after painting, so this check needs the paint before it. The
    // row must be wider than the control's 200 pixels for a horizontal range to matter.
    EXPECT_GT(tree->GetMaxRowWidth(), 200);
    INT minimum = 0;
    INT maximum = 0;
    ASSERT_NE(tree->GetScrollBar(CKvTree::kHorizontalBar), nullptr);
    tree->GetScrollBar(CKvTree::kHorizontalBar)->GetRange(&minimum, &maximum);
    const INT letter = tree->GetTreeView()->GetLetterSize().cx;
    ASSERT_GT(letter, 0);
    // The range is counted in letter widths, rounded down plus one, so the cut-off rest of the row
    // can still be reached. With a letter of 6 and a row of 400 pixels it would hold 400 / 6 + 1 =
    // 67 positions.
    EXPECT_EQ(maximum - minimum + 1, tree->GetMaxRowWidth() / letter + 1)
        << "the horizontal range follows the painted width";
    // Reads one line of pixels at y 10, inside the first row, from x 0 to 179.
    const auto firstRow = [&] {
        std::vector<std::uint32_t> pixels;
        for (INT x = 0; x < 180; ++x)
            pixels.push_back(headless::Pixel(view, POINT {x, 10}));
        return pixels;
    };
    const std::vector<std::uint32_t> atZero = firstRow();
    // The first argument is the horizontal position, in letters.
    tree->SetScrollPosition(3, 0, false);
    paint();
    const std::vector<std::uint32_t> atThree = firstRow();
    // Every pixel moved three letters to the left.
    const std::size_t shift = std::size_t(3 * letter);
    ASSERT_LT(shift, 34u) << "two icons of 16 and a gap of 2 before the text";
    // Compares only the columns present in both pictures. With a letter of 6 the shift is 18, so
    // columns 0 to 161 after scrolling must equal columns 18 to 179 before it.
    EXPECT_EQ(std::vector<std::uint32_t>(atThree.begin(), atThree.end() - std::ptrdiff_t(shift)),
        std::vector<std::uint32_t>(atZero.begin() + std::ptrdiff_t(shift), atZero.end()));
}

TEST_F(Tree, RendererConnectorKinds)
{
    struct Case {
        const char* what;
        KvTreeNode node;
        CKvBasicTreeCellRenderer::ConnectorKind kind;
    };
    // A model of its own gives exact control over the number of siblings. Its nodes are taken
    // before it is handed over and stay usable afterwards. The fixture's own nodes, such as t0,
    // belong to the previous model and must not be used from here on.
    auto model = std::make_unique<CKvBasicTreeDataModel>();
    const KvTreeNode alone = model->InsertItem(nullptr, nullptr, u"alone", nullptr, 0);
    const KvTreeNode child = model->InsertItem(alone, nullptr, u"child", nullptr, 0);
    tree->SetModel(model.release());
    // Both nodes lack siblings, yet they differ: the child's line comes down from its parent, so
    // it ends there as kBottom, while the top-level node has nothing to connect to.
    const Case lone[] = {
        {"a single top-level node: the root is no parent", alone, CKvBasicTreeCellRenderer::kAlone},
        {"an only child has a parent", child, CKvBasicTreeCellRenderer::kBottom},
    };
    for (const Case& c : lone) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CKvBasicTreeCellRenderer::GetConnectorKind(tree, c.node), c.kind);
    }
    const KvTreeNode second = tree->InsertItem(nullptr, nullptr, u"second", nullptr, 0);
    const KvTreeNode third = tree->InsertItem(nullptr, nullptr, u"third", nullptr, 0);
    const KvTreeNode sibling = tree->InsertItem(alone, nullptr, u"sibling", nullptr, 0);
    // The kinds change as siblings are added, so the first two nodes are checked again. Only a
    // top-level node can be kTop here: a first child has its parent above it and so counts as
    // kMiddle.
    const Case many[] = {
        {"the first of several top-level nodes", alone, CKvBasicTreeCellRenderer::kTop},
        {"a middle one", second, CKvBasicTreeCellRenderer::kMiddle},
        {"the last one", third, CKvBasicTreeCellRenderer::kBottom},
        {"a first child with a sibling", child, CKvBasicTreeCellRenderer::kMiddle},
        {"the last child", sibling, CKvBasicTreeCellRenderer::kBottom},
    };
    for (const Case& c : many) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CKvBasicTreeCellRenderer::GetConnectorKind(tree, c.node), c.kind);
    }
}

TEST_F(Tree, RendererWithoutLineIconsIndentsByNothingAndMeasuresRowsFromTheFont)
{
    // The entry is emptied before the renderer is constructed, so the renderer never sees a line
    // icon.
    GetUIManager()->GetDefaults()->Put(u"basicTreeCellRenderer.icon.line", KvUIValue {}, false);
    CKvBasicTreeCellRenderer renderer;
    // Without a tree there is no font to measure, and the height is a fixed 20.
    EXPECT_EQ(renderer.GetRowHeight(nullptr), 20);
    CKvFont* font = GetFontCache()->GetFont(u"DejaVu Sans", 9, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    ASSERT_NE(font, nullptr);
    tree->SetFont(font, false, 0);
    // A point is 1/72 inch, so 9 points give 9 * 96 / 72 = 12 pixels.
    EXPECT_EQ(renderer.GetRowHeight(tree), 12) << "9 points at 96 dots per inch";
}

TEST_F(Tree, PaintingReusesCheckBoxesWithoutChangingTheSelection)
{
    auto* renderer = new CKvBasicTreeCellRenderer();
    tree->SetRenderer(renderer, true);
    tree->SetMultiSelection(true);
    // T1 and T6 are never both in the view, since five rows separate them. The scrolling below
    // therefore paints with a selected row outside the view each time.
    tree->AddSelectedItem(top[0], false);
    tree->AddSelectedItem(top[5], false);
    const std::vector<KvTreeNode> selection = tree->GetSelection();
    // Goes down and back up, so a box that showed a selected row is reused for an unselected one
    // and the other way round. Setting its tick for painting must not be taken for a user's tick.
    for (INT position : {0, 3, 5, 1, 0}) {
        SCOPED_TRACE(position);
        tree->SetScrollPosition(0, position, false);
        tree->GetTreeView()->InvalidateWindow(true);
        UpdateWindow(tree->GetTreeView()->GetSafeHwnd());
        EXPECT_EQ(tree->GetSelection(), selection);
    }
    // Five rows fill the view, and the limit leaves room for one more. A box for each item would
    // make ten.
    EXPECT_LE(renderer->GetPoolSize(tree), 6) << "one box per shown row, reused";
    // Ticking a box adds its node; unticking takes it and its ancestors out.
    tree->SetScrollPosition(0, 0, false);
    UpdateWindow(tree->GetTreeView()->GetSafeHwnd());
    // Index 2 is the third shown row. At position 0 with everything collapsed that is T2, the same
    // node that two steps from T0 reach below.
    CKvCheckBox* box = renderer->GetPoolCheckBox(tree, 2);
    ASSERT_NE(box, nullptr);
    box->SetSelected(true, true);
    EXPECT_TRUE(tree->IsItemSelected(tree->GetNextVisibleItem(tree->GetNextVisibleItem(t0))));
}

// A removal by the tree or behind its back on the model: the next paint and key touch only
// living nodes (the sanitizer watches).
TEST_F(Tree, RemovedSubtreesLeaveNothingForThePaintAndKeysToReach)
{
    // The second pass repeats everything with the removal made directly on the model, where the
    // tree itself is not the one asked to remove.
    for (const bool throughModel : {false, true}) {
        SCOPED_TRACE(throughModel ? "on the model" : "by the tree");
        tree->SetMultiSelection(true);
        tree->SetMultiExpansion(true);
        tree->ExpandItem(t0);
        tree->ExpandItem(c0);
        tree->SelectItem(c1, false);
        tree->SelectItem(g0, true);
        // The shown order is T0, C0, G0, C1, C2, T1, so position 2 makes G0 the first row. The
        // first shown row and the selected items then all lie inside the subtree about to go.
        tree->SetScrollPosition(0, 2, false);
        ASSERT_EQ(tree->GetFirstVisibleItem(), g0);
        UpdateWindow(tree->GetTreeView()->GetSafeHwnd());
        if (throughModel)
            tree->GetModel()->RemoveItem(t0);
        else
            tree->RemoveItem(t0, true);
        // Forces a paint before any key, so drawing has to cope first with a first row that no
        // longer exists.
        tree->GetTreeView()->InvalidateWindow(true);
        UpdateWindow(tree->GetTreeView()->GetSafeHwnd());
        Key(VK_DOWN);
        // With its current item gone the tree behaves as if it had none: Down takes the top item,
        // which is now T1.
        EXPECT_EQ(Name(tree->GetCurrentItem()), u"T1");
        EXPECT_TRUE(tree->GetSelection() == std::vector<KvTreeNode> {top[0]});
        // The old nodes died with the subtree, so the variables get new ones for the next pass.
        // kTreeNodeFirst puts T0 back ahead of T1. C2 is not rebuilt, so c2 must not be used any
        // more.
        t0 = tree->InsertItem(nullptr, kTreeNodeFirst, u"T0", nullptr, 0);
        c0 = tree->InsertItem(t0, nullptr, u"C0", nullptr, 0);
        c1 = tree->InsertItem(t0, nullptr, u"C1", nullptr, 0);
        g0 = tree->InsertItem(c0, nullptr, u"G0", nullptr, 0);
        tree->SelectItem(nullptr, false);
        tree->ClearSelection();
    }
}

TEST_F(Tree, TooltipShowsTheDataBlockText)
{
    auto* data = new CKvTreeDataItem();
    const std::u16string text = u"from the data";
    // The size is in bytes: 13 characters of 2 bytes make 26. The reader has to take the length
    // from the block, as no zero marks the end.
    data->Block().Set(text.data(), text.size() * sizeof(char16_t)); // no terminator stored
    const KvTreeNode item = tree->InsertItem(nullptr, kTreeNodeFirst, u"own text", data, 0);
    // Text in the data block wins over the item's own text. T0 was inserted without data, so its
    // own text is used.
    EXPECT_EQ(tree->GetTreeView()->ToolTipTextOf(item), u"from the data");
    EXPECT_EQ(tree->GetTreeView()->ToolTipTextOf(t0), u"T0");

    // Shown over the text of the row under the pointer: the second row is T0.
    tree->SetScrollPosition(0, 0, false);
    CKvToolTip* toolTip = CKvToolTip::GetInstance(true);
    toolTip->LoadColors();
    SetSharedToolTip(toolTip);
    tree->EnableToolTip(true);
    // The new item took row 0, so T0 now covers y 20 to 39 and this point lies on it.
    POINT pointer {60, 30};
    ::ClientToScreen(tree->GetTreeView()->GetSafeHwnd(), &pointer);
    // The mouse is moved and the queue emptied before the tip is asked for, because the tip is
    // chosen by the row under the pointer.
    headless::MoveMouse(pointer);
    headless::RunUntilIdle();
    tree->GetTreeView()->ShowToolTip(true);
    EXPECT_TRUE(toolTip->IsVisible());
    RECT rect {};
    tree->GetItemRect(t0, &rect, true);
    // The tip starts two pixels left of the item's rectangle and one pixel above the second row:
    // with rows of 20 that is y 19.
    POINT corner {rect.left - 2, tree->GetRowHeight() - 1};
    ::ClientToScreen(tree->GetTreeView()->GetSafeHwnd(), &corner);
    RECT placed {};
    ::GetWindowRect(toolTip->GetSafeHwnd(), &placed);
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);
    ASSERT_NE(toolTip->GetLabel(), nullptr);
    WCHAR shown[16] {};
    toolTip->GetLabel()->GetText(shown, 16);
    EXPECT_EQ(std::u16string(shown), u"T0");
    tree->GetTreeView()->ShowToolTip(false);
    EXPECT_FALSE(toolTip->IsVisible());
    // The shared pointer outlives this test, so it is cleared once the tip is hidden.
    SetSharedToolTip(nullptr);
}

} // namespace
} // namespace toolkittest
