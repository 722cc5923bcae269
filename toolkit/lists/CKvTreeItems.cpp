/*
 * Holds the part of a tree that needs no window: the owned model, the current and previous item,
 * the selection, the first shown item and the item numbers. Questions about items go to the model,
 * which GetModel creates if there is none. Changes of expansion or content drop the row index, and
 * RowIndex rebuilds it when it is next needed. Virtual hooks, mostly empty here, let the derived
 * tree scroll, repaint and end editing. Node handles are kept in several places, so removals go
 * through DropReferencesInto or ModelEmptying, which clear them.
 */
#include "toolkit/lists/CKvTreeItems.h"

#include "framework/base/CKvActionClutch.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/ScreenResolution.h"
#include "toolkit/lists/CKvTreeListener.h"
#include "toolkit/models/CKvBasicTreeDataModel.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <algorithm>

namespace {

constexpr INT kBaseRowHeight = 20;
constexpr INT kBaseDpi = 96;

} // namespace

// The division is in whole numbers, so the height grows in steps: 96 and 144 dots per inch both
// give 20 pixels, 192 gives 40.
CKvTreeItems::CKvTreeItems(CKvActionClutch& events)
    : m_events(events)
{
    // The screen's dots per inch are never below 96, so a row is never 0 pixels high.
    m_rowHeight = kBaseRowHeight * (GetScreenLogPixelsY() / kBaseDpi);
}

CKvTreeItems::~CKvTreeItems()
{
    // The tree unregisters before the delete, so the dying model has no client here to call back.
    // ModelEmptying is not used: the derived tree is already destroyed, and its overrides can no
    // longer run.
    if (m_model) {
        m_model->RemoveClient(this);
        delete m_model;
    }
}

// ---- Item access ----

CKvTreeDataModel* CKvTreeItems::GetModel()
{
    // Creating the model on demand means callers need no null check. Methods that test m_model
    // directly instead answer for an empty tree without creating one.
    if (!m_model)
        SetModel(new CKvBasicTreeDataModel());
    return m_model;
}

// Takes ownership of the model. Passing nullptr leaves the tree without one until GetModel makes a
// basic model.
void CKvTreeItems::SetModel(CKvTreeDataModel* model)
{
    if (model == m_model)
        return;
    if (m_model) {
        // Must run while m_model still names the old model, since ModelEmptying ignores any other,
        // and before the delete, while the handles being dropped still name live nodes.
        ModelEmptying(m_model);
        m_model->RemoveClient(this);
        delete m_model;
    }
    m_model = model;
    if (m_model)
        m_model->AddClient(this);
    RowsChanged();
}

KvTreeNode CKvTreeItems::GetRootItem(bool toTopLevel)
{
    CKvTreeDataModel* model = GetModel();
    const KvTreeNode root = model->GetRoot();
    if (toTopLevel && root)
        return model->GetFirstChild(root);
    return root;
}

KvTreeNode CKvTreeItems::GetTopItem()
{
    return GetModel()->GetFirstChild(kTreeNodeRoot);
}

KvTreeNode CKvTreeItems::GetFirstVisibleItem()
{
    // The choice is kept until a removal clears it, so later calls do not go back to the top item.
    if (!m_firstVisibleItem)
        m_firstVisibleItem = GetTopItem();
    return m_firstVisibleItem;
}

KvTreeNode CKvTreeItems::GetPrevSibling(KvTreeNode item)
{
    return GetModel()->GetPrevSibling(item);
}

KvTreeNode CKvTreeItems::GetNextSibling(KvTreeNode item)
{
    return GetModel()->GetNextSibling(item);
}

KvTreeNode CKvTreeItems::GetParentItem(KvTreeNode item)
{
    return GetModel()->GetParent(item);
}

KvTreeNode CKvTreeItems::GetFirstChild(KvTreeNode item)
{
    return GetModel()->GetFirstChild(item);
}

KvTreeNode CKvTreeItems::GetLastChild(KvTreeNode item)
{
    return GetModel()->GetLastChild(item);
}

bool CKvTreeItems::IsLeaf(KvTreeNode item)
{
    return GetModel()->IsLeaf(item);
}

