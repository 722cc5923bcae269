/*
 * Joins a text part (an edit or a label), a button and a separate drop-down list window into one
 * control. The items and the selected index live in the drop-down's list, and the text part holds
 * a copy of the chosen text that SelectItem writes. Opening and closing go through the drop-down's
 * visibility, and its notices ListWndShown and ListWndHidden then update the open flag, the button
 * and the watching for outside presses and moves. Events and listeners may run actions that
 * destroy windows in the middle of a method, so the code tests its windows and pointers again
 * after such calls.
 */
#include "toolkit/lists/CKvComboBox.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvColor.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/shell/MouseHook.h"
#include "platform/shell/WinEventHook.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvComboBoxListener.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvListDataModel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr INT kVerticalBar = 1;
constexpr INT kFirstColourState = 0;
constexpr INT kLastColourState = 3;
constexpr UINT kLabelAlignment = CKvString::kLeft | CKvString::kVCenter;
// Provisional sizes for creating the windows; Layout gives them their real ones.
constexpr RECT kFirstPartRect {0, 0, 10, 10};
constexpr RECT kFirstDropDownRect {0, 0, 10, 100};

// The combo boxes whose drop-down is open, and the two hooks that watch for them while there is
// one: button presses on our windows, and windows that move.
struct OpenComboBoxes {
    std::vector<CKvComboBox*> boxes;
    HHOOK pressHook = nullptr;
    HWINEVENTHOOK moveHook = nullptr;
};

OpenComboBoxes& Open()
{
    // Allocated once and not freed, so the list still exists for combo boxes that are destroyed
    // while the program shuts down.
    static auto* open = new OpenComboBoxes;
    return *open;
}

bool IsWatched(const CKvComboBox* box)
{
    const std::vector<CKvComboBox*>& boxes = Open().boxes;
    // Compares addresses without using the object, so it may be asked about a combo box that has
    // been deleted meanwhile.
    return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

LRESULT PressHook(int code, WPARAM message, LPARAM data)
{
    const bool press
        = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    // HC_ACTION leaves out messages that are merely peeked at, which would report the same press
    // twice. Presses on title bars and window borders have other message numbers and are not
    // counted here.
    if (code == HC_ACTION && press && data)
        CKvComboBox::PressSeen(reinterpret_cast<const MOUSEHOOKSTRUCT*>(data)->hwnd);
    return CallNextHookEx(nullptr, code, message, data);
}

void MoveHook(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD)
{
    // The same event also reports moves of carets and other objects inside a window; OBJID_WINDOW
    // keeps the window itself.
    if (event == EVENT_OBJECT_LOCATIONCHANGE && object == OBJID_WINDOW)
        CKvComboBox::WindowMoved(window);
}

HWND WindowOf(const CWnd* part)
{
    return part ? part->GetSafeHwnd() : nullptr;
}

bool HasWindow(const CWnd* part)
{
    return part && IsWindow(part->GetSafeHwnd());
}

void Place(CWnd* part, const RECT& rect)
{
    // A part without a window is skipped, so Layout can run at any stage of creation. Sizes are
    // kept at 1 or more, since a narrow combo box can leave the text part a negative width.
    if (HasWindow(part))
        ::SetWindowPos(part->GetSafeHwnd(), nullptr, rect.left, rect.top,
            std::max<INT>(rect.right - rect.left, 1), std::max<INT>(rect.bottom - rect.top, 1),
            SWP_NOZORDER | SWP_NOACTIVATE);
}

// The receiver holds references of its own.
void AddReferences(CKvColor* foreground, CKvColor* background)
{
    if (foreground)
        foreground->AddRef();
    if (background)
        background->AddRef();
}

} // namespace

