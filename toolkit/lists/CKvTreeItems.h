#pragma once
// A tree's items, expansion and selection over its model, apart from the window: the tree
// component is one, and so can be a test. It keeps only handles the model gave out (the current
// item, the previous one, the first shown row, the selection list, the node being edited) and,
// as a client of its model, drops every one of them that lies in a subtree before the subtree
// goes, whoever removes it. Events fire on the component given to the constructor; the window's
// share (scrolling, painting, editing) comes through the virtual hooks.

#include "platform/base/WinTypes.h"
#include "toolkit/lists/CKvTreeItemIds.h"
#include "toolkit/lists/CKvTreeRowIndex.h"
#include "toolkit/models/CKvTreeDataModelClient.h"
#include "toolkit/models/KvTreeNode.h"

#include <vector>

class CKvActionClutch;
class CKvTree;
class CKvTreeDataItem;
class CKvTreeDataModel;
class CKvTreeListener;

class CKvTreeItems : public CKvTreeDataModelClient {
public:
    // Relation codes of GetNextItem.
    enum Relation : INT {
        kTopItem = 0,
        kNextSibling = 1,
        kPrevSibling = 2,
        kParent = 3,
        kFirstChild = 4,
        kCachedFirstVisible = 5,
        kNextVisible = 6,
        kPrevVisible = 7,
        kOther = 8,
        kCurrent = 9,
    };
    static constexpr INT kExpandOnSingleClick = 0;
    static constexpr INT kExpandOnDoubleClick = 1;
    static constexpr INT kSelectByMouse = 0;
    static constexpr INT kSelectByCheckBox = 1;
    // The separator of "strItemPath": the one the file chooser joins its paths with.
    static constexpr const WCHAR* kPathSeparator = u"\\";

    explicit CKvTreeItems(CKvActionClutch& events);
    ~CKvTreeItems() override;
    CKvTreeItems(const CKvTreeItems&) = delete;
    CKvTreeItems& operator=(const CKvTreeItems&) = delete;

    // ---- Item access ----
    KvTreeNode GetRootItem(bool toTopLevel);
    KvTreeNode GetTopItem();
    KvTreeNode GetFirstVisibleItem();
    KvTreeNode GetPrevSibling(KvTreeNode item);
    KvTreeNode GetNextSibling(KvTreeNode item);
    KvTreeNode GetParentItem(KvTreeNode item);
    KvTreeNode GetFirstChild(KvTreeNode item);
    KvTreeNode GetLastChild(KvTreeNode item);
    bool IsLeaf(KvTreeNode item);
    bool IsExpanded(KvTreeNode item);
    // Copies the text into buffer (length + 1 units); the empty text without a model.
    const WCHAR* GetItemText(KvTreeNode item, WCHAR* buffer, INT length);
    INT GetItemTextLength(KvTreeNode item);
    INT GetItemPathLength(KvTreeNode item);
    CKvTreeDataItem* GetItemData(KvTreeNode item);
    // The item keeps no data object, so removing it deletes none.
    void DetachItemData(KvTreeNode item);
    // Makes a basic model first when there is none.
    CKvTreeDataModel* GetModel();
    // Takes the model; a previous one is deleted.
    void SetModel(CKvTreeDataModel* model);
    // Top-level items answer 0; -1 without a model.
    INT GetItemLevel(KvTreeNode item);
    KvTreeNode InsertItem(KvTreeNode parent, KvTreeNode after, const WCHAR* text,
        CKvTreeDataItem* data, INT leafMode);
    KvTreeNode GetNextItem(KvTreeNode item, KvTreeNode other, INT relation);

    // ---- Orders ----
    // The pre-order walks, and every walk built on them or reaching below the shown rows
    // (search, counting, leaf walks, recursive collapse), treat a node whose children the model
    // has not loaded as childless: they never make a lazy model read what nobody opened. The
    // display-order walks follow expanded nodes, which are loaded.
    KvTreeNode GetNextItemInOrder(KvTreeNode item);
    KvTreeNode GetPrevItemInOrder(KvTreeNode item);
    KvTreeNode GetNextVisibleItem(KvTreeNode item);
    KvTreeNode GetPrevVisibleItem(KvTreeNode item);

    // ---- Expansion ----
    void ExpandItem(KvTreeNode item);
    void CollapseItem(KvTreeNode item, bool recursive);
    void CollapseNode(KvTreeNode item);
    void ExpandParents(KvTreeNode item);
    bool IsExpandable(KvTreeNode item, bool checkGrandchildren);

    // ---- Selection ----
    bool SelectItem(KvTreeNode item, bool extend);
    void SelectTopItem(bool keep);
    void SelectNextItem(bool onlyLeaves);
    void SelectPrevItem(bool onlyLeaves);
    KvTreeNode SelectFirstLeaf(KvTreeNode item);
    bool IsItemSelected(KvTreeNode item) const;
    void ToggleItemSelection(KvTreeNode item);
    bool AddSelectedItem(KvTreeNode item, bool makeCurrent);
    bool RemoveSelectedItem(KvTreeNode item, bool makeCurrent);
    void ClearSelection();
    KvTreeNode GetNextSelectedLeaf(KvTreeNode item);
    const std::vector<KvTreeNode>& GetSelection() const { return m_selection; }
    KvTreeNode GetCurrentItem() const { return m_currentItem; }
    KvTreeNode GetPreviousItem() const { return m_previousItem; }
    // The node an in-place edit was started on; nullptr when none is under way.
    KvTreeNode GetEditingItem() const { return m_editingItem; }

    // ---- Removal ----
    bool RemoveItem(KvTreeNode item, bool repaint);
    bool RemoveAllItems(bool repaint);

