#pragma once
// The drop-down list window of the combo box: a popup holding one list in a border layout. It
// sizes itself for a number of rows, selects the enabled row under the mouse while the mouse
// moves over it, hides itself when a mouse button is released over the list, and tells its one
// listener (its owner) what happens. It never takes the activation: a click on it leaves the
// focus where it was, and the application losing the activation counts as its deactivation.

#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/lists/CKvListListener.h"
#include "toolkit/models/CKvSingleSelectionModel.h"
#include "toolkit/windows/CKvWndPopup.h"

class CKvListCellRenderer;
class CKvListExt;
class CKvListWndListener;

class CKvListWnd : public CKvWndPopup,
                   public CKvMouseListener,
                   public CKvListListener,
                   public CKvSingleSelectionModel {
public:
    static constexpr INT kComponentId = 3003;
    static constexpr const WCHAR* kComponentName = u"ListWnd";
    // Close codes beside the popup's own (2: closed without a choice).
    static constexpr INT kClosedOnItem = 1;

    // The list is made at once with the vertical scroll policy given; its window comes with
    // Create.
    explicit CKvListWnd(INT verticalPolicy);
    // Tells the listener first, unless the window's destruction told it already.
    ~CKvListWnd() override;

    CKvListExt* GetList() const { return m_list; }
    virtual void SetListener(CKvListWndListener* listener) { m_listener = listener; }
    // Clears the listener whatever the argument.
    virtual void RemoveListener(CKvListWndListener* listener);
    // A popup over the rectangle (its width the smallest the drop-down gets), the list inside.
    virtual BOOL Create(const RECT& rect, CWnd* parent);
    using CKvWndPopup::Create;
    // Not owned; rows take the renderer's height when the list has a font.
    virtual void SetRenderer(CKvListCellRenderer* renderer);
    // Sizes the window for that many rows of the list, as wide as its widest item.
    virtual void SetVisibleRowCount(INT rows);
    INT GetVisibleRowCount() const { return m_visibleRowCount; }
    INT GetPopupHeight() const { return m_popupHeight; }
    INT GetMinimumWidth() const { return m_minimumWidth; }
    // Also the component's minimum width.
    void SetMinimumWidth(INT width) override;

    void SetVisible(bool show, bool activate, bool repaint) override;
    // The list's normal-state font; the drop-down keeps none of its own.
    void SetFont(CKvFont* font, bool repaint, INT state) override;
    void SetBorder(CKvBorderI* border, bool relayout) override;
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    void OnFocusGained(CWnd* losing) override;
    // The list fills the drop-down at every size.
    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    // While the drop-down hides itself, the deactivation its hiding causes does not hide it again.
    void OnActivate(UINT state, CWnd* other, bool minimized) override;
    // Cleared, neither hovering nor a press on a row takes the focus.
    void SetActivateOnClick(bool on) override;
    CKvSingleSelectionModel* AsSingleSelectionModel() override { return this; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The listener hears of the destruction while the list still exists.
    void OnDestroy() override;

    // ---- Selection: the list's ----
    INT GetSelectedIndex() override;
    void SetSelectedIndex(INT index, bool notify) override;
    // Clearing is not the drop-down's to do: the owner decides what is chosen.
    void ClearSelection() override;
    bool HasSelection() override;

    // ---- The list's mouse and notifications ----
    void MouseButton(CWnd* window, UINT message, UINT keyFlags, POINT screenPoint) override;
    void MouseMoved(CWnd* window, UINT keyFlags, POINT screenPoint) override;
    void ListItemSelected(CKvListExt* list, INT index, INT oldIndex) override;
    void ListItemClicked(CKvListExt* list, INT index, INT oldIndex) override;
    void ListItemDoubleClicked(CKvListExt* list, INT index) override;

private:
    void TellDestroyed();
    void FocusList();
    void GiveBorderToList(CKvBorderI* border, bool withImage);

    CKvListExt* m_list;
    INT m_popupHeight = 0;
    INT m_minimumWidth = 0;
    INT m_visibleRowCount = 0;
    INT m_lastMouseX = -1;
    INT m_lastMouseY = -1;
    CKvListWndListener* m_listener = nullptr;
    bool m_hiding = false;
    // The list object waits for its window; once it has one the window owns it.
    bool m_listHasWindow = false;
};
