/*
 * Lets scripts read and change a tree control. Each action pulls its parameters by name, finds the
 * tree through TreeParam and returns a newly made value, or nullptr when it has nothing to hand
 * back. Items travel as script numbers that ItemOf turns back into nodes, while several actions
 * work on the tree's current item instead. Actions that insert, remove or hide rows finish with
 * Refresh. A table ties the script names to the functions, and the registration at the end hands
 * it to the script.
 */
#include "skin/actions/KvTreeActions.h"

#include "framework/base/PathText.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/lists/CKvTree.h"

#include <vector>

namespace {

using namespace kvactions;

CKvTree* TreeParam(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvTree>(params, u"tree", context, action);
}

// The item a script number names; nullptr for 0, an unknown or a stale number.
KvTreeNode ItemOf(CKvTree& tree, INT number)
{
    return number == 0 ? nullptr : tree.ItemFromId(UINT(number));
}

// The buffer is one unit longer than the length given to GetItemText and starts zeroed, so the
// text ends in a null even when the full length is written. A zero or negative length gives an
// empty string.
std::u16string ItemText(CKvTree& tree, KvTreeNode item)
{
    const INT length = tree.GetItemTextLength(item);
    if (length <= 0)
        return std::u16string();
    std::vector<WCHAR> buffer(std::size_t(length) + 1, 0);
    tree.GetItemText(item, buffer.data(), length);
    return std::u16string(buffer.data());
}

// Needed after a change in the set of rows: it brings the scroll range in line and then asks for a
// repaint.
void Refresh(CKvTree& tree)
{
    tree.UpdateScrollRange();
    tree.InvalidateWindow(false);
}

WCHAR* TreeSelectString(Params* params, void* context)
{
    // Reads what a search would take; selecting by text over a tree is not offered.
    CKvTree* tree = TreeParam(params, context, u"TreeSelectString");
    const std::u16string text = Text(params, u"text", context);
    Int(-1, params, u"startAfter", context);
    Bool(false, params, u"center", context);
    Bool(false, params, u"top", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    if (tree)
        QuietScope silence(tree, quiet);
    return nullptr;
}

// A non-zero hItem is selected first, and an unknown number ends the action before any step is
// taken. After that next wins over prev, and both win over row.
WCHAR* TreeSelectItem(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeSelectItem");
    const INT number = Int(0, params, u"hItem", context);
    const INT row = Int(-1, params, u"row", context);
    const bool next = Bool(false, params, u"next", context);
    const bool prev = Bool(false, params, u"prev", context);
    const bool onlyLeaves = Bool(false, params, u"onlyLeaves", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    const bool expand = Bool(false, params, u"expand", context);
    if (!tree)
        return nullptr;
    // Lives until the function returns, so the selection by number and the step after it both fall
    // under quiet.
    QuietScope silence(tree, quiet);
    if (number != 0) {
        KvTreeNode item = ItemOf(*tree, number);
        if (!item)
            return nullptr;
        tree->SelectItem(item, false);
    }
    if (next) {
        tree->SelectNextItem(onlyLeaves);
    } else if (prev) {
        tree->SelectPrevItem(onlyLeaves);
    } else if (row != -1) {
        // Only whether row differs from 0 is passed on: row=0 passes false, row=3 passes true. The
        // default of -1 means no row was asked for and never gets here.
        tree->SelectTopItem(row != 0);
        // Expanding belongs to row 0 alone; together with next or prev the expand parameter has no
        // effect.
        if (expand && row == 0) {
            if (const KvTreeNode top = tree->GetTopItem())
                tree->ExpandItem(top);
        }
    }
    return nullptr;
}

WCHAR* TreeSelectFirstLeaf(Params* params, void* context)
{
    if (CKvTree* tree = TreeParam(params, context, u"TreeSelectFirstLeaf"))
        tree->SelectFirstLeaf(kTreeNodeRoot);
    return nullptr;
}

// Scrolls the tree until the wanted item's row is the vertical position. A non-zero hItem takes
// precedence; without it only row 0 names an item, and other rows do nothing.
WCHAR* TreeSetTopItem(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeSetTopItem");
    const INT number = Int(0, params, u"hItem", context);
    const INT row = Int(-1, params, u"row", context);
    if (!tree)
        return nullptr;
    KvTreeNode item = nullptr;
    if (number != 0)
        item = ItemOf(*tree, number);
    else if (row == 0)
        item = tree->GetTopItem();
    if (!item)
        return nullptr;
    // The item's row among the shown rows; an item under a collapsed parent has none.
    INT itemRow = 0;
    // Counts steps from the top item: for the third visible row the walk moves twice and itemRow
    // ends at 2. If the item is never met, walk runs out and becomes null.
    KvTreeNode walk = tree->GetTopItem();
    while (walk && walk != item) {
        walk = tree->GetNextVisibleItem(walk);
        ++itemRow;
    }
    // A null walk means the item has no visible row, so the position stays. The horizontal
    // position is read back and passed on unchanged, so only the vertical one moves.
    if (walk)
        tree->SetScrollPosition(tree->GetScrollPosition(CKvTree::kHorizontalBar), itemRow, true);
    return nullptr;
}

// The number returned can be passed back as hItem. Without a tree it is 0, which ItemOf takes as
// no item.
WCHAR* TreeGetSelectedItem(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeGetSelectedItem");
    if (!tree)
        return NewNumber(0);
    return NewNumber(tree->IdOfItem(tree->GetCurrentItem()));
}

// The item comes from a non-zero hItem, else from the current item when row is left at -1, else
// from the top item for row 0. The parent parameter counts only in the current-item case.
WCHAR* TreeGetText(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeGetText");
    const INT number = Int(0, params, u"hItem", context);
    const INT row = Int(-1, params, u"row", context);
    const bool path = Bool(false, params, u"path", context);
    const bool parent = Bool(false, params, u"parent", context);
    const std::u16string delimiter = Text(params, u"delim", context);
    if (!tree)
        return nullptr;
    KvTreeNode item = nullptr;
    if (number != 0) {
        item = ItemOf(*tree, number);
    } else if (row == -1) {
        item = tree->GetCurrentItem();
        // The parent is asked for only above level 0, so a top-level current item yields no text
        // here.
        if (item && parent)
            item = tree->GetItemLevel(item) > 0 ? tree->GetParentItem(item) : nullptr;
    } else if (row == 0) {
        item = tree->GetTopItem();
    }
    if (!item)
        return nullptr;
    if (!path)
        return NewText(ItemText(*tree, item));
    // The item and its ancestors up to the top level, joined from the top.
    std::vector<KvTreeNode> chain;
    // Collects from the item upwards and stops after the level 0 node, so that nothing above the
    // top level gets into the path.
    for (KvTreeNode walk = item; walk; walk = tree->GetParentItem(walk)) {
        chain.push_back(walk);
        if (tree->GetItemLevel(walk) <= 0)
            break;
    }
    std::u16string joined;
    // Reads the chain backwards: an item c under b under a was collected as c, b, a and comes out
    // as a/b/c when the delimiter is a slash.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (at != chain.rbegin())
            joined += delimiter;
        joined += ItemText(*tree, *at);
    }
    return NewText(joined);
}

WCHAR* TreeGetCount(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeGetCount");
    const bool onlyActive = Bool(false, params, u"onlyActive", context);
    const bool onlyVisible = Bool(false, params, u"onlyVisible", context);
    if (!tree || !onlyActive || onlyVisible)
        return NewNumber(0);
    return NewNumber(tree->CountVisibleRows(nullptr));
}

// Counts below the current item, and answers 0 when there is no tree or no current item.
WCHAR* TreeGetChildrenCount(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeGetChildrenCount");
    const KvTreeNode current = tree ? tree->GetCurrentItem() : nullptr;
    return NewNumber(current ? tree->CountChildren(current, false, false) : 0);
}

WCHAR* TreeIsLeaf(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeIsLeaf");
    const KvTreeNode current = tree ? tree->GetCurrentItem() : nullptr;
    return NewBool(current && tree->IsLeaf(current));
}

// Whether the current item is the first (or last) among its siblings, or with global no leaf
// comes before (or after) it in pre-order.
WCHAR* IsEndChild(Params* params, void* context, std::u16string_view action, bool first)
{
    CKvTree* tree = TreeParam(params, context, action);
    const bool global = Bool(false, params, u"global", context);
    const KvTreeNode current = tree ? tree->GetCurrentItem() : nullptr;
    // Both questions answer false without a current item, so false alone does not prove that a
    // sibling exists.
    if (!current)
        return NewBool(false);
    if (!global)
        return NewBool(!(first ? tree->GetPrevSibling(current) : tree->GetNextSibling(current)));
    // Starts at the neighbour, not at the current item itself. Nodes that are not leaves are
    // passed over, so a folder standing before the first leaf does not change the answer.
    for (KvTreeNode walk
         = first ? tree->GetPrevItemInOrder(current) : tree->GetNextItemInOrder(current);
         walk; walk = first ? tree->GetPrevItemInOrder(walk) : tree->GetNextItemInOrder(walk)) {
        if (tree->IsLeaf(walk))
            return NewBool(false);
    }
    return NewBool(true);
}

WCHAR* TreeIsFirstChild(Params* params, void* context)
{
    return IsEndChild(params, context, u"TreeIsFirstChild", true);
}

WCHAR* TreeIsLastChild(Params* params, void* context)
{
    return IsEndChild(params, context, u"TreeIsLastChild", false);
}

WCHAR* TreeStartEditing(Params* params, void* context)
{
    if (CKvTree* tree = TreeParam(params, context, u"TreeStartEditing"))
        tree->StartEditing();
    return nullptr;
}

WCHAR* TreeSelectPathPrefix(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeSelectPathPrefix");
    std::u16string path = Text(params, u"path", context);
    const std::u16string delimiter = Text(params, u"delimiter", context);
    if (!tree || path.empty())
        return nullptr;
    // The text is edited in place through the raw pointer, which cannot change the string's own
    // length. Cutting at the first null afterwards brings the two together again.
    UndoubleBackslashes(path.data());
    path.resize(std::char_traits<char16_t>::length(path.c_str()));
    tree->SelectPathPrefix(path.c_str(), delimiter.c_str());
    // The path up to the delimiter behind its first part, the delimiters before it kept.
    if (delimiter.empty())
        return NewText(path);
    // An empty delimiter has to be gone by now, as it would match forever without advancing. With
    // a slash, //a/b moves start to 2, finds the next slash at 3 and returns //a. If no further
    // delimiter follows, find gives npos and the whole path is returned.
    std::size_t start = 0;
    while (path.compare(start, delimiter.size(), delimiter) == 0)
        start += delimiter.size();
    const std::size_t end = path.find(delimiter, start);
    return NewText(path.substr(0, end));
}

WCHAR* TreeShowLeaves(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeShowLeaves");
    const bool show = Bool(false, params, u"show", context);
    const bool collapseRoots = Bool(false, params, u"collapseRoots", context);
    Bool(false, params, u"collapseLeaves", context);
    if (!tree)
        return nullptr;
    if (collapseRoots) {
        // Only the siblings of the top item are visited, so the nodes below them are not walked
        // here.
        for (KvTreeNode item = tree->GetTopItem(); item; item = tree->GetNextSibling(item))
            tree->CollapseItem(item, true);
    }
    tree->SetShowLeaves(show);
    Refresh(*tree);
    return nullptr;
}

WCHAR* TreeAddItem(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeAddItem");
    const std::u16string value = Text(params, u"value", context);
    const bool underCurrent = Bool(false, params, u"parent", context);
    Bool(false, params, u"select", context);
    Bool(false, params, u"node", context);
    if (!tree)
        return nullptr;
    // Stays null when the parent parameter is false or there is no current item, and InsertItem
    // then gets no parent.
    KvTreeNode parent = nullptr;
    if (underCurrent) {
        parent = tree->GetCurrentItem();
        // A leaf does not take children here, so the new item goes beside it: with leaf x under
        // docs current, it lands under docs. For a leaf at level 0 the parent becomes null.
        if (parent && tree->IsLeaf(parent))
            parent = tree->GetItemLevel(parent) > 0 ? tree->GetParentItem(parent) : nullptr;
    }
    tree->InsertItem(parent, nullptr, value.c_str(), nullptr, 0);
    if (parent)
        tree->ExpandItem(parent);
    Refresh(*tree);
    return nullptr;
}

WCHAR* TreeDeleteItem(Params* params, void* context)
{
    CKvTree* tree = TreeParam(params, context, u"TreeDeleteItem");
    const KvTreeNode current = tree ? tree->GetCurrentItem() : nullptr;
    if (!current)
        return nullptr;
    tree->RemoveItem(current, true);
    Refresh(*tree);
    return nullptr;
}

// Each row joins a script name, its function and the space-separated parameter names. The
// functions ask for parameters by the same strings, so a renamed parameter has to change in both
// places.
constexpr ActionRow kTreeRows[] = {
    {u"TreeSelectString", TreeSelectString, u"tree text startAfter center top quiet"},
    {u"TreeSelectItem", TreeSelectItem,
        u"tree hItem row next prev onlyLeaves quiet expand index startAfter center"},
    {u"TreeSelectFirstLeaf", TreeSelectFirstLeaf, u"tree"},
    {u"TreeSetTopItem", TreeSetTopItem, u"tree hItem row"},
    {u"TreeGetSelectedItem", TreeGetSelectedItem, u"tree"},
    {u"TreeGetText", TreeGetText, u"tree hItem row path parent delim"},
    {u"TreeGetCount", TreeGetCount, u"tree onlyActive onlyVisible"},
    {u"TreeGetChildrenCount", TreeGetChildrenCount, u"tree"},
    {u"TreeIsLeaf", TreeIsLeaf, u"tree"},
    {u"TreeIsFirstChild", TreeIsFirstChild, u"tree global"},
    {u"TreeIsLastChild", TreeIsLastChild, u"tree global"},
    {u"TreeStartEditing", TreeStartEditing, u"tree"},
    {u"TreeSelectPathPrefix", TreeSelectPathPrefix, u"tree path delimiter"},
    {u"TreeShowLeaves", TreeShowLeaves, u"tree show collapseRoots collapseLeaves"},
    {u"TreeAddItem", TreeAddItem, u"tree value parent select node"},
    {u"TreeDeleteItem", TreeDeleteItem, u"tree"},
};

} // namespace

// The table has static storage, so its rows stay valid for as long as the program runs.
void RegisterTreeActions(CKvAppSI& script)
{
    RegisterRows(script, kTreeRows);
}