bool CKvTreeItems::IsExpanded(KvTreeNode item)
{
    return GetModel()->IsExpanded(item);
}

const WCHAR* CKvTreeItems::GetItemText(KvTreeNode item, WCHAR* buffer, INT length)
{
    // Without a model the text is empty, and a caller that passed no buffer gets nullptr back.
    if (!m_model) {
        if (buffer)
            buffer[0] = 0;
        return buffer;
    }
    return m_model->GetItemText(item, buffer, length);
}

INT CKvTreeItems::GetItemTextLength(KvTreeNode item)
{
    return GetModel()->GetItemTextLength(item);
}

INT CKvTreeItems::GetItemPathLength(KvTreeNode item)
{
    return GetModel()->GetItemPathLength(item, kPathSeparator);
}

CKvTreeDataItem* CKvTreeItems::GetItemData(KvTreeNode item)
{
    return GetModel()->GetItemData(item);
}

void CKvTreeItems::DetachItemData(KvTreeNode item)
{
    GetModel()->SetItemData(item, nullptr);
}

INT CKvTreeItems::GetItemLevel(KvTreeNode item)
{
    if (!m_model)
        return -1;
    const INT level = m_model->GetLevel(item);
    // Positive model levels are shifted down by one: level 1 becomes 0 and level 3 becomes 2,
    // while 0 and negative values pass unchanged.
    return level > 0 ? level - 1 : level;
}

KvTreeNode CKvTreeItems::InsertItem(
    KvTreeNode parent, KvTreeNode after, const WCHAR* text, CKvTreeDataItem* data, INT leafMode)
{
    const KvTreeNode item = GetModel()->InsertItem(parent, after, text, data, leafMode);
    // The new row may be wider than those measured so far, so the kept width starts again from 0.
    m_maxRowWidth = 0;
    RowsChanged();
    return item;
}

KvTreeNode CKvTreeItems::GetNextItem(KvTreeNode item, KvTreeNode other, INT relation)
{
    switch (relation) {
    case kTopItem:
        return GetTopItem();
    case kNextSibling:
        return GetNextSibling(item);
    case kPrevSibling:
        return GetPrevSibling(item);
    case kParent:
        return GetParentItem(item);
    case kFirstChild:
        return GetFirstChild(item);
    // Returns the kept item as it is, which may be nullptr. GetFirstVisibleItem would fill it in
    // with the top item.
    case kCachedFirstVisible:
        return m_firstVisibleItem;
    case kNextVisible:
        return GetNextVisibleItem(item);
    case kPrevVisible:
        return GetPrevVisibleItem(item);
    case kOther:
        return other;
    case kCurrent:
        return m_currentItem;
    default:
        return nullptr;
    }
}

// ---- Orders ----

KvTreeNode CKvTreeItems::LoadedFirstChild(KvTreeNode item)
{
    // A node whose children are not loaded yet is reported as childless. Walks built on this
    // therefore never make a lazy model load nodes, and they treat such a node as a leaf.
    CKvTreeDataModel* model = GetModel();
    return model->AreChildrenLoaded(item) ? model->GetFirstChild(item) : nullptr;
}

KvTreeNode CKvTreeItems::LoadedLastChild(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    return model->AreChildrenLoaded(item) ? model->GetLastChild(item) : nullptr;
}

// Steps through the loaded nodes in depth-first order, whether or not they are expanded: first
// child, else next sibling, else the next sibling of the closest ancestor that has one.
KvTreeNode CKvTreeItems::GetNextItemInOrder(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    if (const KvTreeNode child = LoadedFirstChild(item))
        return child;
    for (KvTreeNode node = item; node; node = model->GetParent(node)) {
        if (const KvTreeNode next = model->GetNextSibling(node))
            return next;
    }
    return nullptr;
}

KvTreeNode CKvTreeItems::GetPrevItemInOrder(KvTreeNode item)
{
    // The reverse step goes to the deepest last loaded descendant of the previous sibling, or to
    // the parent if there is no such sibling. From the first top item this reaches the root, which
    // callers must be ready for.
    CKvTreeDataModel* model = GetModel();
    KvTreeNode previous = model->GetPrevSibling(item);
    if (!previous)
        return model->GetParent(item);
    while (const KvTreeNode last = LoadedLastChild(previous))
        previous = last;
    return previous;
}