    // ---- Text and search ----
    INT CountChildren(KvTreeNode item, bool recursive, bool onlyLeaves);
    KvTreeNode FindItemByText(const WCHAR* text, KvTreeNode start);
    // Returns the unmatched rest of path (a pointer into it).
    const WCHAR* SelectPathPrefix(const WCHAR* path, const WCHAR* delimiter);
    INT CountVisibleRows(KvTreeNode item);

    // ---- Script numbers of items ----
    // The number a script sees for an item; 0 for none.
    UINT IdOfItem(KvTreeNode item) { return m_ids.IdOf(item); }
    // nullptr for an unknown or stale number: no script number is ever dereferenced.
    KvTreeNode ItemFromId(UINT id) const { return m_ids.ItemFromId(id); }

    // ---- Listeners and options ----
    void AddTreeListener(CKvTreeListener* listener);
    void RemoveTreeListener(CKvTreeListener* listener);
    void SetMultiExpansion(bool on) { m_multiExpansion = on; }
    bool IsMultiExpansion() const { return m_multiExpansion; }
    void SetMultiSelection(bool on) { m_multiSelection = on; }
    bool IsMultiSelection() const { return m_multiSelection; }
    void SetCurrentMarked(bool on) { m_currentMarked = on; }
    bool IsCurrentMarked() const { return m_currentMarked; }
    void SetExpansionMode(INT mode) { m_expansionMode = mode; }
    INT GetExpansionMode() const { return m_expansionMode; }
    void SetSelectionMode(INT mode) { m_selectionMode = mode; }
    INT GetSelectionMode() const { return m_selectionMode; }
    // Negative indents are ignored.
    void SetIndent(INT indent);
    INT GetIndent() const { return m_indent; }
    INT GetRowHeight() const { return m_rowHeight; }
    INT GetMaxRowWidth() const { return m_maxRowWidth; }
    void SetShowLeaves(bool on) { m_showLeaves = on; }
    bool IsShowLeaves() const { return m_showLeaves; }
    // Kept for the skin; nothing reads it.
    void SetOption(bool on) { m_option = on; }
    bool GetOption() const { return m_option; }

    // ---- Model notices ----
    void NodeRemoving(CKvTreeDataModel* model, KvTreeNode node) override;
    void ModelEmptying(CKvTreeDataModel* model) override;

protected:
    // ---- What the window adds ----
    // The component the listeners are told of; nullptr without one.
    virtual CKvTree* AsTree();
    // False when the vertical scroll policy is "never".
    virtual bool ScrollsVertically() const;
    virtual void EnsureVisible(KvTreeNode item);
    virtual void RecomputeScrollRanges();
    // After siblings collapsed: the horizontal position back within the new range.
    virtual void KeepHorizontalPosition();
    virtual void Repaint();
    virtual void InvalidateAll();
    virtual void CancelEditing();
    // The nodes under subtreeRoot (all for nullptr) are about to go; the renderer forgets them.
    virtual void ItemsRemoving(KvTreeNode subtreeRoot);

    // The shown rows may have changed; the index is rebuilt on next use.
    void RowsChanged();
    const CKvTreeRowIndex& RowIndex();
    void SetRowHeightValue(INT height) { m_rowHeight = height; }
    void ResetMaxRowWidth() { m_maxRowWidth = 0; }
    void SetMaxRowWidth(INT width) { m_maxRowWidth = width; }
    void SetEditingItem(KvTreeNode item) { m_editingItem = item; }
    void SetFirstVisibleItem(KvTreeNode item) { m_firstVisibleItem = item; }
    KvTreeNode GetCachedFirstVisibleItem() const { return m_firstVisibleItem; }
    std::vector<KvTreeNode>& Selection() { return m_selection; }
    const std::vector<CKvTreeListener*>& Listeners() const { return m_listeners; }
    // "bIsLeaf", "strItemText" and "strItemPath" of item, set on the component, and freed again.
    void SetItemVariables(KvTreeNode item);
    void FreeItemVariables();
    void Fire(const WCHAR* event);
    CKvActionClutch& Events() { return m_events; }

private:
    // The model's first and last child of item, or nullptr while its children are not loaded.
    KvTreeNode LoadedFirstChild(KvTreeNode item);
    KvTreeNode LoadedLastChild(KvTreeNode item);
    void FireSelectionChanged(KvTreeNode item, bool wasSelected);
    bool IsInSubtree(KvTreeNode node, KvTreeNode subtreeRoot);
    void ForgetSubtree(KvTreeNode subtreeRoot);
    void DropReferencesInto(KvTreeNode subtreeRoot);
    KvTreeNode NearestShownItemBefore(KvTreeNode subtreeRoot);
    INT CountSubtreeRows(KvTreeNode item);

    CKvActionClutch& m_events;
    std::vector<CKvTreeListener*> m_listeners;
    CKvTreeDataModel* m_model = nullptr; // owned
    bool m_multiExpansion = false;
    bool m_multiSelection = false;
    bool m_currentMarked = false;
    INT m_expansionMode = kExpandOnDoubleClick;
    INT m_selectionMode = kSelectByMouse;
    KvTreeNode m_firstVisibleItem = nullptr;
    KvTreeNode m_currentItem = nullptr;
    KvTreeNode m_previousItem = nullptr;
    KvTreeNode m_editingItem = nullptr;
    std::vector<KvTreeNode> m_selection;
    INT m_indent = 15;
    INT m_rowHeight = 20;
    INT m_maxRowWidth = 0;
    bool m_showLeaves = true;
    bool m_option = true;
    CKvTreeRowIndex m_rowIndex;
    CKvTreeItemIds m_ids;
};