CKvComboBox::CKvComboBox(INT id, bool editable)
    : CKvWndSimple(id, nullptr)
    , m_button(new CKvToggleButton(kButtonId, nullptr, nullptr, false))
    , m_dropDown(new CKvListWnd(CKvScrollPanel::kVerticalAsNeeded))
{
    m_button->SetDoubleBuffered(false);
    m_button->SetPaintBackgroundColor(true);
    m_button->SetFlipOnPress(true);
    // The combo box closes its drop-down itself.
    m_dropDown->SetHideOnDeactivate(false);
    // Either the edit or the label is made, and m_textModel points at the same object through its
    // text interface. It owns nothing and must be changed together with the part.
    if (editable) {
        m_edit = new CKvEdit(kEditId, u"");
        m_textModel = m_edit;
        return;
    }
    m_label = new CKvLabel(kLabelId, u"");
    if (CKvString* text = m_label->GetSettings()->GetText())
        text->SetFlags(kLabelAlignment);
    m_textModel = m_label;
}

void CKvComboBox::DropDropDown()
{
    // Watching ends while this object is still complete, because the hooks reach it through the
    // shared list.
    StopWatching();
    if (CKvListWnd* dropDown = m_dropDown) {
        // Cleared before the window is destroyed, so anything called back meanwhile sees no
        // drop-down; List() then gives nullptr and the item methods report an empty list.
        m_dropDown = nullptr;
        dropDown->RemoveListener(this);
        // Destroying the window also frees its object, so delete is used just for a drop-down that
        // never got one.
        if (HasWindow(dropDown))
            ::DestroyWindow(dropDown->GetSafeHwnd());
        else
            delete dropDown;
    }
}

CKvComboBox::~CKvComboBox()
{
    DropDropDown();
    // Parts with windows went with them (OnDestroy let go of them); these never had one.
    delete m_button;
    delete m_edit;
    delete m_label;
}

void CKvComboBox::OnDestroy()
{
    DropDropDown();
    // The child windows own their parts from here on.
    if (HasWindow(m_button))
        m_button = nullptr;
    if (HasWindow(m_edit))
        m_edit = nullptr;
    if (HasWindow(m_label))
        m_label = nullptr;
    // Chosen anew so that it does not point at a part released above; with both parts gone it
    // becomes nullptr.
    m_textModel = m_edit ? static_cast<CKvTextDataModel*>(m_edit) : m_label;
    CKvWndSimple::OnDestroy();
}

// ---- Windows ----

BOOL CKvComboBox::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    if (!CKvWndSimple::Create(rect, parent, kTypeName, kWindowName, style | WS_CHILD))
        return FALSE;
    // A part that gets no window is left without listeners, and the creation still goes on and
    // reports success.
    if (m_button->Create(u"Down", WS_VISIBLE, POINT {0, 0}, this)) {
        m_button->AddButtonListener(this);
        m_button->SetMouseListener(this);
        // The button stays out of the Tab order: the text part takes the focus for the whole
        // control.
        m_button->SetFocusTraversable(false);
    }
    if (m_edit && m_edit->Create(kFirstPartRect, this, WS_CHILD | WS_VISIBLE)) {
        m_edit->AddKeyListener(this);
        m_edit->SetFocusTraversable(true);
        m_edit->SetFocusMarkWanted(true);
    }
    if (m_label && m_label->Create(kFirstPartRect, this, WS_CHILD | WS_VISIBLE)) {
        m_label->SetMouseListener(this);
        m_label->AddKeyListener(this);
        m_label->SetFocusTraversable(true);
        m_label->SetFocusMarkWanted(true);
    }
    if (m_sorted)
        List()->GetModel()->SetSorted(true);
    if (m_dropDown->Create(kFirstDropDownRect, this)) {
        m_dropDown->SetCloseOnEsc(true);
        m_dropDown->SetListener(this);
        List()->AddKeyListener(this);
        m_dropDown->AddContainerListener(this);
        m_dropDown->SetActivateOnClick(false);
        // A negative count means none was set. One given through SetVisibleItemCount before the
        // windows existed is applied here.
        if (m_dropDownRows >= 0)
            m_dropDown->SetVisibleRowCount(m_dropDownRows);
        // Hands the combo box's own colours to the list, state by state; a state with neither
        // colour keeps the list's default.
        for (INT state = kFirstColourState; state <= kLastColourState; ++state) {
            CKvColor* foreground = GetForeground(state);
            CKvColor* background = GetBackground(state);
            if (!foreground && !background)
                continue;
            AddReferences(foreground, background);
            m_dropDown->SetColor(state, foreground, background);
        }
    }
    // With an empty rectangle the placing waits for OnSize.
    if (!IsRectEmpty(&rect))
        Layout(nullptr, nullptr, nullptr);
    return TRUE;
}

