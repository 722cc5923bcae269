/*
 * Tests the basic list model, the basic tree model and the factory that creates models by name.
 * The list tests fix where added items land, which part of a text is compared or searched, when
 * the array grows and how far a nearest search looks. The tree tests build a small tree through
 * handles and reserved markers, then take it apart in steps whose order matters, since each
 * expected count depends on the removals before it. RemovalLog listens to either kind of model and
 * records what it announces.
 */
#include "framework/base/CKvString.h"
#include "framework/base/KvAlloc.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/models/CKvBasicTreeDataModel.h"
#include "toolkit/models/CKvListDataModelClient.h"
#include "toolkit/models/CKvNumListDataItem.h"
#include "toolkit/models/CKvTreeDataModelClient.h"
#include "toolkit/models/KvDataModelFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Null becomes the visible text "(null)", because building a std::u16string from a null pointer is
// undefined. A stored text that really read "(null)" could not be told apart from a missing one.
std::u16string Wide(const WCHAR* text)
{
    return text ? std::u16string(text) : u"(null)";
}

// Narrows each UTF-16 unit to one char, which keeps ASCII readable in trace messages. Other
// characters would be garbled, so the result is for messages and not for comparisons.
std::string Trace(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Asks with a null buffer and length 0, so the check relies on the returned pointer alone and each
// text is copied out at once.
std::vector<std::u16string> Texts(CKvListDataModel& model)
{
    std::vector<std::u16string> texts;
    for (INT index = 0; index < model.GetCount(); ++index)
        texts.push_back(Wide(model.GetItemText(index, nullptr, 0)));
    return texts;
}

TEST(BasicListModel, SortedInsertionKeepsPinnedItemsInPlace)
{
    CKvBasicListDataModel model(100, 50);
    model.SetSorted(true);
    for (const char16_t* word : {u"b", u"a", u"c"})
        model.AddItem(word, nullptr, -1);
    EXPECT_EQ(Texts(model), (std::vector<std::u16string> {u"a", u"b", u"c"}));

    // An explicit index 0 wins over the sort order, so "zz" lands in front of "a". The next two
    // adds pass -1 and are sorted in behind it: "ab" goes between "a" at 1 and "b", which makes
    // its index 2.
    EXPECT_EQ(model.AddItem(u"zz", nullptr, 0), 0);
    EXPECT_EQ(model.AddItem(u"ab", nullptr, -1), 2);
    EXPECT_EQ(model.AddItem(u"0", nullptr, -1), 1); // before "a", behind the pinned item
    EXPECT_EQ(Texts(model), (std::vector<std::u16string> {u"zz", u"0", u"a", u"ab", u"b", u"c"}));

    CKvBasicListDataModel unsorted(100, 50);
    // Without sorting, an index outside the list appends: 7 in a list of one item gives 1, and -3
    // in a list of three gives 3. Index 0 still inserts in front.
    EXPECT_EQ(unsorted.AddItem(u"b", nullptr, -1), 0);
    EXPECT_EQ(unsorted.AddItem(u"a", nullptr, 7), 1);
    EXPECT_EQ(unsorted.AddItem(u"c", nullptr, 0), 0);
    EXPECT_EQ(unsorted.AddItem(u"d", nullptr, -3), 3);
    EXPECT_EQ(Texts(unsorted), (std::vector<std::u16string> {u"c", u"b", u"a", u"d"}));
}

TEST(BasicListModel, ComparisonAndSearchTexts)
{
    struct Case {
        const char16_t* item;
        const char16_t* comparison;
        const char16_t* search;
    };
    const Case cases[] = {
        {u"#*12 house^2", u"house", u"house"},
        {u"tea*", u"tea", u"tea"},
        {u"abc^1", u"abc", u"abc"},
        {u"\\^", u"\\^", u"\\"},
        {u"a\\^b^c", u"a\\^b", u"a\\"},
        {u"*nospace", u"", u""},
        {u"#plain", u"plain", u"plain"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.item));
        EXPECT_EQ(CKvBasicListDataModel::ComparisonText(c.item), c.comparison);
        EXPECT_EQ(CKvBasicListDataModel::SearchText(c.item), c.search);
    }
    EXPECT_EQ(CKvBasicListDataModel::ComparisonText(nullptr), u"");

    // Items already in the list are compared by their comparison text; their own text stays.
    CKvBasicListDataModel model(10, 10);
    model.SetSorted(true);
    for (const char16_t* word : {u"#*12 house^2", u"tea*", u"horse", u"hz", u"tb"})
        model.AddItem(word, nullptr, -1);
    // "#*12 house^2" stands between "horse" and "hz" because it is compared as "house"; by its raw
    // first character it would come before the letters. "tea*" follows "tb" as "tea".
    EXPECT_EQ(Texts(model),
        (std::vector<std::u16string> {u"horse", u"#*12 house^2", u"hz", u"tb", u"tea*"}));
}

