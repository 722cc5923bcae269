/*
 * Exercises the item logic of a tree without a window: selection, expansion, walks, searches,
 * removal, script numbers and row height. The fixture builds one small tree and binds its three
 * events to a recording action, so a test can compare the sequence of events as well as the script
 * variables each one carried. Calls on the tree go through its model, and some tests change the
 * model directly to check that the tree keeps up. Tests clear the recorder after their setup so
 * that the comparison starts with the action under test.
 */
#include "toolkit/lists/CKvTreeItems.h"

#include "framework/base/CKvActionClutch.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/SurfaceDc.h"
#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/lists/CKvTreeListener.h"
#include "toolkit/models/CKvBasicTreeDataModel.h"

#include <map>
#include <string>
#include <vector>

namespace {

using toolkittest::Call;
using toolkittest::MakeAction;

// The tree of every case:
//   A
//     B
//       C
//     B2
//   D
//     E
//   F
class TreeItems : public toolkittest::ToolkitTest {
protected:
    // Reaches the protected parts a window would use.
    class Items : public CKvTreeItems {
    public:
        using CKvTreeItems::CKvTreeItems;
        using CKvTreeItems::GetCachedFirstVisibleItem;
        using CKvTreeItems::SetEditingItem;
        using CKvTreeItems::SetFirstVisibleItem;
        // Roots of the subtrees announced through ItemsRemoving, kept for comparison only: the
        // nodes may be gone by the time a test looks, so they must not be followed.
        std::vector<KvTreeNode> forgotten;

    protected:
        void ItemsRemoving(KvTreeNode subtreeRoot) override { forgotten.push_back(subtreeRoot); }
    };

    // Each event's name doubles as the tag of its action, which is what Tags() returns. The
    // watched variables have to be captured while the event runs, since they are gone afterwards.
    // Passing null as the sibling appends, so siblings stand in the order of these calls.
    TreeItems()
    {
        m_recorder.watched
            = {u"bNoSelection", u"bIsLeaf", u"bWasSelected", u"strItemText", u"strItemPath"};
        for (const WCHAR* event : {u"itemSelChanged", u"itemExpanded", u"itemCollapsed"})
            m_events.AddAction(MakeAction(event, u"Record", event));
        a = tree.InsertItem(nullptr, nullptr, u"A", nullptr, 0);
        b = tree.InsertItem(a, nullptr, u"B", nullptr, 0);
        c = tree.InsertItem(b, nullptr, u"C", nullptr, 0);
        b2 = tree.InsertItem(a, nullptr, u"B2", nullptr, 0);
        d = tree.InsertItem(nullptr, nullptr, u"D", nullptr, 0);
        e = tree.InsertItem(d, nullptr, u"E", nullptr, 0);
        f = tree.InsertItem(nullptr, nullptr, u"F", nullptr, 0);
    }

    std::vector<std::u16string> Tags() const
    {
        std::vector<std::u16string> tags;
        for (const Call& call : m_recorder.calls)
            tags.push_back(call.tag);
        return tags;
    }
    // A null node or a missing text becomes "-", so a failed comparison prints something readable
    // instead of following a null pointer.
    std::u16string Name(KvTreeNode node)
    {
        const WCHAR* text = node ? tree.GetModel()->GetItemText(node, nullptr, -1) : nullptr;
        return text ? text : u"-";
    }
    std::vector<std::u16string> Names(const std::vector<KvTreeNode>& nodes)
    {
        std::vector<std::u16string> names;
        for (KvTreeNode node : nodes)
            names.push_back(Name(node));
        return names;
    }