KvTreeNode CKvTreeItems::GetNextVisibleItem(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    if (!item)
        return nullptr;
    // Unlike GetNextItemInOrder, this enters only expanded nodes. An expanded node without
    // children falls through to the sibling search below.
    if (model->IsExpanded(item))
        if (const KvTreeNode child = model->GetFirstChild(item))
            return child;
    for (KvTreeNode node = item; node; node = model->GetParent(node)) {
        if (const KvTreeNode next = model->GetNextSibling(node))
            return next;
    }
    return nullptr;
}

KvTreeNode CKvTreeItems::GetPrevVisibleItem(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    if (!item)
        return nullptr;
    KvTreeNode previous = model->GetPrevSibling(item);
    if (!previous) {
        const KvTreeNode parent = model->GetParent(item);
        // The root is not a row, so the first top item has nothing before it.
        return parent == model->GetRoot() ? nullptr : parent;
    }
    // Descends through expanded last children to the row directly above item. If the previous
    // sibling is collapsed, it is that row itself.
    while (model->IsExpanded(previous)) {
        const KvTreeNode last = model->GetLastChild(previous);
        if (!last)
            break;
        previous = last;
    }
    return previous;
}

// ---- Expansion ----

bool CKvTreeItems::IsExpandable(KvTreeNode item, bool checkGrandchildren)
{
    if (!m_model || !m_model->HasChildren(item))
        return false;
    // When leaves are not shown, opening an item reveals something only if one of its children has
    // children itself. The loop below looks for such a child.
    if (!checkGrandchildren || m_showLeaves)
        return true;
    for (KvTreeNode child = m_model->GetFirstChild(item); child;
         child = m_model->GetNextSibling(child)) {
        if (m_model->HasChildren(child))
            return true;
    }
    return false;
}

// Fires itemExpanded even if the item was expanded already. With m_multiExpansion off, at most one
// item among its siblings stays open, and itemCollapsed is fired for each sibling closed here
// before itemExpanded is.
void CKvTreeItems::ExpandItem(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    m_maxRowWidth = 0;
    model->SetExpanded(item, true);
    RowsChanged();
    if (!m_multiExpansion) {
        const auto collapse = [&](KvTreeNode sibling) {
            // CollapseNode is used because CollapseItem would clear the current item.
            // SelectNextItem selects first and expands the parents afterwards, so its new
            // selection would be lost.
            if (model->IsExpanded(sibling))
                CollapseNode(sibling);
        };
        for (KvTreeNode sibling = model->GetPrevSibling(item); sibling;
             sibling = model->GetPrevSibling(sibling))
            collapse(sibling);
        for (KvTreeNode sibling = model->GetNextSibling(item); sibling;
             sibling = model->GetNextSibling(sibling))
            collapse(sibling);
        KeepHorizontalPosition();
    }
    RecomputeScrollRanges();
    Fire(u"itemExpanded");
}

void CKvTreeItems::CollapseItem(KvTreeNode item, bool recursive)
{
    // The current item is cleared whether or not it lies below the collapsed item, and listeners
    // hear of it before any row is hidden.
    SelectItem(nullptr, false);
    CKvTreeDataModel* model = GetModel();
    if (!item) {
        // No item means the whole tree: each top item is collapsed in turn, and fires its own
        // event.
        for (KvTreeNode top = GetTopItem(); top; top = model->GetNextSibling(top))
            CollapseItem(top, recursive);
        RecomputeScrollRanges();
        return;
    }
    // Children are closed before their parent, so the itemCollapsed events arrive from the bottom
    // up.
    if (recursive) {
        // Nothing below a node that was never loaded can be expanded.
        for (KvTreeNode child = LoadedFirstChild(item); child; child = model->GetNextSibling(child))
            CollapseItem(child, true);
    }
    m_maxRowWidth = 0;
    // Marking a collapsed node collapsed changes nothing, but a lazy model would load it.
    if (model->IsExpanded(item))
        model->SetExpanded(item, false);
    RowsChanged();
    RecomputeScrollRanges();
    Fire(u"itemCollapsed");
    RecomputeScrollRanges();
}