TEST(BasicListModel, GrowthNeverWritesPastTheArray)
{
    // Starts with room for 2 and grows by 3. The second item would still fit, yet adding it
    // already raises the capacity to 2 + 3 = 5, so the capacity stays above the count.
    CKvBasicListDataModel small(2, 3);
    small.AddItem(u"one", nullptr, -1);
    EXPECT_EQ(small.GetCapacity(), 2);
    small.AddItem(u"two", nullptr, -1);
    EXPECT_EQ(small.GetCapacity(), 5);

    struct Case {
        const char16_t* parameter; // nullptr: none given
        INT capacity;
        INT step;
    };
    // Values below 1 are raised to 1, and a number that cannot be read keeps its default of 100 or
    // 50. In "7 ,3" the space stands where the comma must be, so reading ends after 7 and the step
    // stays 50. In "x,9" the first number already fails, so the 9 is not reached either.
    const Case cases[] = {
        {u"50,20", 50, 20},
        {u" 7, 3", 7, 3},
        {u"7 ,3", 7, 50}, // as "%d,%d" reads it
        {u"0,0", 1, 1},
        {u"-5,x", 1, 50},
        {u"12", 12, 50},
        {u"", 100, 50},
        {u"x,9", 100, 50},
        {nullptr, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter ? Trace(c.parameter) : "none");
        const KvDataModel made = CreateDataModel(u"BasicListDataModel", c.parameter);
        ASSERT_NE(made.list, nullptr);
        EXPECT_EQ(made.tree, nullptr);
        // The caller owns the model the factory returns. The cast is valid only because the name
        // asked for is that of the basic list, and it is needed to reach the capacity getters.
        std::unique_ptr<CKvBasicListDataModel> model(
            static_cast<CKvBasicListDataModel*>(made.list));
        EXPECT_EQ(model->GetInitialCapacity(), c.capacity);
        EXPECT_EQ(model->GetGrowthStep(), c.step);
        // Far past any capacity, so a bad growth rule shows under AddressSanitizer.
        for (INT index = 0; index < 40; ++index)
            model->AddItem(u"word", new CKvNumListDataItem(index), index % 3 ? -1 : 0);
        EXPECT_EQ(model->GetCount(), 40);
        EXPECT_GT(model->GetCapacity(), 40);
    }
}