void CKvComboBox::SetEditable(bool on)
{
    // Switches an existing edit between editable and read-only; a combo box made with a label
    // stays as it is.
    if (m_edit)
        m_edit->SetEditable(on);
}

void CKvComboBox::Layout(RECT* textRect, RECT* buttonRect, RECT* dropDownRect)
{
    RECT client {};
    GetClientRect(&client);
    RECT content {};
    GetContentRect(&content, 0, nullptr);
    const INT buttonWidth = m_button ? std::max(m_button->GetPreferredWidth(), 0) : 0;
    // With content from 0 to 200 and a button 20 wide, the button covers 180 to 200 and the text 0
    // to 180. A hidden button gives its room to the text.
    const RECT button {content.right - buttonWidth, content.top, content.right, content.bottom};
    const bool buttonShown = m_button && m_button->IsVisible();
    const RECT text {
        content.left, content.top, buttonShown ? button.left : content.right, content.bottom};
    RECT dropDownClient {};
    if (m_dropDown)
        m_dropDown->GetClientRect(&dropDownClient);
    RECT dropDown {client.left, client.bottom + m_shift, client.right,
        client.bottom + m_shift + (dropDownClient.bottom - dropDownClient.top)};
    // The list grows to its widest item. In a combo box 200 wide, an item of 260 makes it 260, and
    // with more items than visible rows a scroll bar of 17 brings it to 277, so that the bar does
    // not cover the text.
    if (CKvListExt* list = List(); list && list->GetWidestItem() > client.right - client.left) {
        dropDown.right = client.left + list->GetWidestItem();
        if (GetItemCount() > m_dropDownRows) {
            CKvScrollBar* bar = list->GetScrollBar(kVerticalBar);
            RECT barRect {};
            if (HasWindow(bar))
                ::GetWindowRect(bar->GetSafeHwnd(), &barRect);
            dropDown.right
                += HasWindow(bar) ? barRect.right - barRect.left : kScrollBarWidthWhenNone;
        }
    }
    if (textRect)
        *textRect = text;
    if (buttonRect)
        *buttonRect = button;
    if (dropDownRect)
        *dropDownRect = dropDown;
    Place(m_button, button);
    Place(m_edit, text);
    Place(m_label, text);
    // The rectangles asked for are already filled in at this point, so a caller gets them even
    // without a drop-down window.
    if (!HasWindow(m_dropDown))
        return;
    // Only the size: the drop-down is placed on the screen when it opens.
    const INT width = std::max<INT>(dropDown.right - dropDown.left, 1);
    const INT height = std::max<INT>(dropDown.bottom - dropDown.top, 1);
    ::SetWindowPos(m_dropDown->GetSafeHwnd(), nullptr, 0, 0, width, height,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Keeps the drop-down from later shrinking below the size worked out here.
    m_dropDown->SetMinimumWidth(width);
    m_dropDown->SetPreferredSize(width, height);
}

void CKvComboBox::InvalidateWindow(bool erase)
{
    CKvWndSimple::InvalidateWindow(erase);
    // The base call covers the combo box alone, and the parts are windows of their own. One of
    // edit and label is usually null and is passed over.
    for (CKvWndSimple* part : {static_cast<CKvWndSimple*>(m_edit),
             static_cast<CKvWndSimple*>(m_label), static_cast<CKvWndSimple*>(m_button)})
        if (part)
            part->InvalidateWindow(erase);
}

// ---- Component ----

void CKvComboBox::SetDoubleBuffered(bool on)
{
    CKvWndSimple::SetDoubleBuffered(on);
    for (CKvWndSimple* part : {static_cast<CKvWndSimple*>(m_edit),
             static_cast<CKvWndSimple*>(m_label), static_cast<CKvWndSimple*>(m_button)})
        if (part)
            part->SetDoubleBuffered(on);
}

void CKvComboBox::SetFont(CKvFont* font, bool repaint, INT state)
{
    if (m_edit)
        m_edit->SetFont(font, repaint, state);
    if (m_label)
        m_label->SetFont(font, repaint, state);
    if (m_dropDown)
        m_dropDown->SetFont(font, repaint, state);
    if (CKvListExt* list = List()) {
        // Widths measured with the old font are stale, and Layout sizes the drop-down by the
        // widest item, so measuring comes before the relayout below.
        list->ComputeMaxItemWidth();
        list->ComputeMaxItemHeight();
    }
    // Passed without repaint: the repaint and the relayout follow once, after the parts have the
    // font too.
    CKvWndSimple::SetFont(font, false, state);
    if (!repaint)
        return;
    InvalidateWindow(true);
    Relayout();
}

void CKvComboBox::Relayout()
{
    CKvWndSimple::Relayout();
    if (IsWindow(GetSafeHwnd()))
        Layout(nullptr, nullptr, nullptr);
}

void CKvComboBox::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    // The base call uses up the references that came with the arguments, so each further receiver
    // gets additional ones before its own call.
    CKvWndSimple::SetColor(state, foreground, background);
    for (CKvContainer* part : {static_cast<CKvContainer*>(m_edit),
             static_cast<CKvContainer*>(m_label), static_cast<CKvContainer*>(m_dropDown)}) {
        if (!part)
            continue;
        AddReferences(foreground, background);
        part->SetColor(state, foreground, background);
    }
    if (!m_button)
        return;
    AddReferences(foreground, background);
    if (m_applyColorsOnButton)
        m_button->SetColor(state, foreground, background);
    else
        m_button->CKvContainer::SetColor(state, foreground, background);
}