// Closes one node and leaves the current item, the selection and the nodes below it alone.
void CKvTreeItems::CollapseNode(KvTreeNode item)
{
    m_maxRowWidth = 0;
    GetModel()->SetExpanded(item, false);
    RowsChanged();
    RecomputeScrollRanges();
    Fire(u"itemCollapsed");
}

void CKvTreeItems::ExpandParents(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    std::vector<KvTreeNode> ancestors;
    // The list runs from the nearest ancestor outwards and is then walked backwards, so outer
    // nodes open first. With a parent chain C, B, A, the calls are ExpandItem(A), ExpandItem(B),
    // ExpandItem(C).
    for (KvTreeNode parent = model->GetParent(item); parent; parent = model->GetParent(parent))
        ancestors.push_back(parent);
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor)
        ExpandItem(*ancestor);
}

// ---- Selection ----

bool CKvTreeItems::SelectItem(KvTreeNode item, bool extend)
{
    // Read before the selection changes below, because the event reports the state from before
    // this call.
    const bool wasSelected = item && IsItemSelected(item);
    const KvTreeNode previous = m_currentItem;
    m_previousItem = m_currentItem;
    m_currentItem = item;
    if (previous != item)
        CancelEditing();
    const bool extending = extend && m_multiSelection;
    if (m_selectionMode == kSelectByMouse) {
        // In single selection the previous item always leaves the selection. In multiple selection
        // without extend it leaves only if it was not selected before it became current. Example:
        // A is selected and B is current but unmarked; moving to A drops B and marks A, so moving
        // on to C keeps A.
        if ((!m_multiSelection || (!extending && !m_currentMarked)) && previous)
            std::erase(m_selection, previous);
        // Must come before the push below, which would make every new item look as if it had been
        // selected already. Choosing the same item again keeps the earlier mark.
        if (previous != item)
            m_currentMarked = item && IsItemSelected(item);
        if (item && !IsItemSelected(item))
            m_selection.push_back(item);
    }
    // The derived tree ignores an item under a collapsed ancestor, so callers selecting a hidden
    // item call EnsureVisible again after ExpandParents.
    if (item && ScrollsVertically())
        EnsureVisible(item);
    if (!m_events.IsQuiet()) {
        // A listener may add or remove listeners: walk a copy.
        const std::vector<CKvTreeListener*> listeners = m_listeners;
        for (CKvTreeListener* listener : listeners)
            listener->TreeSelectionChanged(AsTree(), m_previousItem, item);
    }
    // A listener may have removed the item (its tree refilled): nothing more is told of it.
    if (item && m_currentItem != item)
        return true;
    FireSelectionChanged(item, wasSelected);
    return true;
}

// The variables exist only while the event is being fired: they are set first and freed right
// after, so a handler has to read them during the event.
void CKvTreeItems::FireSelectionChanged(KvTreeNode item, bool wasSelected)
{
    m_events.SetVariableInt(u"bNoSelection", item ? 0 : 1);
    m_events.SetVariableInt(u"bWasSelected", wasSelected ? 1 : 0);
    SetItemVariables(item);
    Fire(u"itemSelChanged");
    m_events.FreeVariable(u"bNoSelection");
    m_events.FreeVariable(u"bWasSelected");
    FreeItemVariables();
}

void CKvTreeItems::SetItemVariables(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    m_events.SetVariableInt(u"bIsLeaf", item && model->IsLeaf(item) ? 1 : 0);
    // Without an item, or where the model returns no text, the variables are set to an empty
    // string rather than a null pointer.
    const WCHAR* text = item ? model->GetItemText(item, nullptr, -1) : nullptr;
    m_events.SetVariable(u"strItemText", text ? text : u"");
    const KvWideText path(item ? model->GetItemPath(item, nullptr, 0, kPathSeparator) : nullptr);
    m_events.SetVariable(u"strItemPath", path ? path.get() : u"");
}