TEST(BasicListModel, FindItemNearestAndExact)
{
    CKvBasicListDataModel model(10, 10);
    model.SetSorted(true);
    for (const char16_t* word : {u"horse", u"house", u"housing", u"tea", u"tea"})
        model.AddItem(word, nullptr, -1);
    struct Case {
        const char16_t* text;
        INT start;
        bool nearest;
        INT index;
        INT count;
    };
    // Indexes after sorting are horse 0, house 1, housing 2 and tea 3 and 4. The search begins
    // behind the start index, so "tea" from 3 finds 4. The count is filled in by a nearest search
    // that hits a whole match: "tea" gives 2 from the top and 1 from index 3, whereas "hous" only
    // comes near "house" and gives 0. An exact search reports 0 even when it succeeds.
    const Case cases[] = {
        {u"hous", -1, true, 1, 0},
        {u"hous", -1, false, -1, 0},
        {u"house", -1, false, 1, 0},
        {u"tea", -1, true, 3, 2},
        {u"tea", -1, false, 3, 0},
        {u"tea", 3, true, 4, 1},
        {u"HOUSE", -1, true, 1, 1},
        {u"zebra", -1, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.text) + (c.nearest ? " nearest" : " exact"));
        // A value no search returns, so a count of 0 proves that FindItem wrote it.
        INT count = -7;
        EXPECT_EQ(model.FindItem(c.start, c.text, c.nearest, &count), c.index);
        EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(model.FindItem(-1, nullptr, true, nullptr), -1);
}

TEST(BasicListModel, NearestSearchStopsTenGreaterItemsPastTheLastSmallerOne)
{
    // "b" jumps straight to "ba"; every item is greater with one matched unit, and the
    // better match lies beyond the budget.
    CKvBasicListDataModel model(10, 10);
    for (INT index = 0; index < 10; ++index)
        model.AddItem(u"bz", nullptr, -1);
    // The list is unsorted on purpose: sorting would put "bcd" before the "bz" items. Here ten
    // greater items use up the search, "bcd" at index 10 is not looked at, and the first "bz"
    // stays the best match.
    model.AddItem(u"bcd", nullptr, -1);
    EXPECT_EQ(model.FindItem(-1, u"bc", true, nullptr), 0);

    CKvBasicListDataModel within(10, 10);
    for (INT index = 0; index < 9; ++index)
        within.AddItem(u"bz", nullptr, -1);
    within.AddItem(u"bcd", nullptr, -1);
    // Nine greater items leave room for one more look, so "bcd", which shares two units with "bc"
    // instead of one, wins at index 9.
    EXPECT_EQ(within.FindItem(-1, u"bc", true, nullptr), 9);

    // A smaller item after greater ones gives the budget back.
    CKvBasicListDataModel refilled(10, 10);
    for (INT index = 0; index < 9; ++index)
        refilled.AddItem(u"bz", nullptr, -1);
    refilled.AddItem(u"ba", nullptr, -1);
    for (INT index = 0; index < 5; ++index)
        refilled.AddItem(u"bz", nullptr, -1);
    refilled.AddItem(u"bcd", nullptr, -1);
    // Fourteen "bz" items stand before "bcd", but only five of them follow the smaller "ba" at
    // index 9. The search therefore still reaches index 15.
    EXPECT_EQ(refilled.FindItem(-1, u"bc", true, nullptr), 15);
}

// The two ModelEmptying overloads differ only in the model type and share one counter, so a log
// should be attached to one model at a time. Node handles are kept as plain values and compared
// later; they must not be passed to the model once the node is gone.
class RemovalLog : public CKvListDataModelClient, public CKvTreeDataModelClient {
public:
    void ItemRemoving(CKvListDataModel*, INT index) override { items.push_back(index); }
    void ModelEmptying(CKvListDataModel*) override { ++emptied; }
    void NodeRemoving(CKvTreeDataModel*, KvTreeNode node) override { nodes.push_back(node); }
    void ModelEmptying(CKvTreeDataModel*) override { ++emptied; }
    std::vector<INT> items;
    std::vector<KvTreeNode> nodes;
    INT emptied = 0;
};