void CKvComboBox::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndSimple::OnSize(type, width, height, relayout);
    // Sizes also arrive while Create is still making the parts; they are ignored until both
    // windows exist.
    if (HasWindow(m_button) && HasWindow(m_dropDown))
        Layout(nullptr, nullptr, nullptr);
}

void CKvComboBox::OnLButtonDown(UINT flags, POINT point)
{
    UseScope keep(*this);
    ToggleDropDown();
    // The toggle fires script events that may destroy this window, and then the base has nothing
    // left to handle.
    if (IsWindow(GetSafeHwnd()))
        CKvWndSimple::OnLButtonDown(flags, point);
}

void CKvComboBox::OnFocusGained(CWnd*)
{
    FocusTextPart();
}

void CKvComboBox::FocusTextPart()
{
    if (HasWindow(m_edit))
        ::SetFocus(m_edit->GetSafeHwnd());
    else if (HasWindow(m_label))
        ::SetFocus(m_label->GetSafeHwnd());
}

// ---- Items ----

CKvListExt* CKvComboBox::List() const
{
    return m_dropDown ? m_dropDown->GetList() : nullptr;
}

INT CKvComboBox::GetItemCount()
{
    CKvListExt* list = List();
    return list ? list->GetModel()->GetCount() : 0;
}

CKvListDataItem* CKvComboBox::GetItemData(INT index)
{
    // Without a list the count is 0 and every index is refused, so List() is not null in the last
    // line.
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return List()->GetModel()->GetItemData(index);
}

CKvListDataItem* CKvComboBox::GetSelectedItemData()
{
    return GetItemData(GetSelectedIndex());
}

INT CKvComboBox::GetSelectedIndex()
{
    CKvListExt* list = List();
    // The index is kept in the list alone, so there is no second copy to go out of step.
    return list ? list->GetSelectedIndex() : -1;
}

INT CKvComboBox::AddItem(const WCHAR* text, CKvListDataItem* data, bool measure)
{
    CKvListExt* list = List();
    return list ? list->AddItem(text, data, measure) : -1;
}

void CKvComboBox::RemoveItem(INT index)
{
    if (CKvListExt* list = List())
        list->RemoveItem(index);
}

void CKvComboBox::RemoveAllItems(bool clearText)
{
    if (CKvListExt* list = List())
        list->RemoveAllItems();
    // Left alone, the text goes on showing the last choice although its item is gone.
    if (clearText && m_textModel)
        m_textModel->SetText(u"", false);
}

