// "COMBOBOX" of the drop-down list kind (CBS_DROPDOWNLIST): a closed field showing the selection
// and a popup list window. With CBS_OWNERDRAWFIXED the parent measures the items once
// (WM_MEASUREITEM) and draws each item, and the closed field, through WM_DRAWITEM.

#include "platform/dlg/DialogControls.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <map>

namespace dlgcontrols {

namespace {

// The popup's own window class, apart from the "COMBOBOX" class of the closed field.
// RegisterListClass registers it when a combo box is created.
constexpr const char16_t* kListClass = u"#ComboList";
constexpr int kMaxVisibleItems = 8;
constexpr WPARAM kKeyF4 = 0x73;

// In an owner-drawn combo box without CBS_HASSTRINGS, `data` takes the value passed at insertion
// and `text` stays empty. Otherwise `text` is filled at insertion and `data` stays 0 until
// CB_SETITEMDATA.
struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
};

struct ComboState {
    std::vector<Item> items;
    // An index into `items`, or -1 for no selection. An insertion at or before it moves it up by
    // one, so it stays with the same item.
    int selection = -1;
    int itemHeight = 0; // from WM_MEASUREITEM or the font
    // Set before the parent is asked, so a parent that leaves the height at 0 is not asked again
    // and the font height serves instead.
    bool measured = false;
    HWND list = nullptr; // the popup while dropped
    // Starts as the selection at each drop and becomes the selection only when CloseUp is told to
    // take it. It may be -1.
    int hot = -1; // the item under the pointer or the keys while dropped
};

// One state per combo box window. The map is allocated once and not deleted, so it outlasts static
// destruction. Entries of a std::map stay in place when others come or go, which lets the
// procedures hold a ComboState reference while messages for other combo boxes run. Indexing by a
// handle creates a default state if there is none.
std::map<HWND, ComboState>& Combos()
{
    static auto* combos = new std::map<HWND, ComboState>;
    return *combos;
}

bool IsOwnerDrawn(HWND combo)
{
    return (GetWindowLongW(combo, GWL_STYLE) & CBS_OWNERDRAWFIXED) != 0;
}

// Returns the cached height when there is one. Otherwise an owner-drawn combo box asks its parent
// once, and in the remaining cases the height is that of the font plus 2 pixels, at least 1. The
// result is therefore above zero, which ItemAt relies on when it divides by it.
int ItemHeight(HWND combo, ComboState& state)
{
    if (state.itemHeight > 0)
        return state.itemHeight;
    if (IsOwnerDrawn(combo) && !state.measured) {
        state.measured = true; // asked once
        MEASUREITEMSTRUCT measure {ODT_COMBOBOX, UINT(GetDlgCtrlID(combo)), 0, 0, 0, 0};
        SendMessageW(GetParent(combo), WM_MEASUREITEM, WPARAM(GetDlgCtrlID(combo)),
            reinterpret_cast<LPARAM>(&measure));
        if (measure.itemHeight > 0) {
            state.itemHeight = int(measure.itemHeight);
            return state.itemHeight;
        }
    }
    const HDC dc = GetDC(combo);
    TEXTMETRICW metrics {};
    {
        // The inner block ends the font's scope, so the previous font is back in the DC before it
        // is released.
        FontScope font(dc, combo);
        GetTextMetricsW(dc, &metrics);
    }
    ReleaseDC(combo, dc);
    state.itemHeight = std::max<int>(1, metrics.tmHeight + 2);
    return state.itemHeight;
}

// Serves both the rows of the popup and the closed field; the field passes ODS_COMBOBOXEDIT in
// `itemState`, which is how an owner-drawing parent tells them apart. An index of -1 reaches the
// parent as UINT(-1) with item data 0, and without owner drawing leaves just the background.
void DrawItem(HWND combo, ComboState& state, HDC dc, int index, const RECT& rect, UINT itemState)
{
    if (IsOwnerDrawn(combo)) {
        DRAWITEMSTRUCT draw {ODT_COMBOBOX, UINT(GetDlgCtrlID(combo)), UINT(index), ODA_DRAWENTIRE,
            itemState, combo, dc, rect,
            index >= 0 && std::size_t(index) < state.items.size() ? state.items[std::size_t(index)].data : 0};
        SendMessageW(GetParent(combo), WM_DRAWITEM, WPARAM(GetDlgCtrlID(combo)),
            reinterpret_cast<LPARAM>(&draw));
        return;
    }
    const bool selected = (itemState & ODS_SELECTED) != 0;
    FillWithColour(dc, rect, selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    if (index < 0 || std::size_t(index) >= state.items.size())
        return;
    SetBkMode(dc, TRANSPARENT);
    const bool disabled = (itemState & ODS_DISABLED) != 0;
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT
                                          : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text = rect;
    text.left += 2;
    const std::u16string& label = state.items[std::size_t(index)].text;
    // DT_NOPREFIX draws an ampersand in an item as it is instead of turning it into an underline.
    DrawTextW(dc, label.c_str(), int(label.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Out-of-range indexes and the present selection are ignored, so choosing the same item again
// sends no CBN_SELCHANGE. Callers ask for the notification when the user made the change;
// CB_SETCURSEL does not.
void Select(HWND combo, ComboState& state, int index, bool notify)
{
    if (index < -1 || index >= int(state.items.size()) || index == state.selection)
        return;
    state.selection = index;
    InvalidateRect(combo, nullptr, FALSE);
    if (notify)
        NotifyParent(combo, CBN_SELCHANGE);
}

// Closes the popup and, with `take`, makes the hot item the selection. The parent hears
// CBN_SELCHANGE, if the selection changed, before CBN_CLOSEUP. Without an open popup nothing
// happens and nothing is sent, so callers need not check first.
void CloseUp(HWND combo, ComboState& state, bool take)
{
    if (!state.list)
        return;
    const HWND list = state.list;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED to the list,
    // whose handler would otherwise see a popup still open and post another request to close it.
    state.list = nullptr;
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
    if (take && state.hot >= 0)
        Select(combo, state, state.hot, true);
    NotifyParent(combo, CBN_CLOSEUP);
    InvalidateRect(combo, nullptr, FALSE);
}

void DropDown(HWND combo, ComboState& state)
{
    if (state.list || state.items.empty())
        return;
    // Sent before the items are counted, so items the parent adds while handling it are included
    // in the popup's height.
    NotifyParent(combo, CBN_DROPDOWN);
    RECT rect;
    GetWindowRect(combo, &rect);
    const int visible = std::min<int>(int(state.items.size()), kMaxVisibleItems);
    // The 2 pixels are the frame, one above and one below the rows: 3 items of 18 pixels give 56,
    // and 20 items give 8 * 18 + 2 = 146.
    const int height = visible * ItemHeight(combo, state) + 2;
    state.hot = state.selection;
    state.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kListClass, u"", WS_POPUP,
        rect.left, rect.bottom, rect.right - rect.left, height, GetAncestor(combo, GA_ROOT), nullptr,
        nullptr, nullptr);
    if (!state.list)
        return;
    // Until this is set the list has no combo box to look up, so the messages sent during its
    // creation go to DefWindowProcW in ListProcedure.
    SetWindowLongPtrW(state.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
    // Shown without activation, so the focus stays with the combo box. Its key handling drives the
    // list, and losing the focus would close the popup through WM_KILLFOCUS.
    ShowWindow(state.list, SW_SHOWNOACTIVATE);
    // With the capture the list also gets clicks made outside it, which is how it learns that it
    // should close.
    SetCapture(state.list);
}

// Takes off the 1-pixel frame before dividing. With 18-pixel items, y from 1 to 18 gives 0 and y =
// 19 gives 1. The test for y < 1 is needed because division rounds toward zero: y = 0 would
// otherwise count as item 0. Returns -1 off the items.
int ItemAt(HWND combo, ComboState& state, int y)
{
    const int index = (y - 1) / ItemHeight(combo, state);
    return y < 1 || index >= int(state.items.size()) ? -1 : index;
}

LRESULT ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWLP_USERDATA));
    const auto found = Combos().find(combo);
    if (found == Combos().end())
        return DefWindowProcW(list, message, wParam, lParam);
    ComboState& state = found->second;
    switch (message) {
    case WM_MOUSEMOVE: {
        const int index = ItemAt(combo, state, GET_Y_LPARAM(lParam));
        // Off the items the last hot row stays lit, and a repaint happens just when the row
        // changes.
        if (index >= 0 && index != state.hot) {
            state.hot = index;
            InvalidateRect(list, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN: {
        RECT client;
        GetClientRect(list, &client);
        const POINT point {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The release of the click that opened the popup arrives here too, because the list holds
        // the capture. It lies over the field, outside the list, and is ignored, so the popup
        // stays open. Pressing on the field, dragging to an item and releasing there picks that
        // item.
        if (!PtInRect(&client, point)) {
            if (message == WM_LBUTTONDOWN)
                CloseUp(combo, state, false); // a click outside closes without choosing
            return 0;
        }
        if (message == WM_LBUTTONUP) {
            const int index = ItemAt(combo, state, point.y);
            if (index >= 0) {
                state.hot = index;
                CloseUp(combo, state, true);
            }
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture while the popup was open. The close is posted, not done
        // here, so the list is not destroyed while it is handling its own message.
        if (state.list == list && reinterpret_cast<HWND>(lParam) != list)
            PostMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(list, &paint);
        RECT client;
        GetClientRect(list, &client);
        FillWithColour(dc, client, COLOR_WINDOW);
        FrameWithColour(dc, client, COLOR_WINDOWTEXT);
        FontScope font(dc, combo);
        const int height = ItemHeight(combo, state);
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            // Rows start inside the 1-pixel frame: with 18-pixel items row 2 runs from 37 to 55.
            // Drawing stops at the first row that begins below the client area.
            const RECT item {1, 1 + int(i) * height, client.right - 1, 1 + int(i + 1) * height};
            if (item.top >= client.bottom)
                break;
            DrawItem(combo, state, dc, int(i), item, int(i) == state.hot ? ODS_SELECTED : 0);
        }
        EndPaint(list, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(list, message, wParam, lParam);
    }
}

// The window is the closed field: one item high within its frame, whatever height it was made
// with (a template gives the height of the field and its dropped list together; the list is a
// window of its own).
void FitFieldHeight(HWND combo, ComboState& state)
{
    RECT rect;
    GetWindowRect(combo, &rect);
    // The item plus 3 pixels above and below; an 18-pixel item gives a field 24 pixels high. The
    // width is kept.
    const int height = ItemHeight(combo, state) + 6;
    if (rect.bottom - rect.top != height)
        SetWindowPos(combo, nullptr, 0, 0, rect.right - rect.left, height,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintField(HWND combo)
{
    ComboState& state = Combos()[combo];
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(combo, &paint);
    RECT client;
    GetClientRect(combo, &client);
    const bool enabled = IsWindowEnabled(combo) != FALSE;
    const bool focused = GetFocus() == combo;
    FillWithColour(dc, client, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    FrameWithColour(dc, client, COLOR_GRAYTEXT);
    const int arrowWidth = GetSystemMetrics(SM_CXVSCROLL);
    RECT arrow {client.right - arrowWidth, client.top, client.right, client.bottom};
    FillWithColour(dc, arrow, COLOR_BTNFACE);
    FrameWithColour(dc, arrow, COLOR_GRAYTEXT);
    const int middleX = (arrow.left + arrow.right) / 2;
    const int middleY = (arrow.top + arrow.bottom) / 2;
    // Four one-pixel rows form the down arrow, each a pixel shorter at both ends than the one
    // above: 7, 5, 3 and 1 pixels wide.
    for (int row = 0; row < 4; ++row) {
        RECT line {middleX - 3 + row, middleY - 2 + row, middleX + 4 - row, middleY - 1 + row};
        FillWithColour(dc, line, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
    RECT field {client.left + 2, client.top + 2, arrow.left - 1, client.bottom - 2};
    FontScope font(dc, combo);
    UINT itemState = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0)
        | (enabled ? 0 : ODS_DISABLED);
    DrawItem(combo, state, dc, state.selection, field, itemState);
    // An owner-drawing parent gets ODS_FOCUS instead and draws its own focus mark.
    if (focused && !IsOwnerDrawn(combo))
        DrawFocusRect(dc, &field);
    EndPaint(combo, &paint);
}

// Called for each combo box created; the lookup makes every call after the first registration do
// nothing, and registers the class again if it has gone.
void RegisterListClass()
{
    WNDCLASSW existing {};
    if (GetClassInfoW(nullptr, kListClass, &existing))
        return;
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &ListProcedure;
    windowClass.lpszClassName = kListClass;
    RegisterClassW(&windowClass);
}

} // namespace

LRESULT ComboBoxProcedure(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        Combos()[combo] = ComboState {};
        RegisterListClass();
        // An owner-drawn field waits for WM_SETFONT, where the parent is asked for the item height
        // and the field is fitted.
        if (!IsOwnerDrawn(combo))
            FitFieldHeight(combo, Combos()[combo]);
        return 0;
    case WM_NCDESTROY:
        if (const auto found = Combos().find(combo); found != Combos().end()) {
            if (found->second.list)
                DestroyWindow(found->second.list);
            Combos().erase(combo);
        }
        ForgetControl(combo);
        break;
    case WM_SETFONT:
        // The font must be stored first, because ItemHeight measures with it. An owner-drawn combo
        // box keeps a height it already has; others drop theirs and measure again.
        SetControlFont(combo, reinterpret_cast<HFONT>(wParam));
        if (!IsOwnerDrawn(combo))
            Combos()[combo].itemHeight = 0;
        ItemHeight(combo, Combos()[combo]); // owner-drawn: the parent measures now, once
        FitFieldHeight(combo, Combos()[combo]);
        if (lParam)
            InvalidateRect(combo, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(ControlFont(combo));
    case WM_GETDLGCODE:
        // IsDialogMessageW reads these flags: it leaves the arrow keys to the combo box and does
        // not treat plain characters typed here as access keys.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        ComboState& state = Combos()[combo];
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        Item item;
        if (IsOwnerDrawn(combo) && (GetWindowLongW(combo, GWL_STYLE) & CBS_HASSTRINGS) == 0)
            item.data = ULONG_PTR(lParam); // without strings the item is its data
        else
            item.text = text ? text : u"";
        // CB_ADDSTRING, a negative index and an index past the end all append.
        int index = message == CB_ADDSTRING ? -1 : int(INT_PTR(wParam));
        if (index < 0 || index > int(state.items.size()))
            index = int(state.items.size());
        state.items.insert(state.items.begin() + index, std::move(item));
        // With item 2 selected, an insertion at 1 makes the selection 3. No selection, -1, is
        // below any index and stays.
        if (state.selection >= index)
            ++state.selection;
        InvalidateRect(combo, nullptr, FALSE);
        return index;
    }
    case CB_RESETCONTENT: {
        ComboState& state = Combos()[combo];
        // Closed before the items go, so an open popup does not outlive its items; the key
        // handling counts on a dropped list having some.
        CloseUp(combo, state, false);
        state.items.clear();
        state.selection = -1;
        InvalidateRect(combo, nullptr, FALSE);
        return 0;
    }
    case CB_GETCOUNT:
        return LRESULT(Combos()[combo].items.size());
    case CB_GETCURSEL:
        return Combos()[combo].selection;
    case CB_SETCURSEL: {
        ComboState& state = Combos()[combo];
        const int index = int(INT_PTR(wParam));
        if (index < -1 || index >= int(state.items.size())) {
            Select(combo, state, -1, false);
            return CB_ERR;
        }
        Select(combo, state, index, false);
        return index;
    }
    case CB_GETITEMDATA:
    case CB_SETITEMDATA:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        ComboState& state = Combos()[combo];
        // As an unsigned value, an index of -1 becomes very large and fails the range check like
        // any other bad index.
        const std::size_t index = std::size_t(wParam);
        if (index >= state.items.size())
            return CB_ERR;
        Item& item = state.items[index];
        if (message == CB_GETITEMDATA)
            return LRESULT(item.data);
        if (message == CB_SETITEMDATA) {
            item.data = ULONG_PTR(lParam);
            return 0;
        }
        if (message == CB_GETLBTEXTLEN)
            return LRESULT(item.text.size());
        // The caller's buffer holds CB_GETLBTEXTLEN + 1 units, as the call's contract says.
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer)
            return CB_ERR;
        std::copy(item.text.begin(), item.text.end(), buffer);
        buffer[item.text.size()] = 0;
        return LRESULT(item.text.size());
    }
    case CB_GETITEMHEIGHT:
        return ItemHeight(combo, Combos()[combo]);
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropDown(combo, Combos()[combo]);
        else
            CloseUp(combo, Combos()[combo], false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return Combos()[combo].list ? TRUE : FALSE;
    case WM_LBUTTONDOWN:
        if (GetFocus() != combo)
            SetFocus(combo);
        if (Combos()[combo].list)
            CloseUp(combo, Combos()[combo], false);
        else
            DropDown(combo, Combos()[combo]);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        ComboState& state = Combos()[combo];
        const bool alt = message == WM_SYSKEYDOWN;
        // While the popup is open it takes all keys: up and down move the hot row without touching
        // the selection, and keys with no meaning here are swallowed.
        if (state.list) {
            if (wParam == VK_RETURN || (alt && wParam == VK_UP) || wParam == kKeyF4) {
                CloseUp(combo, state, true);
            } else if (wParam == VK_ESCAPE) {
                CloseUp(combo, state, false);
            } else if (wParam == VK_UP || wParam == VK_DOWN) {
                const int next = state.hot + (wParam == VK_DOWN ? 1 : -1);
                // From no hot row, -1, down gives 0 and up gives -2, clamped to 0. The upper bound
                // is valid because DropDown does not open an empty list.
                state.hot = std::clamp(next, 0, int(state.items.size()) - 1);
                InvalidateRect(state.list, nullptr, FALSE);
            }
            return 0;
        }
        if ((alt && wParam == VK_DOWN) || wParam == kKeyF4) {
            DropDown(combo, state);
            return 0;
        }
        // Other Alt combinations go on to DefWindowProcW, so system keys keep working.
        if (alt)
            break;
        int next = state.selection;
        if (wParam == VK_DOWN || wParam == VK_RIGHT)
            ++next;
        else if (wParam == VK_UP || wParam == VK_LEFT)
            --next;
        else if (wParam == VK_HOME)
            next = 0;
        else if (wParam == VK_END)
            next = int(state.items.size()) - 1;
        else
            break;
        // With no items the upper bound would be -1, below the lower one, which std::clamp does
        // not allow.
        if (!state.items.empty())
            Select(combo, state, std::clamp(next, 0, int(state.items.size()) - 1), true);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Losing the focus closes the popup without taking the hot item. Both messages repaint,
        // since the field looks different with the focus.
        if (message == WM_KILLFOCUS)
            CloseUp(combo, Combos()[combo], false);
        InvalidateRect(combo, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(combo, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        PaintField(combo);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(combo, message, wParam, lParam);
}

} // namespace dlgcontrols