TEST(BasicListModel, ItemsTextsDataAndBadIndexes)
{
    CKvBasicListDataModel model(4, 4);
    RemovalLog log;
    model.AddClient(&log);
    model.AddItem(u"alpha", new CKvNumListDataItem(1), -1);
    // A null text is kept as null. Its length is 0, while a bad index gives -1, so the length
    // tells the two cases apart where GetItemText returns null for both.
    model.AddItem(nullptr, nullptr, -1);
    model.AddItem(u"gamma", nullptr, -1);

    WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
    // The length given to the list counts the terminator: 3 yields "al" and a zero. The returned
    // pointer still leads to the whole text.
    EXPECT_EQ(Wide(model.GetItemText(0, buffer, 3)), u"alpha");
    EXPECT_EQ(Wide(buffer), u"al");
    EXPECT_EQ(buffer[3], u'#');
    EXPECT_EQ(model.GetItemText(1, buffer, 4), nullptr);
    EXPECT_EQ(Wide(buffer), u"");
    EXPECT_EQ(model.GetItemTextLength(1), 0);
    EXPECT_EQ(model.GetItemFlag(1), 1);

    // With three items, 3 is the first index past the end. The setters and RemoveItem must ignore
    // such an index, which the unchanged count and the log further down confirm.
    for (const INT bad : {-1, 3, 99}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(model.GetItemText(bad, nullptr, 0), nullptr);
        EXPECT_EQ(model.GetItemTextLength(bad), -1);
        EXPECT_EQ(model.GetItemFlag(bad), 0);
        EXPECT_EQ(model.GetItemData(bad), nullptr);
        EXPECT_FALSE(model.SetItemText(bad, u"x"));
        model.SetItemFlag(bad, 0);
        model.SetItemData(bad, nullptr);
        model.RemoveItem(bad);
    }
    EXPECT_EQ(model.GetCount(), 3);
    // Setting null is refused even at a valid index, although AddItem accepts it.
    EXPECT_FALSE(model.SetItemText(0, nullptr));
    EXPECT_TRUE(model.SetItemText(1, u"beta"));
    EXPECT_EQ(Texts(model), (std::vector<std::u16string> {u"alpha", u"beta", u"gamma"}));

    model.RemoveItem(0);
    EXPECT_EQ(Texts(model), (std::vector<std::u16string> {u"beta", u"gamma"}));
    // A single entry also shows that the earlier removals at bad indexes told the client nothing.
    EXPECT_EQ(log.items, std::vector<INT> {0});
    model.RemoveAll();
    EXPECT_EQ(model.GetCount(), 0);
    EXPECT_EQ(log.emptied, 1);
    EXPECT_EQ(model.GetCapacity(), 4);
}

TEST(BasicListModel, PooledTextsLiveInThePool)
{
    CKvBasicListDataModel model(4, 4);
    model.SetPooledTexts(true);
    const char16_t text[] = u"pooled";
    model.AddItem(text, nullptr, -1);
    // The model holds a copy of its own, and a chunk capacity above 0 shows that the copy lies in
    // the pool. The reads of this pointer further down depend on that: replacing the text or
    // removing the item does not release pooled memory.
    const WCHAR* stored = model.GetItemText(0, nullptr, 0);
    EXPECT_NE(stored, text);
    EXPECT_GT(PoolChunkCapacityOf(stored), 0u);
    EXPECT_TRUE(model.SetItemText(0, u"again"));
    EXPECT_EQ(Wide(stored), u"pooled"); // the old text stays in the pool
    model.RemoveItem(0);
    EXPECT_EQ(Wide(stored), u"pooled");
}

