#pragma once
// The combo box: a text part (an edit when editable, else a label), a toggle button at its right
// edge and a drop-down list window that opens below it, or above it when the screen has no room
// below. The text part shows the selected item. The button, the label, the keys and clicks on the
// combo box itself open and close the drop-down; a listener and named events ("preopened",
// "preclosed", "itemSelected", "selected", "keyTyped") hear what happens.
//
// The drop-down never takes the activation, so the focus and the active window stay with the
// combo box's frame. While it is open the combo box closes it (after "preclosed") when a mouse
// button goes down on another of our windows, when the application or the frame loses the
// activation, and when the combo box moves on the screen (its frame moved); the open
// drop-down's keys come through the text part.

#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/core/CKvKeyListener.h"
#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/lists/CKvListWndListener.h"
#include "toolkit/models/CKvSingleSelectionModel.h"
#include "toolkit/models/CKvTextDataModel.h"

class CKvComboBoxListener;
class CKvEdit;
class CKvLabel;
class CKvListDataItem;
class CKvListExt;
class CKvListWnd;
class CKvToggleButton;

class CKvComboBox : public CKvWndSimple,
                    public CKvListWndListener,
                    public CKvMouseListener,
                    public CKvButtonListener,
                    public CKvKeyListener,
                    public CKvTextDataModel,
                    public CKvSingleSelectionModel,
                    public CKvContainerListener {
public:
    static constexpr INT kButtonId = 10001;
    static constexpr INT kLabelId = 10002;
    static constexpr INT kEditId = 10003;
    static constexpr const WCHAR* kTypeName = u"KvComboBox";
    static constexpr const WCHAR* kWindowName = u"ComboBox";
    static constexpr INT kDefaultRows = 5;
    // The drop-down's width for a scroll bar the list does not have.
    static constexpr INT kScrollBarWidthWhenNone = 20;

    // Makes the parts (button, drop-down, and the edit or the label); Create makes the windows.
    CKvComboBox(INT id, bool editable);
    // Destroys the drop-down; parts that never got a window are deleted here.
    ~CKvComboBox() override;

    // ---- Windows ----
    // A child window (WS_CHILD is added) with its parts; false only when the combo box's own
    // window cannot be made.
    virtual BOOL Create(const RECT& rect, CWnd* parent, DWORD style);
    using CKvWndSimple::Create;
    virtual void SetApplyColorsOnButton(bool on) { m_applyColorsOnButton = on; }
    bool IsApplyColorsOnButton() const { return m_applyColorsOnButton; }
    virtual void SetOpenToScroll(bool on) { m_openToScroll = on; }
    virtual bool IsOpenToScroll() const { return m_openToScroll; }
    // Nothing without an edit.
    virtual void SetEditable(bool on);
    virtual void SetVisibleCount(INT count) { m_visibleCount = count; }
    virtual INT GetVisibleCount() const { return m_visibleCount; }
    // The rectangles of the text part, the button and the drop-down (any may be null), in the
    // combo box's client coordinates; the windows are placed there.
    virtual void Layout(RECT* textRect, RECT* buttonRect, RECT* dropDownRect);
    // Its own window, the edit, the label and the button; not the drop-down.
    void InvalidateWindow(bool erase) override;

    // ---- Component ----
    void SetDoubleBuffered(bool on) override;
    void SetFont(CKvFont* font, bool repaint, INT state) override;
    void Relayout() override;
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnFocusGained(CWnd* losing) override;
    void OnDestroy() override;
    CKvTextDataModel* AsTextDataModel() override { return this; }
    CKvSingleSelectionModel* AsSingleSelectionModel() override { return this; }

    // ---- Items ----
    void SetListener(CKvComboBoxListener* listener) { m_listener = listener; }
    CKvComboBoxListener* GetListener() const { return m_listener; }
    INT GetItemCount();
    CKvListDataItem* GetItemData(INT index);
    CKvListDataItem* GetSelectedItemData();
    // -1 without a drop-down.
    INT GetSelectedIndex() override;
    // The drop-down list's AddItem; -1 without drop-down or list.
    INT AddItem(const WCHAR* text, CKvListDataItem* data, bool measure);
    void RemoveItem(INT index);
    // With clearText the text part is emptied too, without events.
    void RemoveAllItems(bool clearText);
    // The first item equal to the text; -1 when none.
    INT FindString(const WCHAR* text);
    // Selects the item (-1: none) and shows its text; -1 and nothing done for an index outside
    // -1 .. count - 1.
    INT SelectItem(INT index);
    void SetVisibleItemCount(INT rows);
    void SetSorted(bool on);
    // The locale whose collation orders a sorted list.
    void SetSortLocale(const WCHAR* locale);
    // The edit's window replaces the old edit's (destroyed); nullptr leaves the text part alone.
    void SetEdit(CKvEdit* edit);
    void OpenDropDown(bool open);
    void SetShift(INT pixels) { m_shift = pixels; }
    INT GetShift() const { return m_shift; }
    bool IsSorted() const { return m_sorted; }
    bool IsOpen() const { return m_open; }
    CKvListWnd* GetDropDown() const { return m_dropDown; }
    CKvToggleButton* GetButton() const { return m_button; }
    CKvEdit* GetEdit() const { return m_edit; }
    CKvLabel* GetLabel() const { return m_label; }

    // ---- Text: the text part's ----
    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override;
    void SetText(const WCHAR* text, bool notify) override;
    void AppendText(const WCHAR* text, const WCHAR* separator) override;
    void Replace(INT start, INT end, const WCHAR* text, INT length) override;

    // ---- Selection ----
    void SetSelectedIndex(INT index, bool notify) override;
    void ClearSelection() override;
    bool HasSelection() override;

    // ---- Listener faces ----
    void ListWndShown(CKvListWnd* dropDown) override;
    void ListWndHidden(CKvListWnd* dropDown) override;
    void ListWndItemClicked(CKvListWnd* dropDown, INT index, INT oldIndex) override;
    void ListWndDestroyed(CKvListWnd* dropDown) override;
    void ButtonPressed(INT id) override;
    void MouseButton(CWnd* window, UINT message, UINT keyFlags, POINT screenPoint) override;
    void MouseMoved(CWnd* window, UINT keyFlags, POINT screenPoint) override;
    void MouseLeft(CWnd* window, UINT keyFlags, POINT screenPoint) override;
    void KeyTyped(INT id, UINT key, UINT repeat, UINT flags) override;
    void KeyPressed(INT id, UINT key, UINT repeat, UINT flags) override;
    // The drop-down's or the frame's deactivation closes an open drop-down.
    void Activated(CWnd* window, UINT state, CWnd* other, bool minimized) override;

    // What the open combo boxes watch: a button press going to a window, and a window that
    // moved or changed size.
    static void PressSeen(HWND target);
    static void WindowMoved(HWND window);

private:
    CKvListExt* List() const;
    bool IsDropDownVisible() const;
    // "preclosed", then the drop-down hides.
    void CloseDropDown();
    void ToggleDropDown();
    // A press on this window that closes the drop-down; the button, the label and the combo box
    // toggle it themselves.
    bool ClosesOnPress(HWND target) const;
    void StartWatching();
    void StopWatching();
    // Stops watching and destroys the drop-down (its window, or the object when it never got one).
    void DropDropDown();
    void UpdateHover(CWnd* window);
    void FocusTextPart();
    void StepSelection(INT step);
    void TakeEdit(CKvEdit* edit);

    CKvComboBoxListener* m_listener = nullptr;
    CKvToggleButton* m_button;
    CKvListWnd* m_dropDown;
    CKvEdit* m_edit = nullptr;
    CKvLabel* m_label = nullptr;
    CKvTextDataModel* m_textModel = nullptr;
    INT m_shift = 0;
    bool m_sorted = false;
    bool m_applyColorsOnButton = true;
    bool m_openToScroll = true;
    bool m_open = false;
    INT m_visibleCount = kDefaultRows;
    INT m_dropDownRows = kDefaultRows;
    // While open: the top-level window listened to and where the combo box stood on the screen.
    bool m_watching = false;
    HWND m_watchedFrame = nullptr;
    RECT m_openRect {};
};