void CKvTreeItems::FreeItemVariables()
{
    m_events.FreeVariable(u"bIsLeaf");
    m_events.FreeVariable(u"strItemText");
    m_events.FreeVariable(u"strItemPath");
}

void CKvTreeItems::SelectTopItem(bool keep)
{
    // With keep set, the call leaves the current item as it is.
    if (keep)
        return;
    if (const KvTreeNode top = GetTopItem())
        SelectItem(top, false);
}

void CKvTreeItems::SelectNextItem(bool onlyLeaves)
{
    if (!m_currentItem)
        return;
    KvTreeNode next = GetNextItemInOrder(m_currentItem);
    // With onlyLeaves, nodes with loaded children are passed over. If none is left, the current
    // item stays.
    while (next && onlyLeaves && LoadedFirstChild(next))
        next = GetNextItemInOrder(next);
    if (!next)
        return;
    SelectItem(next, false);
    ExpandParents(next);
    // Only now is the item shown, so only now can it be scrolled to.
    EnsureVisible(next);
    Repaint();
}

void CKvTreeItems::SelectPrevItem(bool onlyLeaves)
{
    if (!m_currentItem)
        return;
    KvTreeNode previous = GetPrevItemInOrder(m_currentItem);
    const KvTreeNode root = GetModel()->GetRoot();
    // The root ends the walk, since GetPrevItemInOrder arrives there from the first top item and
    // the root must not become current.
    while (previous && previous != root && onlyLeaves && LoadedFirstChild(previous))
        previous = GetPrevItemInOrder(previous);
    if (!previous || previous == root)
        return;
    SelectItem(previous, false);
    ExpandParents(previous);
    EnsureVisible(previous);
    Repaint();
}

KvTreeNode CKvTreeItems::SelectFirstLeaf(KvTreeNode item)
{
    if (!m_model)
        return nullptr;
    // Follows first children down to a node without loaded children. If item has none itself,
    // nothing is selected and nullptr is returned. Ancestors are not expanded, so the chosen leaf
    // may still be hidden.
    KvTreeNode child = LoadedFirstChild(item);
    if (!child)
        return nullptr;
    while (const KvTreeNode grandchild = LoadedFirstChild(child))
        child = grandchild;
    SelectItem(child, false);
    return child;
}

bool CKvTreeItems::IsItemSelected(KvTreeNode item) const
{
    return std::find(m_selection.begin(), m_selection.end(), item) != m_selection.end();
}

// Changes the selection alone: the current item stays, no event is fired and nothing is repainted.
void CKvTreeItems::ToggleItemSelection(KvTreeNode item)
{
    if (!item)
        return;
    if (IsItemSelected(item))
        std::erase(m_selection, item);
    else
        m_selection.push_back(item);
}

bool CKvTreeItems::AddSelectedItem(KvTreeNode item, bool makeCurrent)
{
    if (!item)
        return false;
    // The check keeps each item in the list once, so the result is true only for a newly added
    // item. No selection event is sent.
    const bool added = !IsItemSelected(item);
    if (added)
        m_selection.push_back(item);
    if (makeCurrent) {
        m_previousItem = m_currentItem;
        m_currentItem = item;
    }
    Repaint();
    return added;
}

bool CKvTreeItems::RemoveSelectedItem(KvTreeNode item, bool makeCurrent)
{
    std::erase(m_selection, item);
    if (makeCurrent) {
        m_previousItem = m_currentItem;
        m_currentItem = item;
    }
    Repaint();
    return false;
}

// The current and previous items stay as they are.
void CKvTreeItems::ClearSelection()
{
    m_selection.clear();
}

KvTreeNode CKvTreeItems::GetNextSelectedLeaf(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    const KvTreeNode root = model->GetRoot();
    // Starting with nullptr and passing each result back in visits the selected leaves in tree
    // order. The root itself is considered only on that first call.
    if (!item) {
        if (root && IsItemSelected(root) && !IsExpandable(root, false))
            return root;
        item = root;
    }
    for (KvTreeNode next = GetNextItemInOrder(item); next; next = GetNextItemInOrder(next)) {
        if (IsItemSelected(next) && !LoadedFirstChild(next))
            return next;
    }
    return nullptr;
}