INT CKvComboBox::FindString(const WCHAR* text)
{
    CKvListExt* list = List();
    return list && text ? list->GetModel()->FindItem(-1, text, false, nullptr) : -1;
}

INT CKvComboBox::SelectItem(INT index)
{
    UseScope keep(*this);
    CKvListExt* list = List();
    // -1 is accepted and clears the selection. A refused index also returns -1, but changes
    // nothing and fires no event.
    if (!list || index < -1 || index >= GetItemCount())
        return -1;
    list->SetSelectedIndex(index);
    std::u16string text;
    // The list is fetched again, as the selection change above may have run actions that removed
    // the drop-down.
    if (index >= 0 && (list = List())) {
        CKvListDataModel* model = list->GetModel();
        // One place more for the terminating zero: a text of 5 characters is read into 6 and then
        // cut back to 5 for the string.
        text.resize(std::size_t(std::max(model->GetItemTextLength(index), 0)) + 1);
        model->GetItemText(index, text.data(), INT(text.size()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    }
    if (m_textModel)
        m_textModel->SetText(text.c_str(), true);
    // The listener hears of real choices only, and not in quiet mode. The script event below is
    // fired for a cleared selection and in quiet mode as well.
    if (index >= 0 && m_listener && !IsQuiet())
        m_listener->ComboItemSelected(this, index);
    // The variables are set before the event so that its actions can read them, and freed after
    // it. For a cleared selection nIndex is -1 and sText is not set.
    SetVariableInt(u"nIndex", index);
    if (index >= 0)
        SetVariable(u"sText", text.c_str());
    FireEvent(u"itemSelected", this, false);
    FreeVariable(u"sText");
    FreeVariable(u"nIndex");
    return index;
}

void CKvComboBox::SetVisibleItemCount(INT rows)
{
    // Remembered as well as passed on: Create applies it to the new window, and Layout uses it to
    // decide whether a scroll bar needs room.
    m_dropDownRows = rows;
    if (CKvListExt* list = List())
        list->ComputeMaxItemWidth();
    if (m_dropDown)
        m_dropDown->SetVisibleRowCount(rows);
}

void CKvComboBox::SetSorted(bool on)
{
    m_sorted = on;
    if (CKvListExt* list = List())
        list->GetModel()->SetSorted(on);
}

void CKvComboBox::SetSortLocale(const WCHAR* locale)
{
    // The locale is not remembered here, so a call without a list has no effect.
    if (CKvListExt* list = List())
        list->GetModel()->SetName(locale);
}

void CKvComboBox::SetEdit(CKvEdit* edit)
{
    if (!edit || edit == m_edit)
        return;
    CKvEdit* old = m_edit;
    // The combo box takes over the new edit and will delete it. The members change before the old
    // edit is destroyed, so code run by the destruction already finds the new one.
    m_edit = edit;
    m_textModel = edit;
    // The key methods recognise the text part by its id, so the edit needs the id kEditId for its
    // keys to be handled as text input.
    edit->AddKeyListener(this);
    if (old) {
        if (HasWindow(old))
            ::DestroyWindow(old->GetSafeHwnd());
        else
            delete old;
    }
    if (IsWindow(GetSafeHwnd()))
        Layout(nullptr, nullptr, nullptr);
}

// ---- Opening and closing ----

bool CKvComboBox::IsDropDownVisible() const
{
    return HasWindow(m_dropDown) && m_dropDown->IsVisible();
}

void CKvComboBox::OpenDropDown(bool open)
{
    if (!HasWindow(m_dropDown))
        return;
    UseScope keep(*this);
    if (!open) {
        // Unlike CloseDropDown, this path fires the event without testing that the drop-down is
        // showing.
        FireEvent(u"preclosed", this, false);
        if (HasWindow(m_dropDown))
            m_dropDown->SetVisible(false, false, false);
        return;
    }
    FireEvent(u"preopened", this, false);
    // The actions of "preopened" may have destroyed either window.
    if (!HasWindow(m_dropDown) || !IsWindow(GetSafeHwnd()))
        return;
    RECT combo {};
    ::GetWindowRect(GetSafeHwnd(), &combo);
    // Measured after the event, because its actions may have filled the list and changed its size.
    RECT dropDown {};
    ::GetWindowRect(m_dropDown->GetSafeHwnd(), &dropDown);
    const INT height = dropDown.bottom - dropDown.top;
    // On a screen 1080 high, a combo box from 975 to 1000 with a list of 200 would reach 1200, so
    // the list opens upwards at 775 when m_shift is 0. The height is that of the primary screen.
    const bool above = height + combo.bottom > GetSystemMetrics(SM_CYSCREEN);
    const INT y = above ? combo.top - m_shift - height : combo.bottom + m_shift;
    ::SetWindowPos(m_dropDown->GetSafeHwnd(), nullptr, combo.left, y, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown without the activation: the focus stays in the text part.
    m_dropDown->SetVisible(true, false, true);
}

void CKvComboBox::CloseDropDown()
{
    if (!IsDropDownVisible())
        return;
    UseScope keep(*this);
    FireEvent(u"preclosed", this, false);
    // Asked again, since an action of "preclosed" may have closed or destroyed the drop-down
    // itself.
    if (IsDropDownVisible())
        m_dropDown->SetVisible(false, false, false);
}

void CKvComboBox::ToggleDropDown()
{
    OpenDropDown(!IsDropDownVisible());
}

bool CKvComboBox::ClosesOnPress(HWND target) const
{
    if (!target || !HasWindow(m_dropDown))
        return false;
    const HWND dropDown = m_dropDown->GetSafeHwnd();
    if (target == dropDown || IsChild(dropDown, target))
        return false;
    // The combo box, its button and its label toggle the drop-down on their own; closing it here
    // first would make that toggle open it again. The edit is not among them, so a press in it
    // closes the list.
    return target != GetSafeHwnd() && target != WindowOf(m_button) && target != WindowOf(m_label);
}

void CKvComboBox::StartWatching()
{
    // A repeated show notice must not enter the box twice.
    if (m_watching || !IsWindow(GetSafeHwnd()))
        return;
    m_watching = true;
    OpenComboBoxes& open = Open();
    open.boxes.push_back(this);
    // The hooks are shared: the first open box installs them for its thread, and later ones use
    // them.
    if (!open.pressHook)
        open.pressHook = SetWindowsHookExW(WH_MOUSE, &PressHook, nullptr, GetCurrentThreadId());
    if (!open.moveHook)
        open.moveHook = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
            nullptr, &MoveHook, 0, GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    ::GetWindowRect(GetSafeHwnd(), &m_openRect);
    // The top-level frame reports its activation to this object, and Activated closes the
    // drop-down when the frame loses it.
    m_watchedFrame = GetAncestor(GetSafeHwnd(), GA_ROOT);
    if (CKvContainer* frame = FromWindow(m_watchedFrame))
        frame->AddContainerListener(this);
}

void CKvComboBox::StopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    // Looked up by handle rather than by a kept pointer, as the frame may be gone by now.
    if (CKvContainer* frame = FromWindow(m_watchedFrame))
        frame->RemoveContainerListener(this);
    m_watchedFrame = nullptr;
    OpenComboBoxes& open = Open();
    std::erase(open.boxes, this);
    // Other open boxes still need the hooks; the last one to leave removes them.
    if (!open.boxes.empty())
        return;
    if (open.pressHook)
        UnhookWindowsHookEx(open.pressHook);
    if (open.moveHook)
        UnhookWinEvent(open.moveHook);
    open.pressHook = nullptr;
    open.moveHook = nullptr;
}

void CKvComboBox::PressSeen(HWND target)
{
    // A closing may run actions that close or destroy other combo boxes.
    for (CKvComboBox* box : std::vector<CKvComboBox*>(Open().boxes))
        if (IsWatched(box) && box->ClosesOnPress(target))
            box->CloseDropDown();
}

void CKvComboBox::WindowMoved(HWND window)
{
    // Works on a copy, because closing a box takes it out of the shared list during the loop.
    for (CKvComboBox* box : std::vector<CKvComboBox*>(Open().boxes)) {
        if (!IsWatched(box))
            continue;
        const HWND own = box->GetSafeHwnd();
        // A move matters when it is of the combo box or of a window that contains it.
        if (window != own && !IsChild(window, own))
            continue;
        RECT now {};
        ::GetWindowRect(own, &now);
        // The notice arrives through the message queue after the move, and a parent may change
        // size without shifting the combo box. Comparing with the rectangle saved at opening
        // closes the list only when the box itself has moved or changed size.
        if (!EqualRect(&now, &box->m_openRect))
            box->CloseDropDown();
    }
}

// ---- Text ----

void CKvComboBox::GetText(WCHAR* buffer, INT size)
{
    if (m_textModel) {
        m_textModel->GetText(buffer, size);
    } else if (buffer && size > 0) {
        // Without a text part the caller still gets a terminated, empty string.
        buffer[0] = 0;
    }
}

INT CKvComboBox::GetTextLength()
{
    return m_textModel ? m_textModel->GetTextLength() : 0;
}

void CKvComboBox::SetText(const WCHAR* text, bool notify)
{
    if (m_textModel)
        m_textModel->SetText(text, notify);
}

void CKvComboBox::AppendText(const WCHAR* text, const WCHAR* separator)
{
    if (m_textModel)
        m_textModel->AppendText(text, separator);
}

void CKvComboBox::Replace(INT start, INT end, const WCHAR* text, INT length)
{
    if (m_textModel)
        m_textModel->Replace(start, end, text, length);
}

// ---- Selection ----

void CKvComboBox::SetSelectedIndex(INT index, bool)
{
    SelectItem(index);
}

void CKvComboBox::ClearSelection()
{
    SelectItem(-1);
}

bool CKvComboBox::HasSelection()
{
    return GetSelectedIndex() != -1;
}

// ---- Drop-down ----

void CKvComboBox::ListWndShown(CKvListWnd*)
{
    UseScope keep(*this);
    // The old value keeps ComboOpened to one call per opening, even if the show notice is
    // repeated.
    const bool wasOpen = m_open;
    m_open = true;
    if (m_button)
        m_button->SetSelected(true, true);
    InvalidateWindow(true);
    // Paints the pressed look at once, before the listener runs what may be a long action.
    if (IsWindow(GetSafeHwnd()))
        ::UpdateWindow(GetSafeHwnd());
    StartWatching();
    if (!wasOpen && m_listener)
        m_listener->ComboOpened(this);
}

void CKvComboBox::ListWndHidden(CKvListWnd* dropDown)
{
    UseScope keep(*this);
    const bool wasOpen = m_open;
    m_open = false;
    StopWatching();
    if (m_button)
        m_button->SetSelected(false, true);
    InvalidateWindow(true);
    if (IsWindow(GetSafeHwnd()))
        ::UpdateWindow(GetSafeHwnd());
    if (wasOpen && m_listener)
        m_listener->ComboClosed(this);
    // The focus returns to the text part after a choice. When the list closes for another reason,
    // such as a press elsewhere, the focus stays where the user has put it.
    if (dropDown && dropDown->GetCloseCode() == CKvListWnd::kClosedOnItem)
        FocusTextPart();
}

void CKvComboBox::ListWndItemClicked(CKvListWnd*, INT index, INT)
{
    UseScope keep(*this);
    // Closes first, so that actions run by the choice find the drop-down already hidden. The Enter
    // key and StepSelection come through here too, as if the row had been clicked.
    CloseDropDown();
    // A "preclosed" action may have destroyed the combo box: it then chooses nothing.
    if (!IsWindow(GetSafeHwnd()))
        return;
    // With no row chosen the list just closes, and "selected" still fires with sel_index -1.
    if (index != -1)
        SelectItem(index);
    if (!IsWindow(GetSafeHwnd()))
        return;
    SetVariableInt(u"sel_index", index);
    FireEvent(u"selected", this, false);
    FreeVariable(u"sel_index");
}

void CKvComboBox::ListWndDestroyed(CKvListWnd* dropDown)
{
    // Destroying through DropDropDown clears the member first and is ignored here; this handles a
    // drop-down destroyed from outside.
    if (dropDown != m_dropDown)
        return;
    StopWatching();
    m_open = false;
    m_dropDown = nullptr;
}

void CKvComboBox::Activated(CWnd*, UINT state, CWnd*, bool)
{
    if (state == WA_INACTIVE)
        CloseDropDown();
}

// ---- Parts' input ----

void CKvComboBox::ButtonPressed(INT id)
{
    if (id == kButtonId)
        ToggleDropDown();
}

void CKvComboBox::UpdateHover(CWnd* window)
{
    auto* part = dynamic_cast<CKvContainer*>(window);
    if (!part)
        return;
    const INT id = part->GetId();
    if (id != kButtonId && id != kLabelId && id != kEditId)
        return;
    const UINT bits = part->GetStateBits();
    // Mouse moves come in quick succession, and unchanged bits cost no repaint.
    if (bits == GetStateBits())
        return;
    ReplaceStateBits(bits);
    // The base version repaints the combo box's own surface without the parts, which look after
    // their own hover state.
    CKvWndSimple::InvalidateWindow(true);
}

void CKvComboBox::MouseButton(CWnd* window, UINT message, UINT, POINT)
{
    UseScope keep(*this);
    auto* part = dynamic_cast<CKvContainer*>(window);
    // Presses on the button arrive here as well, but ButtonPressed toggles for them; the id test
    // prevents a second toggle that would undo the first.
    if (message == WM_LBUTTONDOWN && part && part->GetId() == kLabelId)
        ToggleDropDown();
    if (IsWindow(GetSafeHwnd()))
        UpdateHover(window);
}

void CKvComboBox::MouseMoved(CWnd* window, UINT, POINT)
{
    UpdateHover(window);
}

void CKvComboBox::MouseLeft(CWnd* window, UINT, POINT)
{
    UpdateHover(window);
    CKvWndSimple::InvalidateWindow(true);
}

void CKvComboBox::KeyTyped(INT id, UINT key, UINT repeat, UINT flags)
{
    UseScope keep(*this);
    if (id == kEditId)
        OnKeyTyped(key, repeat, flags);
    const bool fromTextPart = id == kEditId || id == kLabelId;
    if (key == VK_RETURN && fromTextPart && IsDropDownVisible()) {
        // With no row highlighted this is -1, and Enter then only closes the list and fires
        // "selected".
        const INT selected = GetSelectedIndex();
        ListWndItemClicked(m_dropDown, selected, selected);
    }
}

void CKvComboBox::KeyPressed(INT id, UINT key, UINT repeat, UINT flags)
{
    UseScope keep(*this);
    if (IsDropDownVisible()) {
        // Esc closes the drop-down only, and Enter chooses its row: neither reaches the frame
        // (closing it, or pressing its default or cancel button).
        if (key == VK_ESCAPE || key == VK_RETURN)
            CKvContainer::TakePressedKey(key);
        if (key == VK_ESCAPE) {
            // Enter does not close the list here: it stays open for KeyTyped, which makes the
            // choice.
            OpenDropDown(false);
            return;
        }
        // The open drop-down never has the focus: its keys come through the text part.
        const bool moves = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
        if (moves && (id == kEditId || id == kLabelId))
            List()->KeyPressed(id, key, repeat, flags);
        return;
    }
    if (key == VK_DOWN) {
        // With m_openToScroll set, Down opens the list and Up does nothing while it is closed;
        // otherwise both step through the items without opening it.
        if (m_openToScroll)
            OpenDropDown(true);
        else
            StepSelection(1);
    } else if (key == VK_UP && !m_openToScroll) {
        StepSelection(-1);
    }
}

void CKvComboBox::StepSelection(INT step)
{
    const INT count = GetItemCount();
    if (count == 0)
        return;
    // With nothing selected, Down gives 0, and Up gives -2, which is raised to 0. At the last of
    // 10 items Down stays at 9 and selects it once more.
    const INT index = std::clamp(GetSelectedIndex() + step, 0, count - 1);
    SelectItem(index);
    if (m_dropDown) {
        const INT selected = GetSelectedIndex();
        ListWndItemClicked(m_dropDown, selected, selected);
    }
}