TEST(BasicTreeModel, InsertAndRemoveSubtrees)
{
    CKvBasicTreeDataModel tree;
    RemovalLog log;
    tree.AddClient(&log);
    const KvTreeNode root = tree.GetRoot();
    // A null parent means the root and a null "after" means last, just as the two markers do in
    // the next call. "b" is then placed behind "a" and so ahead of the existing "c".
    const KvTreeNode a = tree.InsertItem(nullptr, nullptr, u"a", nullptr, 0);
    const KvTreeNode c = tree.InsertItem(kTreeNodeRoot, kTreeNodeLast, u"c", nullptr, 0);
    const KvTreeNode b = tree.InsertItem(root, a, u"b", nullptr, 0);
    const KvTreeNode first = tree.InsertItem(root, kTreeNodeFirst, u"first", nullptr, 0);
    tree.InsertItem(a, nullptr, u"a1", nullptr, 0);
    const KvTreeNode a2 = tree.InsertItem(a, nullptr, u"a2", nullptr, 0);
    const KvTreeNode a21 = tree.InsertItem(a2, nullptr, u"a21", nullptr, 0);
    // An "after" that is not a child of the parent puts the node last.
    const KvTreeNode stray = tree.InsertItem(a, c, u"stray", nullptr, 0);

    std::vector<std::u16string> order;
    for (KvTreeNode node = tree.GetFirstChild(kTreeNodeRoot); node;
         node = tree.GetNextSibling(node))
        order.push_back(Wide(tree.GetItemText(node, nullptr, -1)));
    EXPECT_EQ(order, (std::vector<std::u16string> {u"first", u"a", u"b", u"c"}));
    EXPECT_EQ(tree.GetLastChild(a), stray);
    EXPECT_EQ(tree.GetPrevSibling(b), a);
    EXPECT_EQ(tree.GetParent(a21), a2);

    struct Level {
        KvTreeNode node;
        INT level;
    };
    // The root is level 0 under its real handle and under its marker. a21 lies below a2 and a,
    // which makes 3, and null gives -1.
    for (const Level& l : {Level {root, 0}, Level {kTreeNodeRoot, 0}, Level {a, 1}, Level {a21, 3},
             Level {nullptr, -1}}) {
        SCOPED_TRACE(l.level);
        EXPECT_EQ(tree.GetLevel(l.node), l.level);
    }

    struct Removal {
        const char* what;
        KvTreeNode node;
        INT countAfter;
    };
    EXPECT_EQ(tree.GetCount(), 8);
    // The rows build on each other. The eight nodes do not include the root; removing "a" takes
    // a1, a2, a21 and stray with it, which leaves b and c. Removing the root marker empties the
    // tree but keeps the root node.
    const Removal removals[] = {
        {"leaf", first, 7},
        {"subtree of five", a, 2},
        {"null", nullptr, 2},
        {"placement marker", kTreeNodeLast, 2},
        {"root", kTreeNodeRoot, 0},
    };
    for (const Removal& r : removals) {
        SCOPED_TRACE(r.what);
        tree.RemoveItem(r.node);
        EXPECT_EQ(tree.GetCount(), r.countAfter);
    }
    // Only the top node of a removed subtree is announced, not the four below it. A client that
    // holds a deeper node has to look for the announced one among its parents. Emptying the tree
    // reports b and c through ModelEmptying alone.
    EXPECT_EQ(log.nodes, (std::vector<KvTreeNode> {first, a}));
    EXPECT_EQ(log.emptied, 1);
    EXPECT_EQ(tree.GetRoot(), root);
    EXPECT_EQ(tree.GetFirstChild(root), nullptr);
    EXPECT_TRUE(tree.IsExpanded(root));

    // The emptied root is still usable.
    const KvTreeNode again = tree.InsertItem(nullptr, nullptr, u"again", nullptr, 0);
    EXPECT_EQ(tree.GetParent(again), root);
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_TRUE(tree.RemoveAll());
    EXPECT_EQ(tree.GetCount(), 0);
}