// ---- Removal ----

bool CKvTreeItems::RemoveItem(KvTreeNode item, bool repaint)
{
    if (!item)
        return true;
    // The model tells its clients too, but a model of the application's may not: every
    // reference into the subtree goes first, the current item with its event.
    CKvTreeDataModel* model = GetModel();
    if (item == kTreeNodeRoot || item == model->GetRoot())
        ModelEmptying(model);
    else
        DropReferencesInto(item);
    // A model that notifies its clients calls NodeRemoving from here. That repeats the cleanup
    // harmlessly, because the references into the subtree are already gone.
    model->RemoveItem(item);
    if (repaint)
        InvalidateAll();
    m_maxRowWidth = 0;
    return true;
}

bool CKvTreeItems::RemoveAllItems(bool repaint)
{
    const bool removed = GetModel()->RemoveAll();
    // A model without a remove-all sends no notice: drop the references here too.
    ModelEmptying(m_model);
    if (repaint)
        InvalidateAll();
    m_maxRowWidth = 0;
    return removed;
}

bool CKvTreeItems::IsInSubtree(KvTreeNode node, KvTreeNode subtreeRoot)
{
    // Climbs through the parents, and a node counts as part of its own subtree. The nodes must
    // still be linked in the model, so this has to be asked before a removal.
    for (KvTreeNode walk = node; walk; walk = m_model->GetParent(walk)) {
        if (walk == subtreeRoot)
            return true;
    }
    return false;
}

KvTreeNode CKvTreeItems::NearestShownItemBefore(KvTreeNode subtreeRoot)
{
    // Climb to the shown ancestor (the subtree's root may lie under a collapsed one), then step
    // back one row.
    KvTreeNode shown = subtreeRoot;
    // The loop goes on to the top instead of stopping at the first collapsed ancestor, so the
    // outermost one wins. Inner ones are hidden themselves.
    for (KvTreeNode parent = m_model->GetParent(subtreeRoot);
         parent && parent != m_model->GetRoot(); parent = m_model->GetParent(parent)) {
        if (!m_model->IsExpanded(parent))
            shown = parent;
    }
    if (shown != subtreeRoot)
        return shown; // the removed rows were never shown: the first row stays where it was
    const KvTreeNode previous = GetPrevVisibleItem(subtreeRoot);
    if (previous)
        return previous;
    // Nothing is shown before the subtree. If the first top item A is being removed and B follows
    // it, the answer is B; if A stands alone, it is nullptr.
    const KvTreeNode top = GetTopItem();
    return top == subtreeRoot ? m_model->GetNextSibling(subtreeRoot) : top;
}

void CKvTreeItems::NodeRemoving(CKvTreeDataModel* model, KvTreeNode node)
{
    // A notice from a model other than the tree's own is ignored, as its nodes are not the ones
    // referred to here.
    if (model != m_model || !node)
        return;
    if (node == kTreeNodeRoot || node == model->GetRoot()) {
        ModelEmptying(model);
        return;
    }
    DropReferencesInto(node);
}

// Must run while the subtree is still in the model, because the tests climb parent links and the
// numbers are dropped by walking the children.
void CKvTreeItems::DropReferencesInto(KvTreeNode subtreeRoot)
{
    if (m_editingItem && IsInSubtree(m_editingItem, subtreeRoot))
        CancelEditing();
    if (m_currentItem && IsInSubtree(m_currentItem, subtreeRoot))
        SelectItem(nullptr, false);
    // Comes after the current item is cleared, since SelectItem has just moved that item into
    // m_previousItem.
    if (m_previousItem && IsInSubtree(m_previousItem, subtreeRoot))
        m_previousItem = nullptr;
    if (m_firstVisibleItem && IsInSubtree(m_firstVisibleItem, subtreeRoot)) {
        const KvTreeNode replacement = NearestShownItemBefore(subtreeRoot);
        // A null first item is allowed: GetFirstVisibleItem then starts again from the top item.
        m_firstVisibleItem
            = replacement && !IsInSubtree(replacement, subtreeRoot) ? replacement : nullptr;
    }
    std::erase_if(
        m_selection, [&](KvTreeNode selected) { return IsInSubtree(selected, subtreeRoot); });
    ForgetSubtree(subtreeRoot);
    ItemsRemoving(subtreeRoot);
    m_maxRowWidth = 0;
    RowsChanged();
}

