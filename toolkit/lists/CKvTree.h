#pragma once
// The skin's tree: a scroll panel whose view paints the rows of a tree model through a cell
// renderer. Items, expansion and selection are its CKvTreeItems share; this adds the window:
// rows and scrolling (rows are found through an index, never by walking from the top), keys,
// clicks and in-place editing, whose text goes to the node the editing began on.

#include "toolkit/cells/CKvCellEditorListener.h"
#include "toolkit/controls/CKvScrollListener.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/lists/CKvTreeItems.h"

class CKvTreeCellEditor;
class CKvTreeCellRenderer;
class CKvTreeView;

class CKvTree : public CKvScrollPanel,
                public CKvScrollListener,
                public CKvCellEditorListener,
                public CKvTreeItems {
public:
    // The "which" of the scroll panel's operations.
    static constexpr INT kVerticalBar = 1;
    static constexpr INT kHorizontalBar = 0;

    CKvTree(INT id, INT verticalPolicy, INT horizontalPolicy);
    ~CKvTree() override;

    // The component's tree of windows and the tree's items share some names.
    using CKvContainer::GetFirstChild;
    using CKvContainer::GetLastChild;
    using CKvContainer::GetNextSibling;
    using CKvContainer::GetPrevSibling;
    using CKvContainer::Repaint;
    using CKvTreeItems::GetFirstChild;
    using CKvTreeItems::GetLastChild;
    using CKvTreeItems::GetNextSibling;
    using CKvTreeItems::GetPrevSibling;

    // The tree window ("KvTree") and its view; the renderer, unless one is set, is the UI
    // defaults' "tree.cellRenderer.default".
    BOOL Create(const RECT& rect, CWnd* parent);
    CKvTreeView* GetTreeView() const { return m_view; }
    void SetRenderer(CKvTreeCellRenderer* renderer, bool owns);
    CKvTreeCellRenderer* GetRenderer() const { return m_renderer; }
    void SetEditor(CKvTreeCellEditor* editor, bool owns);
    CKvTreeCellEditor* GetEditor() const { return m_editor; }
    // The font of look state 0 of the tree and the view, whatever the state.
    void SetFont(CKvFont* font, bool repaint, INT state) override;
    void InvalidateWindow(bool erase) override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    void SetHelpId(const WCHAR* helpId) override;
    void SetDoubleBuffered(bool on) override;
    void EnableToolTip(bool on) override;
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;

    // ---- Rows and scrolling ----
    // Item rectangles are in content coordinates: row 0 is the top item, not the first shown.
    void UpdateScrollRange();
    bool GetItemRect(KvTreeNode item, RECT* rect, bool withTextLeft);
    void GetRowRect(INT rowIndex, RECT* rect);
    KvTreeNode GetItemAtPoint(INT y, INT* rowIndex);
    INT GetVisibleRowCount() const;
    KvTreeNode GetLastVisibleItem();
    // Does nothing for an item under a collapsed ancestor.
    void EnsureVisible(KvTreeNode item) override;
    void Scrolled(UINT message, INT code, INT position) override;
    // The wheel moved the bar: the rows follow the thumb.
    void ScrolledTo(UINT message, INT oldValue, INT newValue) override;
    void SetScrollPosition(INT x, INT y, bool repaint) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    // A click of the view; point in the tree's client coordinates.
    void OnItemClick(KvTreeNode item, POINT point, INT rowIndex, bool isDouble);
    // The view's widest painted row.
    void SetPaintedRowWidth(INT width);

    // ---- In-place editing ----
    void StartEditing();
    // Writes to the node the editing began on.
    void EditingCommitted(const WCHAR* text) override;
    INT SetItemText(KvTreeNode item, const WCHAR* text);

protected:
    CKvTree* AsTree() override { return this; }
    bool ScrollsVertically() const override;
    void RecomputeScrollRanges() override;
    void KeepHorizontalPosition() override;
    void Repaint() override;
    void InvalidateAll() override;
    void CancelEditing() override;
    void ItemsRemoving(KvTreeNode subtreeRoot) override;

private:
    void HandleKey(UINT virtualKey);
    void UpdateRowHeight();
    void SetRowHeight(INT height);
    INT GetViewHeight() const;
    INT FirstVisibleRow();

    CKvTreeView* m_view = nullptr; // a child window: the window owns it
    CKvTreeCellRenderer* m_renderer = nullptr;
    bool m_ownsRenderer = false;
    CKvTreeCellEditor* m_editor = nullptr;
    bool m_ownsEditor = false;
};