TEST(BasicTreeModel, LeafModesTextsAndReservedHandles)
{
    CKvBasicTreeDataModel tree;
    struct Case {
        INT leafMode;
        bool withChild;
        bool leaf;
    };
    // The mode decides before the children do: a node that is always a leaf stays one even with a
    // child, and one that is never a leaf is none even when empty.
    const Case cases[] = {
        {CKvTreeDataModel::kLeafWhenChildless, false, true},
        {CKvTreeDataModel::kLeafWhenChildless, true, false},
        {CKvTreeDataModel::kNeverLeaf, false, false},
        {CKvTreeDataModel::kAlwaysLeaf, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leafMode << (c.withChild ? " with child" : ""));
        const KvTreeNode node = tree.InsertItem(nullptr, nullptr, u"n", nullptr, c.leafMode);
        if (c.withChild)
            tree.InsertItem(node, nullptr, u"child", nullptr, 0);
        EXPECT_EQ(tree.IsLeaf(node), c.leaf);
        EXPECT_EQ(tree.HasChildren(node), c.withChild);
    }
    // These handles name no node, so reads must return null or false and writes must do nothing.
    // The root marker is left out because it does stand for a node.
    for (const KvTreeNode marker : {kTreeNodeFirst, kTreeNodeLast, KvTreeNode {}}) {
        EXPECT_EQ(tree.GetFirstChild(marker), nullptr);
        EXPECT_EQ(tree.GetItemText(marker, nullptr, -1), nullptr);
        EXPECT_FALSE(tree.IsLeaf(marker));
        EXPECT_FALSE(tree.IsExpanded(marker));
        tree.SetExpanded(marker, true);
        tree.SetItemText(marker, u"x");
    }
    EXPECT_EQ(tree.GetFirstChild(kTreeNodeRoot), tree.GetFirstChild(tree.GetRoot()));

    const KvTreeNode named = tree.InsertItem(nullptr, nullptr, u"folder", nullptr, 0);
    WCHAR buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    // Unlike in the list, the length here leaves out the terminator: 3 copies "fol" and writes the
    // zero at index 3. A buffer of 8 units therefore allows a length of at most 7.
    EXPECT_EQ(Wide(tree.GetItemText(named, buffer, 3)), u"folder");
    EXPECT_EQ(Wide(buffer), u"fol");
    EXPECT_EQ(buffer[4], u'#');
    EXPECT_EQ(Wide(tree.GetDisplayText(named, buffer, 7)), u"folder");
    EXPECT_EQ(Wide(buffer), u"folder");
    tree.SetItemText(named, nullptr);
    EXPECT_EQ(tree.GetItemTextLength(named), 0);
    EXPECT_EQ(Wide(tree.GetDisplayText(named, buffer, 7)), u"(null)");
    EXPECT_EQ(Wide(buffer), u"");

    auto* data = new CKvTreeDataItem;
    const KvTreeNode withData = tree.InsertItem(named, nullptr, u"x", data, 0);
    EXPECT_EQ(tree.GetItemObject(withData), data);
    EXPECT_EQ(tree.GetItemData(withData), data);
}

TEST(ModelFactory, NamesBuiltInAndRegistered)
{
    const KvDataModel tree = CreateDataModel(u"BasicTreeDataModel", u"ignored");
    EXPECT_NE(tree.tree, nullptr);
    EXPECT_EQ(tree.list, nullptr);
    delete tree.tree;

    // The XML name is still unregistered at this point and must fail like an unknown one. The
    // lower-case spelling shows that names are matched by case.
    for (const char16_t* name :
        {u"XMLTreeDataModel", u"SimpleDictListDataModel", u"basiclistdatamodel", u"Unknown", u""}) {
        SCOPED_TRACE(Trace(name));
        EXPECT_FALSE(CreateDataModel(name, u"1,1"));
    }
    EXPECT_FALSE(CreateDataModel(nullptr, u"1,1"));

    // Static, so that the lambda below can write to it without capturing anything.
    static std::u16string seenParameter;
    DataModelRegistry().Register(u"XMLTreeDataModel", [](const WCHAR*, const WCHAR* parameter) {
        seenParameter = Wide(parameter);
        return KvDataModel {nullptr, new CKvBasicTreeDataModel()};
    });
    const KvDataModel made = CreateDataModel(u"XMLTreeDataModel", u"p");
    EXPECT_NE(made.tree, nullptr);
    EXPECT_EQ(seenParameter, u"p");
    delete made.tree;
    // Registering null takes the name out again. Without this the registration would outlast the
    // test, as the registry is shared by its callers.
    DataModelRegistry().Register(u"XMLTreeDataModel", nullptr);
    EXPECT_FALSE(CreateDataModel(u"XMLTreeDataModel", u"p"));
}

} // namespace