void CKvTreeItems::ForgetSubtree(KvTreeNode subtreeRoot)
{
    // Only loaded nodes can have numbers; loading others here would list, during the removal,
    // children that go with it.
    m_ids.Forget(subtreeRoot);
    for (KvTreeNode child = LoadedFirstChild(subtreeRoot); child;
         child = m_model->GetNextSibling(child))
        ForgetSubtree(child);
}

// Resets the fields without looking at any node, since RemoveAllItems calls this when the nodes
// are already gone. Unlike DropReferencesInto, it clears the current item without a selection
// event.
void CKvTreeItems::ModelEmptying(CKvTreeDataModel* model)
{
    if (model != m_model || !model)
        return;
    CancelEditing();
    m_currentItem = nullptr;
    m_previousItem = nullptr;
    m_firstVisibleItem = nullptr;
    m_selection.clear();
    m_ids.Clear();
    // A null root tells the hook that every node of the tree goes.
    ItemsRemoving(nullptr);
    m_maxRowWidth = 0;
    RowsChanged();
}

// ---- Text and search ----

INT CKvTreeItems::CountChildren(KvTreeNode item, bool recursive, bool onlyLeaves)
{
    // The item itself is not counted. With a leaf A and a node B holding C and D, a recursive
    // count gives 4, or 3 with onlyLeaves; without recursion the results are 2 and 1.
    CKvTreeDataModel* model = GetModel();
    INT count = 0;
    for (KvTreeNode child = LoadedFirstChild(item); child; child = model->GetNextSibling(child)) {
        if (!onlyLeaves || !LoadedFirstChild(child))
            ++count;
        if (recursive)
            count += CountChildren(child, true, onlyLeaves);
    }
    return count;
}

KvTreeNode CKvTreeItems::FindItemByText(const WCHAR* text, KvTreeNode start)
{
    if (!text || !m_model)
        return nullptr;
    const std::u16string_view wanted(text);
    const KvTreeNode from = start ? start : m_model->GetRoot();
    // The walk ends where it leaves the subtree of start.
    for (KvTreeNode item = GetNextItemInOrder(from); item && (!start || IsInSubtree(item, start));
         item = GetNextItemInOrder(item)) {
        const WCHAR* itemText = m_model->GetItemText(item, nullptr, -1);
        if (itemText && wanted == itemText)
            return item;
    }
    return nullptr;
}

// Follows the path from the top items as far as its segments match display texts, selects the last
// match and returns the unmatched rest, a pointer into path. With delimiter "/", "A//B/X" and no X
// under B, B is selected and "X" is returned. A full match returns the closing zero; no match
// clears the current item and returns the whole path.
const WCHAR* CKvTreeItems::SelectPathPrefix(const WCHAR* path, const WCHAR* delimiter)
{
    CKvTreeDataModel* model = GetModel();
    if (!path)
        path = u"";
    const std::u16string_view separator = delimiter ? delimiter : u"";
    const WCHAR* segmentStart = path;
    const auto segmentEnd = [&](const WCHAR* from) {
        const std::u16string_view rest(from);
        // Without a delimiter the whole rest of the path is one segment.
        const std::size_t at = separator.empty() ? rest.npos : rest.find(separator);
        return from + (at == rest.npos ? rest.size() : at);
    };
    KvTreeNode match = nullptr;
    KvTreeNode candidate = GetTopItem();
    KvTreeNode lastTried = nullptr;
    while (candidate && *segmentStart && candidate != lastTried) {
        // Remembering the last node tried ends the loop should the model return the same node as
        // its own next sibling.
        lastTried = candidate;
        const WCHAR* end = segmentEnd(segmentStart);
        const std::u16string_view segment(
            segmentStart, static_cast<std::size_t>(end - segmentStart));
        const WCHAR* text = model->GetDisplayText(candidate, nullptr, -1);
        if (segment == std::u16string_view(text ? text : u"")) {
            match = candidate;
            candidate = model->GetFirstChild(candidate);
            // The search moves down a level, so the guard starts afresh for the children.
            lastTried = nullptr;
            segmentStart = end;
            // Skips the delimiter and every empty segment after it.
            while (!separator.empty() && std::u16string_view(segmentStart).starts_with(separator))
                segmentStart += separator.size();
        } else {
            candidate = model->GetNextSibling(candidate);
        }
    }
    // Parents are opened before the selection, so the match is already a row when SelectItem
    // scrolls to it.
    if (match)
        ExpandParents(match);
    SelectItem(match, false);
    if (match)
        EnsureVisible(match);
    return segmentStart;
}