    // Must stay declared before the tree, which takes it in its constructor: members are built in
    // this order and destroyed in reverse.
    CKvActionClutch m_events;
    Items tree {m_events};
    KvTreeNode a, b, c, b2, d, e, f;
};

// In the third case, A is selected, B joins it with extend, and the plain move to D drops B, the
// item just left, while A stays, giving A and D. In check-box mode the same moves leave the list
// empty.
TEST_F(TreeItems, SelectionFollowsTheModes)
{
    struct Step {
        const char16_t* item;
        bool extend;
    };
    struct Case {
        const char* what;
        bool multi;
        INT mode;
        std::vector<Step> steps;
        std::vector<std::u16string> selection;
    };
    const std::vector<Case> cases = {
        {"single selection keeps the current item only", false, CKvTreeItems::kSelectByMouse,
            {{u"A", false}, {u"B", false}}, {u"B"}},
        {"extend is ignored without multiple selection", false, CKvTreeItems::kSelectByMouse,
            {{u"A", false}, {u"B", true}}, {u"B"}},
        {"extend accumulates, an unmarked item leaves on the next plain move", true,
            CKvTreeItems::kSelectByMouse, {{u"A", false}, {u"B", true}, {u"D", false}},
            {u"A", u"D"}},
        {"check-box mode leaves the list to the check boxes", true, CKvTreeItems::kSelectByCheckBox,
            {{u"A", false}, {u"B", true}, {u"D", false}}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The cases share one tree, so both the selection list and the current item are cleared
        // before the modes change.
        tree.ClearSelection();
        tree.SelectItem(nullptr, false);
        tree.SetMultiSelection(test.multi);
        tree.SetSelectionMode(test.mode);
        for (const Step& step : test.steps)
            tree.SelectItem(tree.FindItemByText(step.item, nullptr), step.extend);
        EXPECT_EQ(Names(tree.GetSelection()), test.selection);
    }
}

TEST_F(TreeItems, SelectionEventCarriesTheItem)
{
    tree.SelectItem(a, false);
    tree.SelectItem(c, false);
    // Selecting the current item again still fires the event; bWasSelected is what tells it apart
    // from a real change.
    tree.SelectItem(c, false);
    // Selecting nothing fires as well, with bNoSelection set and empty texts, so four calls make
    // four events.
    tree.SelectItem(nullptr, false);
    ASSERT_EQ(m_recorder.calls.size(), 4u);
    const std::vector<std::map<std::u16string, std::u16string>> expected = {
        {{u"bNoSelection", u"0"}, {u"bIsLeaf", u"0"}, {u"bWasSelected", u"0"},
            {u"strItemText", u"A"}, {u"strItemPath", u"A"}},
        {{u"bNoSelection", u"0"}, {u"bIsLeaf", u"1"}, {u"bWasSelected", u"0"},
            {u"strItemText", u"C"}, {u"strItemPath", u"A\\B\\C"}},
        {{u"bNoSelection", u"0"}, {u"bIsLeaf", u"1"}, {u"bWasSelected", u"1"},
            {u"strItemText", u"C"}, {u"strItemPath", u"A\\B\\C"}},
        {{u"bNoSelection", u"1"}, {u"bIsLeaf", u"0"}, {u"bWasSelected", u"0"},
            {u"strItemText", u""}, {u"strItemPath", u""}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // at() throws if a variable was not recorded, so a missing one fails the test instead of
        // passing as empty.
        for (const auto& [name, value] : expected[i])
            EXPECT_EQ(m_recorder.calls[i].variables.at(name), value) << toolkittest::Narrow(name);
    }
    EXPECT_EQ(m_script.GetVariable(u"strItemPath"), nullptr)
        << "the variables live only for the event";
}

// Quiet mode silences both the listener and the script event, but the current item still moves to
// F. The listener gets the old and the new item, starting from null.
TEST_F(TreeItems, ListenersHearSelectionUnlessQuiet)
{
    struct Listener : CKvTreeListener {
        std::vector<std::pair<KvTreeNode, KvTreeNode>> changes;
        void TreeSelectionChanged(CKvTree*, KvTreeNode previous, KvTreeNode now) override
        {
            changes.emplace_back(previous, now);
        }
    } listener;
    tree.AddTreeListener(&listener);
    tree.SelectItem(a, false);
    tree.SelectItem(d, false);
    m_events.SetQuiet(true);
    tree.SelectItem(f, false);
    m_events.SetQuiet(false);
    const std::vector<std::pair<KvTreeNode, KvTreeNode>> expected = {{nullptr, a}, {a, d}};
    EXPECT_EQ(listener.changes, expected);
    EXPECT_EQ(tree.GetCurrentItem(), f) << "a quiet tree still moves";
    EXPECT_EQ(m_recorder.calls.size(), 2u);
}

TEST_F(TreeItems, ExpandingCollapsesExpandedSiblingsUnlessMultiExpansion)
{
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        // The second pass would otherwise inherit the expanded items of the first.
        tree.CollapseItem(nullptr, true);
        tree.SetMultiExpansion(multi);
        tree.ExpandItem(a);
        // B is a child of A, not a sibling, so expanding it leaves A open even without multiple
        // expansion.
        tree.ExpandItem(b);
        m_recorder.calls.clear();
        tree.ExpandItem(d);
        if (multi) {
            EXPECT_EQ(Tags(), std::vector<std::u16string>({u"itemExpanded"}));
            EXPECT_TRUE(tree.IsExpanded(a));
        } else {
            // The sibling's collapse is announced before the new expansion. B keeps its expanded
            // state although its parent is now closed.
            EXPECT_EQ(Tags(), std::vector<std::u16string>({u"itemCollapsed", u"itemExpanded"}));
            EXPECT_FALSE(tree.IsExpanded(a));
            EXPECT_TRUE(tree.IsExpanded(b)) << "only the sibling itself collapses";
        }
        EXPECT_TRUE(tree.IsExpanded(d));
    }
}

// Collapsing any item drops the current one, even one elsewhere: E lies below D, yet collapsing A
// clears it. The selection event comes before the collapse event.
TEST_F(TreeItems, CollapsingClearsTheCurrentItemFirst)
{
    tree.SetMultiExpansion(true);
    tree.ExpandItem(a);
    tree.ExpandItem(d);
    tree.SelectItem(e, false);
    m_recorder.calls.clear();
    tree.CollapseItem(a, false);
    ASSERT_EQ(Tags(), std::vector<std::u16string>({u"itemSelChanged", u"itemCollapsed"}));
    EXPECT_EQ(m_recorder.calls[0].variables.at(u"bNoSelection"), u"1");
    EXPECT_EQ(tree.GetCurrentItem(), nullptr);

    m_recorder.calls.clear();
    // Null stands for the whole tree: one selection change for the call itself, then a selection
    // change and a collapse for each of A, D and F, seven events in all. They fire although
    // nothing is selected any more, A is already closed and F has no children.
    tree.CollapseItem(nullptr, false);
    // One selection change per call, one collapse per top-level item.
    EXPECT_EQ(Tags(),
        std::vector<std::u16string>({u"itemSelChanged", u"itemSelChanged", u"itemCollapsed",
            u"itemSelChanged", u"itemCollapsed", u"itemSelChanged", u"itemCollapsed"}));
    for (KvTreeNode top : {a, d, f})
        EXPECT_FALSE(tree.IsExpanded(top));
}

TEST_F(TreeItems, WalksInDisplayAndPreOrder)
{
    tree.SetMultiExpansion(true);
    // Only A is open, so C and E are missing from the display walks, while the pre-order walk
    // ignores expansion and visits all seven nodes.
    tree.ExpandItem(a);
    std::vector<std::u16string> shown;
    for (KvTreeNode item = tree.GetTopItem(); item; item = tree.GetNextVisibleItem(item))
        shown.push_back(Name(item));
    EXPECT_EQ(shown, std::vector<std::u16string>({u"A", u"B", u"B2", u"D", u"F"}));
    std::vector<std::u16string> backwards;
    for (KvTreeNode item = f; item; item = tree.GetPrevVisibleItem(item))
        backwards.push_back(Name(item));
    EXPECT_EQ(backwards, std::vector<std::u16string>({u"F", u"D", u"B2", u"B", u"A"}));
    std::vector<std::u16string> all;
    for (KvTreeNode item = tree.GetTopItem(); item; item = tree.GetNextItemInOrder(item))
        all.push_back(Name(item));
    EXPECT_EQ(all, std::vector<std::u16string>({u"A", u"B", u"C", u"B2", u"D", u"E", u"F"}));
    // Going back in pre-order leads to the last descendant of the previous sibling, not to the
    // sibling itself: from D to B2, and from B2 to C.
    EXPECT_EQ(tree.GetPrevItemInOrder(d), b2);
    EXPECT_EQ(tree.GetPrevItemInOrder(b2), c);
    EXPECT_EQ(tree.CountVisibleRows(nullptr), 5);
    // The count includes the starting item: A, B and B2 make 3.
    EXPECT_EQ(tree.CountVisibleRows(a), 3);
    // A node added on the model behind the tree's back still counts.
    tree.GetModel()->InsertItem(a, nullptr, u"B3", nullptr, 0);
    EXPECT_EQ(tree.CountVisibleRows(nullptr), 6);
}

TEST_F(TreeItems, RelationCodesAndSearches)
{
    // Makes B the current item, which relation 9 must return. Opening A below puts B2 directly
    // before D among the shown rows, as relations 6 and 7 expect.
    tree.SelectItem(b, false);
    struct Case {
        INT relation;
        KvTreeNode item;
        KvTreeNode expected;
    };
    tree.SetMultiExpansion(true);
    tree.ExpandItem(a);
    // Each row gives a code, the item it starts from and the result. 0 gives the first top-level
    // item, 1 and 2 the neighbouring siblings, 3 the parent, 4 the first child, 6 and 7 the
    // neighbouring shown rows. 8 hands back the second argument, here F, and 9 the current item.
    const Case cases[]
        = {{0, nullptr, a}, {1, b, b2}, {2, b2, b}, {3, c, b}, {4, a, b}, {5, nullptr, nullptr},
            {6, b2, d}, {7, d, b2}, {8, nullptr, f}, {9, nullptr, b}, {10, a, nullptr}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.relation);
        EXPECT_EQ(tree.GetNextItem(test.item, f, test.relation), test.expected);
    }
    EXPECT_EQ(tree.GetItemLevel(a), 0);
    EXPECT_EQ(tree.GetItemLevel(c), 2);
    // The first flag widens the count from direct children to all descendants, the second
    // restricts it to leaves: B and B2 are 2, with C they are 3, and the leaves C and B2 are 2
    // again.
    EXPECT_EQ(tree.CountChildren(a, false, false), 2);
    EXPECT_EQ(tree.CountChildren(a, true, false), 3);
    EXPECT_EQ(tree.CountChildren(a, true, true), 2);
    EXPECT_EQ(tree.FindItemByText(u"E", nullptr), e);
    EXPECT_EQ(tree.FindItemByText(u"E", a), nullptr) << "only below start";
    EXPECT_EQ(tree.FindItemByText(u"A", a), nullptr) << "start itself is not a match";
    EXPECT_EQ(tree.FindItemByText(u"b", nullptr), nullptr) << "case matters";
    EXPECT_EQ(tree.SelectFirstLeaf(a), c);
    // An item without children is not its own first leaf, so F gives null.
    EXPECT_EQ(tree.SelectFirstLeaf(f), nullptr);
    tree.SetMultiSelection(true);
    tree.AddSelectedItem(b2, false);
    tree.AddSelectedItem(a, false);
    // B2 is selected itself and also lies below the selected A, yet it is returned once. Null
    // starts the walk, and null ends it.
    EXPECT_EQ(tree.GetNextSelectedLeaf(nullptr), c);
    EXPECT_EQ(tree.GetNextSelectedLeaf(c), b2);
    EXPECT_EQ(tree.GetNextSelectedLeaf(b2), nullptr);
}

// Walks down from the top level as long as segments match, selects the last match and returns the
// unmatched rest. "A/B/X" selects B and returns "X"; empty segments, as in "A//B" or after "D/E/",
// are skipped. If the first segment fails, the whole path comes back.
TEST_F(TreeItems, SelectPathPrefixMatchesSegmentByExactText)
{
    struct Case {
        const char16_t* path;
        KvTreeNode selected;
        std::u16string rest;
    };
    const Case cases[] = {
        {u"A/B/X", b, u"X"},
        {u"A//B", b, u""},
        {u"A/B/C", c, u""},
        {u"D/E/", e, u""},
        {u"a/B", nullptr, u"a/B"},
        {u"Q/A", nullptr, u"Q/A"},
        {u"", nullptr, u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(toolkittest::Narrow(test.path));
        // Starts from a real selection, so a null result afterwards shows that a failed or empty
        // path clears the current item.
        tree.SelectItem(f, false);
        EXPECT_EQ(std::u16string(tree.SelectPathPrefix(test.path, u"/")), test.rest);
        EXPECT_EQ(tree.GetCurrentItem(), test.selected);
        // The parents have to be open for the selected item to be shown.
        if (test.selected) {
            EXPECT_TRUE(tree.IsExpanded(tree.GetParentItem(test.selected)));
        }
    }
}

// A handler of the selection event may still look at the node: the model holds all seven items
// while the event runs and six after the removal. The starting value of -1 would reveal a handler
// that never ran.
TEST_F(TreeItems, RemovingTheCurrentItemAnnouncesItBeforeTheModelDropsIt)
{
    tree.SelectItem(f, false);
    m_recorder.calls.clear();
    INT countDuringEvent = -1;
    m_recorder.during
        = [&](const std::u16string&) { countDuringEvent = tree.GetModel()->GetCount(); };
    tree.RemoveItem(f, false);
    ASSERT_EQ(Tags(), std::vector<std::u16string>({u"itemSelChanged"}));
    EXPECT_EQ(m_recorder.calls[0].variables.at(u"bNoSelection"), u"1");
    EXPECT_EQ(countDuringEvent, 7);
    EXPECT_EQ(tree.GetModel()->GetCount(), 6);
}

// Whoever removes a subtree, nothing the tree keeps may still point into it.
TEST_F(TreeItems, RemovalLeavesNoHandleIntoTheSubtree)
{
    for (const bool throughModel : {false, true}) {
        SCOPED_TRACE(throughModel ? "removed on the model" : "removed by the tree");
        // Frees every node of the previous tree. A to D are assigned again below; the fixture's
        // other handles are stale from here on and must not be used in this test.
        tree.RemoveAllItems(false);
        a = tree.InsertItem(nullptr, nullptr, u"A", nullptr, 0);
        b = tree.InsertItem(a, nullptr, u"B", nullptr, 0);
        c = tree.InsertItem(b, nullptr, u"C", nullptr, 0);
        d = tree.InsertItem(nullptr, nullptr, u"D", nullptr, 0);
        tree.SetMultiExpansion(true);
        tree.SetMultiSelection(true);
        tree.ExpandItem(a);
        tree.ExpandItem(b);
        // Gives the tree a handle of each kind into A's subtree: C as current and edited item, B
        // as previous item and first shown row, and both in the selection. D is the one selected
        // item that has to survive.
        tree.SelectItem(b, false);
        tree.SelectItem(c, true);
        tree.AddSelectedItem(d, false);
        tree.SetFirstVisibleItem(b);
        tree.SetEditingItem(c);
        // The numbers must be taken before the removal, since the handle of C is dead afterwards.
        const UINT idOfC = tree.IdOfItem(c);
        const UINT idOfD = tree.IdOfItem(d);
        tree.forgotten.clear();
        m_recorder.calls.clear();

        if (throughModel)
            tree.GetModel()->RemoveItem(a);
        else
            tree.RemoveItem(a, true);

        EXPECT_EQ(tree.GetCurrentItem(), nullptr);
        EXPECT_EQ(tree.GetPreviousItem(), nullptr);
        // The rows were A, B, C, D with B on top; once A's subtree goes, D is the next row left.
        EXPECT_EQ(tree.GetCachedFirstVisibleItem(), d) << "the nearest row that stays";
        EXPECT_EQ(tree.GetEditingItem(), nullptr);
        EXPECT_EQ(Names(tree.GetSelection()), std::vector<std::u16string>({u"D"}));
        EXPECT_EQ(tree.ItemFromId(idOfC), nullptr) << "a stale number finds nothing";
        EXPECT_EQ(tree.ItemFromId(idOfD), d);
        EXPECT_FALSE(tree.forgotten.empty()) << "the renderer is told";
        ASSERT_FALSE(m_recorder.calls.empty());
        EXPECT_EQ(m_recorder.calls[0].variables.at(u"bNoSelection"), u"1");
        // Walks from the cached rows touch only living nodes (the sanitizer watches).
        EXPECT_EQ(tree.CountVisibleRows(nullptr), 1);
        EXPECT_EQ(tree.GetFirstVisibleItem(), d);
        // Moving on without a current item must work too, and must not start from a removed node.
        tree.SelectNextItem(false);
        tree.SelectItem(tree.GetTopItem(), false);
        EXPECT_EQ(tree.GetCurrentItem(), d);
    }
}

// Removing B takes the current item C with it but leaves the first shown row E alone. Removing
// everything then clears that row, the selection and the numbers, and walks on the empty tree
// return null or 0.
TEST_F(TreeItems, RemovingEverythingOrAHiddenSubtree)
{
    tree.SetMultiExpansion(true);
    tree.ExpandItem(d);
    tree.SetFirstVisibleItem(e);
    // A is collapsed: its rows were never shown, so the first shown row stays.
    tree.SelectItem(c, false);
    tree.RemoveItem(b, false);
    EXPECT_EQ(tree.GetCachedFirstVisibleItem(), e);
    EXPECT_EQ(tree.GetCurrentItem(), nullptr);

    tree.SelectItem(e, false);
    const UINT idOfE = tree.IdOfItem(e);
    tree.RemoveAllItems(false);
    EXPECT_EQ(tree.GetCurrentItem(), nullptr);
    EXPECT_EQ(tree.GetCachedFirstVisibleItem(), nullptr);
    EXPECT_TRUE(tree.GetSelection().empty());
    EXPECT_EQ(tree.ItemFromId(idOfE), nullptr);
    EXPECT_EQ(tree.CountVisibleRows(nullptr), 0);
    EXPECT_EQ(tree.GetFirstVisibleItem(), nullptr);
}

TEST_F(TreeItems, ScriptNumbersAreStableNeverReusedAndSkipTheReservedValues)
{
    // Asking twice gives the same number. Null maps to 0, and neither 0 nor 0xFFFF0000 leads to an
    // item.
    const UINT first = tree.IdOfItem(a);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(tree.IdOfItem(a), first);
    EXPECT_EQ(tree.IdOfItem(nullptr), 0u);
    EXPECT_EQ(tree.ItemFromId(0), nullptr);
    EXPECT_EQ(tree.ItemFromId(0xFFFF0000), nullptr);
    tree.RemoveItem(f, false);
    // G may be given the memory F had, so its number cannot be derived from the address; it must
    // differ from those of A and B and lead back to G.
    const KvTreeNode g = tree.InsertItem(nullptr, nullptr, u"G", nullptr, 0);
    EXPECT_NE(tree.IdOfItem(g), first);
    EXPECT_NE(tree.IdOfItem(g), tree.IdOfItem(b));
    EXPECT_EQ(tree.ItemFromId(tree.IdOfItem(g)), g);
}

// The height is 20 times the whole part of dpi / 96: 120 / 96 is 1.25 and stays at 20, while 192 /
// 96 is 2 and gives 40.
TEST_F(TreeItems, RowHeightFollowsTheScreenInWholeSteps)
{
    struct Case {
        int dpi;
        INT height;
    };
    for (const Case test : {Case {96, 20}, Case {120, 20}, Case {192, 40}}) {
        SCOPED_TRACE(test.dpi);
        SetScreenConfig(ScreenConfig {1024, 768, test.dpi});
        // Has to follow each change of the screen configuration and come before the tree is built,
        // or an earlier resolution could still be in use.
        ResetScreenLogPixelsY();
        CKvActionClutch events;
        CKvTreeItems items(events);
        EXPECT_EQ(items.GetRowHeight(), test.height);
    }
    // The screen settings outlive this test, so 96 dpi is put back for the tests that follow.
    SetScreenConfig(ScreenConfig {1024, 768, 96});
    ResetScreenLogPixelsY();
}

} // namespace
