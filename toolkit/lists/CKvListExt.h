#pragma once
// The scrolling list: a scroll panel showing the items of a list model one row each, painted by
// a cell renderer in the row area (CKvListExtView), with single or multiple selection, key and
// mouse selection, an in-place editor, and listeners and named events ("itemChange",
// "itemSelected", "itemClick", "itemDblClick", "itemSetText", "keyTyped") for every change.
//
// Painting is virtual: one paint asks the model for the visible rows and one more, whatever its
// size. The list is a client of its model: an editing in progress is cancelled when the edited
// item, or one above it, goes away.

#include "framework/system/CKvListFillI.h"
#include "toolkit/cells/CKvCellEditorListener.h"
#include "toolkit/controls/CKvScrollListener.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/core/CKvFocusListener.h"
#include "toolkit/models/CKvListDataModelClient.h"
#include "toolkit/models/CKvSingleSelectionModel.h"

#include <vector>

class CKvListCellEditor;
class CKvListCellRenderer;
class CKvListDataItem;
class CKvListDataModel;
class CKvListExtView;
class CKvListListener;

class CKvListExt : public CKvScrollPanel,
                   public CKvScrollListener,
                   public CKvSingleSelectionModel,
                   public CKvFocusListener,
                   public CKvCellEditorListener,
                   public CKvListDataModelClient,
                   public CKvListFillI {
public:
    static constexpr const WCHAR* kTypeName = u"KvListExt";
    // Texts are painted and measured from at most this many characters.
    static constexpr INT kMaxPaintedLength = 255;
    static constexpr INT kDefaultExtraLineSpace = 8;

    CKvListExt(INT id, INT verticalPolicy, INT horizontalPolicy);
    ~CKvListExt() override;

    // Style 0: WS_CHILD | WS_VISIBLE. Makes the row area, the scroll links and the renderer.
    virtual BOOL Create(const RECT& rect, CWnd* parent, DWORD style);
    BOOL Create(CWnd* parent) override;
    void InvalidateWindow(bool erase) override;

    // ---- Items ----
    // Made on first use: a basic model for 100 items, growing by 50.
    CKvListDataModel* GetModel();
    // Replaces (and deletes) the model; cancels an editing in progress.
    void SetModel(CKvListDataModel* model);
    // Appends; with measure, measures the item and updates the scroll range. -1 before Create.
    INT AddItem(const WCHAR* text, CKvListDataItem* data, bool measure);
    // The framework's filling: measured appends.
    INT AddItem(const WCHAR* text, void* data) override;
    INT InsertItem(const WCHAR* text, CKvListDataItem* data, INT index);
    void RemoveItem(INT index);
    void RemoveAllItems();
    // The text's length, copied into buffer of size units; -1 without a model.
    INT GetItemText(INT index, WCHAR* buffer, INT size);
    bool SetItemText(INT index, const WCHAR* text);
    INT SelectNext(bool random);
    INT SelectString(INT startIndex, const WCHAR* text, bool centre);
    INT FindItemByData(const WCHAR* key);
    void SetTopIndex(INT index);
    INT GetTopIndex() const { return m_topIndex; }
    void UpdateScrollRanges();
    void UpdateRowHeight();
    INT ComputeMaxItemWidth();
    INT ComputeMaxItemHeight();
    void StartEditing(INT index);
    // The item's row in the list window's client coordinates; -1 before Create.
    INT GetItemRect(INT index, RECT* rect);
    // The item whose row holds y of the row area; -1 for none.
    INT IndexAtY(INT y);
    INT GetVisibleRows() const;

    // ---- Look and parts ----
    void SetRenderer(CKvListCellRenderer* renderer, bool owns);
    CKvListCellRenderer* GetRenderer() const { return m_renderer; }
    void SetEditor(CKvListCellEditor* editor, bool owns);
    CKvListCellEditor* GetEditor() const { return m_editor; }
    void AddListListener(CKvListListener* listener);
    void RemoveListListener(CKvListListener* listener);
    void SetMultiSelection(bool on) { m_multiSelection = on; }
    bool IsMultiSelection() const { return m_multiSelection; }
    void SetExtraLineSpace(INT pixels) { m_extraLineSpace = pixels; }
    INT GetRowHeight() const { return m_rowHeight; }
    void SetRowHeight(INT pixels) { m_rowHeight = pixels; }
    INT GetWidestItem() const { return m_widestItem; }
    INT GetTallestItem() const { return m_tallestItem; }
    CKvListExtView* GetRowArea() const { return m_view; }
    // The index being edited in place, -1 when none.
    INT GetEditingIndex() const { return m_editingIndex; }

    // ---- Selection ----
    virtual void OnSelectionChanged(INT oldIndex, INT newIndex);
    virtual void OnItemClicked(INT oldIndex, bool doubleClick);
    virtual bool IsSelected(INT index) const;
    INT GetSelectedIndex() override { return m_selectedIndex; }
    void SetSelectedIndex(INT index, bool notify) override;
    void SetSelectedIndex(INT index) { SetSelectedIndex(index, true); }
    void ClearSelection() override;
    bool HasSelection() override { return m_selectedIndex != -1; }

    // ---- Component ----
    void SetDoubleBuffered(bool on) override;
    void EnableToolTip(bool on) override;
    void SetMouseListener(CKvMouseListener* listener) override;
    void SetFont(CKvFont* font, bool repaint, INT state) override;
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    bool HasFocus() const override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    void OnDestroy() override;
    void OnFocusLost(CWnd* gaining) override;
    void OnFocusGained(CWnd* losing) override;
    CKvSingleSelectionModel* AsSingleSelectionModel() override { return this; }

    // ---- Row area input, handed over by the view ----
    void ViewLButtonDown(UINT flags, POINT point);
    void ViewLButtonDblClk(UINT flags, POINT point);
    void PaintRows(CDC* dc);
    void EraseBelowRows(CDC* dc);
    // A list its skin gave no background colour paints the system's window colours, its
    // selected row the highlight's, rather than leaving what its area held.
    void GiveFallbackColours();
    // The shared tooltip over the row under the pointer, with the row's whole text (its data's
    // text when it has one); hidden with show false.
    void ShowRowToolTip(bool show);

    // ---- Listener faces ----
    void KeyTyped(INT id, UINT key, UINT repeat, UINT flags) override;
    void KeyPressed(INT id, UINT key, UINT repeat, UINT flags) override;
    void KeyReleased(INT id, UINT key, UINT repeat, UINT flags) override;
    void Scrolled(UINT message, INT code, INT position) override;
    void ScrolledTo(UINT message, INT oldPosition, INT newPosition) override;
    void FocusLost(CWnd* from, CWnd* to) override;
    void EditingCommitted(const WCHAR* text) override;
    void ItemRemoving(CKvListDataModel* model, INT index) override;
    void ModelEmptying(CKvListDataModel* model) override;

private:
    bool IsEnabledItem(INT index);
    INT PreviousEnabled(INT index);
    INT NextEnabled(INT index);
    void KeyUp();
    void KeyDown();
    void KeyPageUp();
    void KeyPageDown();
    void SelectIfOther(INT index);
    void Measure(const WCHAR* text, CKvListDataItem* data, INT index);
    // The widest and tallest of every item's text, measured as items or as plain texts.
    void MeasureEveryItem(SIZE* largest, bool asItems);
    void SetVerticalRange(INT count, INT page, INT lineStep);
    void SetBarPosition(INT position);
    CKvFont* FirstFont() const;
    void CancelEditing();
    void FireIndexEvent(const WCHAR* event, INT index, const WCHAR* second, INT secondValue);
    std::vector<CKvListListener*> Listeners() const { return m_listeners; }

    CKvListExtView* m_view = nullptr;
    CKvListDataModel* m_model = nullptr;
    CKvListCellRenderer* m_renderer = nullptr;
    bool m_ownsRenderer = false;
    std::vector<CKvListListener*> m_listeners;
    bool m_multiSelection = false;
    INT m_topIndex = 0;
    INT m_selectedIndex = -1;
    std::vector<INT> m_selectionSet;
    INT m_rowHeight;
    INT m_extraLineSpace = kDefaultExtraLineSpace;
    INT m_widestItem = 0;
    INT m_tallestItem = 0;
    CKvListCellEditor* m_editor = nullptr;
    bool m_ownsEditor = false;
    INT m_editingIndex = -1;
};