INT CKvTreeItems::CountVisibleRows(KvTreeNode item)
{
    if (!item)
        return RowIndex().RowCount();
    return CountSubtreeRows(item);
}

INT CKvTreeItems::CountSubtreeRows(KvTreeNode item)
{
    CKvTreeDataModel* model = GetModel();
    // The item counts as a row itself, so an expanded item with three collapsed children gives 4.
    // Whether its own ancestors are expanded is not looked at.
    INT rows = 1;
    if (model->IsExpanded(item)) {
        for (KvTreeNode child = model->GetFirstChild(item); child;
             child = model->GetNextSibling(child))
            rows += CountSubtreeRows(child);
    }
    return rows;
}

// ---- Row index ----

void CKvTreeItems::RowsChanged()
{
    // Only marks the index as outdated, so a series of changes costs one rebuild, at the next
    // RowIndex call.
    m_rowIndex.Invalidate();
}

const CKvTreeRowIndex& CKvTreeItems::RowIndex()
{
    CKvTreeDataModel* model = GetModel();
    // Nodes inserted through the model directly change its count behind the tree's back.
    if (m_rowIndex.IsBuilt() && m_rowIndex.BuiltForCount() == model->GetCount())
        return m_rowIndex;
    m_rowIndex.BeginBuild();
    for (KvTreeNode item = GetTopItem(); item; item = GetNextVisibleItem(item))
        m_rowIndex.Append(item);
    // The count is read after the walk, because a lazy model may load nodes during it. A count
    // taken earlier would no longer match, and the next call would rebuild for nothing.
    m_rowIndex.EndBuild(model->GetCount());
    return m_rowIndex;
}

// ---- Listeners ----

void CKvTreeItems::AddTreeListener(CKvTreeListener* listener)
{
    // Listeners are not owned. One added twice is called twice, and a single RemoveTreeListener
    // takes out both entries.
    if (listener)
        m_listeners.push_back(listener);
}

void CKvTreeItems::RemoveTreeListener(CKvTreeListener* listener)
{
    std::erase(m_listeners, listener);
}

void CKvTreeItems::SetIndent(INT indent)
{
    // A negative indent is ignored and the old one stays; 0 is accepted.
    if (indent >= 0)
        m_indent = indent;
}

void CKvTreeItems::Fire(const WCHAR* event)
{
    m_events.FireEvent(event, &m_events, false);
}

CKvTree* CKvTreeItems::AsTree()
{
    // The derived tree returns itself here, and that is the pointer listeners receive.
    return nullptr;
}

bool CKvTreeItems::ScrollsVertically() const
{
    return true;
}

// From here on come the defaults for a tree without a window. The item code calls them without
// checks, and the derived tree replaces them with real scrolling and painting.
void CKvTreeItems::EnsureVisible(KvTreeNode)
{
}

void CKvTreeItems::RecomputeScrollRanges()
{
}

void CKvTreeItems::KeepHorizontalPosition()
{
}

void CKvTreeItems::Repaint()
{
}

void CKvTreeItems::InvalidateAll()
{
}

void CKvTreeItems::CancelEditing()
{
    // Once this is cleared, DropReferencesInto has no editing to end for later removals.
    m_editingItem = nullptr;
}

void CKvTreeItems::ItemsRemoving(KvTreeNode)
{
}
