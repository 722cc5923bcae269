// Popup menus: objects of this core behind an HMENU, tracked in a window of this core that is
// never activated; the nested loop holds the capture and asks the backend for the keyboard.
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"
#include "platform/win/Monitors.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowClasses.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr const char16_t* kMenuClass = u"#PopupMenu";
constexpr int kPadding = 3;
constexpr int kTextIndent = 20;
constexpr int kSeparatorHeight = 7;

struct Menu {
    std::vector<MenuItem> items;
};

// Menus by handle value; values are never reused, so a destroyed menu's handle fails.
struct MenuTable {
    std::map<std::uintptr_t, std::unique_ptr<Menu>> menus;
    std::uintptr_t next = 0x1000;
};

MenuTable& Menus()
{
    // Allocated once and never deleted, so the table stays usable while static objects are
    // destroyed at exit.
    static MenuTable* table = new MenuTable;
    return *table;
}

Menu* FindMenu(HMENU handle)
{
    const auto found = Menus().menus.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == Menus().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return found->second.get();
}

bool IsSelectable(const MenuItem& item)
{
    return (item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) == 0;
}

// The label without '&' marks ("&&" is a literal '&'), and its access key (0 for none).
std::u16string LabelOf(const std::u16string& text, char16_t* accessKey)
{
    std::u16string label;
    if (accessKey)
        *accessKey = 0;
    // "&Open" gives "Open" with the key 'O'; "A && B" gives "A & B" with none. The first marked
    // character becomes the key, and a lone '&' at the very end stays in the label.
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == u'&' && index + 1 < text.size()) {
            ++index;
            if (text[index] != u'&' && accessKey && *accessKey == 0)
                *accessKey = text[index];
        }
        label += text[index];
    }
    return label;
}

// Only a to z change, 97 becoming 65; other characters are compared as they are.
char16_t Fold(char16_t character)
{
    return character >= u'a' && character <= u'z' ? char16_t(character - 32) : character;
}

// Lives on Track's stack for one run and is reached by the window procedure through GWLP_USERDATA.
// `items` and `itemRects` run in parallel, separators included. `highlighted` and `chosen` are
// indexes, -1 for none; `done` ends the loop with or without a choice.
struct TrackState {
    std::vector<MenuItem> items;
    std::vector<RECT> itemRects;
    HFONT font = nullptr;
    int highlighted = -1;
    int chosen = -1;
    bool done = false;
};

TrackState* StateOf(HWND window)
{
    return reinterpret_cast<TrackState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

int ItemAt(const TrackState& state, POINT point)
{
    // PtInRect leaves out the right and bottom edges, so neighbouring rows never both match; the
    // frame around them gives -1.
    for (std::size_t index = 0; index < state.itemRects.size(); ++index) {
        if (PtInRect(&state.itemRects[index], point))
            return int(index);
    }
    return -1;
}

void Highlight(HWND window, TrackState& state, int index)
{
    // Mouse moves within one row end here, without a repaint for each.
    if (state.highlighted == index)
        return;
    state.highlighted = index;
    InvalidateRect(window, nullptr, TRUE);
}

// The next selectable item from `from` in `step` direction, wrapping around; -1 when none.
int NextSelectable(const TrackState& state, int from, int step)
{
    const int count = int(state.items.size());
    for (int moved = 1; moved <= count; ++moved) {
        // Adding `count` mends the negative remainder: with 5 items, from 0 with step -1, (-1 % 5
        // + 5) % 5 is 4. From -1 with step 1 the search starts at item 0. The last round returns
        // to a valid `from`, so a sole selectable item finds itself.
        const int index = ((from + step * moved) % count + count) % count;
        if (IsSelectable(state.items[std::size_t(index)]))
            return index;
    }
    return -1;
}

// Mouse, Enter and access keys all choose through here; a separator or a greyed or disabled item
// leaves the menu open.
void Choose(TrackState& state, int index)
{
    if (index < 0 || !IsSelectable(state.items[std::size_t(index)]))
        return;
    state.chosen = index;
    state.done = true;
}

void PaintMenu(HWND window)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const HBRUSH background = CreateSolidBrush(RGB(240, 240, 240));
    FillRect(dc, &client, background);
    DeleteObject(background);
    const HBRUSH frame = CreateSolidBrush(RGB(128, 128, 128));
    FrameRect(dc, &client, frame);
    // There is no state before Track stores it or after Track clears it; a paint then shows just
    // the background and frame.
    const TrackState* state = StateOf(window);
    if (state) {
        const HGDIOBJ previousFont = SelectObject(dc, state->font);
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t index = 0; index < state->items.size(); ++index) {
            const MenuItem& item = state->items[index];
            RECT rect = state->itemRects[index];
            if ((item.flags & MF_SEPARATOR) != 0) {
                RECT line {rect.left + 2, (rect.top + rect.bottom) / 2, rect.right - 2,
                    (rect.top + rect.bottom) / 2 + 1};
                FillRect(dc, &line, frame);
                continue;
            }
            if (int(index) == state->highlighted) {
                const HBRUSH highlight = CreateSolidBrush(RGB(0, 120, 215));
                FillRect(dc, &rect, highlight);
                DeleteObject(highlight);
            }
            SetTextColor(dc,
                !IsSelectable(item)                    ? RGB(128, 128, 128)
                    : int(index) == state->highlighted ? RGB(255, 255, 255)
                                                       : RGB(0, 0, 0));
            if ((item.flags & MF_CHECKED) != 0)
                TextOutW(dc, rect.left + 6, rect.top + kPadding, u"\u2713", 1);
            const std::u16string label = LabelOf(item.text, nullptr);
            rect.left += kTextIndent;
            DrawTextW(dc, label.c_str(), int(label.size()), &rect,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // The font belongs to Track, which deletes it after the loop, so it must not stay selected
        // in this DC.
        SelectObject(dc, previousFont);
    }
    DeleteObject(frame);
    EndPaint(window, &paint);
}

LRESULT MenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TrackState* state = StateOf(window);
    switch (message) {
    case WM_PAINT:
        PaintMenu(window);
        return 0;
    case WM_ERASEBKGND:
        // PaintMenu fills the whole client area itself; TRUE keeps BeginPaint from setting fErase.
        return TRUE;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
        if (state) {
            // With the capture held, moves from outside the window arrive too, and their
            // coordinates can be negative. They hit no item and clear the highlight, as do
            // unselectable rows.
            const int index = ItemAt(*state, POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            Highlight(window, *state,
                index >= 0 && IsSelectable(state->items[std::size_t(index)]) ? index : -1);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (state) {
            RECT client;
            GetClientRect(window, &client);
            // A press outside closes the menu without a choice, and is consumed.
            if (!PtInRect(&client, POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
                state->done = true;
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The choice falls on release, so a press can be dragged to another item. A release off
        // the items does nothing.
        if (state)
            Choose(*state, ItemAt(*state, POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!state)
            return 0;
        switch (wParam) {
        case VK_DOWN:
            Highlight(window, *state, NextSelectable(*state, state->highlighted, 1));
            break;
        case VK_UP:
            // With no highlight, stepping up from -1 would land on count - 2; starting from 0
            // wraps to the last item.
            Highlight(window, *state,
                NextSelectable(*state, state->highlighted < 0 ? 0 : state->highlighted, -1));
            break;
        case VK_HOME:
            Highlight(window, *state, NextSelectable(*state, -1, 1));
            break;
        case VK_END:
            Highlight(window, *state, NextSelectable(*state, 0, -1));
            break;
        case VK_RETURN:
            Choose(*state, state->highlighted);
            break;
        case VK_ESCAPE:
            state->done = true;
            break;
        default:
            break;
        }
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (state) {
            for (std::size_t index = 0; index < state->items.size(); ++index) {
                char16_t accessKey = 0;
                LabelOf(state->items[index].text, &accessKey);
                // The first item with this key ends the search, even if Choose turns it down.
                if (accessKey != 0 && Fold(accessKey) == Fold(char16_t(wParam))) {
                    Choose(*state, int(index));
                    break;
                }
            }
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

RECT PlaceMenu(SIZE size, POINT point, UINT flags)
{
    RECT rect {point.x, point.y, point.x + size.cx, point.y + size.cy};
    if ((flags & TPM_RIGHTALIGN) != 0)
        OffsetRect(&rect, -size.cx, 0);
    else if ((flags & TPM_CENTERALIGN) != 0)
        OffsetRect(&rect, -size.cx / 2, 0);
    if ((flags & TPM_BOTTOMALIGN) != 0)
        OffsetRect(&rect, 0, -size.cy);
    else if ((flags & TPM_VCENTERALIGN) != 0)
        OffsetRect(&rect, 0, -size.cy / 2);
    // With the point at y 1000, a height of 200 and a work area from 0 to 1080, the menu would
    // span 1000 to 1200; it flips to 800 to 1000, above the point.
    const RECT work = NearestMonitor(RECT {point.x, point.y, point.x + 1, point.y + 1}).work;
    // Where it does not fit, to the other side of the point; then into the work area.
    if (rect.bottom > work.bottom)
        OffsetRect(&rect, 0, point.y - size.cy - rect.top);
    // Comes after the flip, so a menu taller than the work area keeps its top in view: 1200 high
    // at y 100, it flips to -1100 and is then pulled down to 0. The left edge is treated the same
    // way below.
    if (rect.top < work.top)
        OffsetRect(&rect, 0, work.top - rect.top);
    if (rect.right > work.right)
        OffsetRect(&rect, point.x - size.cx - rect.left, 0);
    if (rect.left < work.left)
        OffsetRect(&rect, work.left - rect.left, 0);
    return rect;
}

// Runs one menu from measuring to cleanup and returns the chosen id, or 0 when it was dismissed or
// no window could be made. It works on a copy of the items, since messages dispatched by the
// nested loop may change or destroy the menu.
UINT_PTR Track(const Menu& menu, UINT flags, POINT point, HWND owner)
{
    WindowCore& core = WindowCore::Get();
    if (!FindWindowClass(kMenuClass)) {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &MenuProcedure;
        windowClass.lpszClassName = kMenuClass;
        RegisterClassW(&windowClass);
    }
    TrackState state;
    state.items = menu.items;
    LOGFONTW logFont;
    GetIconTitleLogFont(&logFont);
    state.font = CreateFontIndirectW(&logFont);
    const HDC measure = GetDC(nullptr);
    const HGDIOBJ previousFont = SelectObject(measure, state.font);
    TEXTMETRICW metrics {};
    GetTextMetricsW(measure, &metrics);
    const int itemHeight = metrics.tmHeight + 2 * kPadding;
    int width = 0;
    // Starts below the top frame line. With a text height of 16 a row takes 22, so two rows and a
    // separator end at 1 + 22 + 7 + 22 = 52, and the window is 53 high with the bottom line. Right
    // edges are filled in once the widest label is known.
    int y = 1;
    for (const MenuItem& item : state.items) {
        const int height = (item.flags & MF_SEPARATOR) != 0 ? kSeparatorHeight : itemHeight;
        const std::u16string label = LabelOf(item.text, nullptr);
        SIZE size {0, 0};
        GetTextExtentPoint32W(measure, label.c_str(), int(label.size()), &size);
        width = std::max<int>(width, size.cx);
        state.itemRects.push_back(RECT {1, y, 0, y + height});
        y += height;
    }
    SelectObject(measure, previousFont);
    ReleaseDC(nullptr, measure);
    // One indent on the left, where the check mark goes, one on the right, and a pixel for each
    // side of the frame.
    width += kTextIndent * 2 + 2;
    for (RECT& rect : state.itemRects)
        rect.right = width - 1;
    const RECT placed = PlaceMenu(SIZE {width, y + 1}, point, flags);

    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
        kMenuClass, u"", WS_POPUP, placed.left, placed.top, placed.right - placed.left,
        placed.bottom - placed.top, owner, nullptr, nullptr, nullptr);
    if (!window) {
        DeleteObject(state.font);
        return 0;
    }
    core.RecordTrackedMenu(TrackedMenuRecord {menu.items, flags, point, placed});
    // From here the window procedure uses this stack object, so the pointer must be cleared before
    // Track returns.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    ShowWindow(window, SW_SHOWNA);
    SetCapture(window);
    const HostId host = core.Peek(window)->host;
    if (core.Backend())
        core.Backend()->GrabKeyboard(host);
    core.SetTrackingMenu(window);

    // Remembered so that a menu opened while the application is inactive is not closed at once;
    // only losing activity ends it.
    const bool appWasActive = core.IsAppActive();
    bool quit = false;
    int quitCode = 0;
    MSG message;
    while (!state.done && IsWindow(window)) {
        if (core.CaptureHandle() != window || (appWasActive && !core.IsAppActive()))
            break; // WM_CANCELMODE, a lost capture or the application's deactivation
        // The null window filter lets the thread's other windows go on working while the menu is
        // open. An empty queue waits in WaitForWork, and false from it ends the tracking.
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!core.WaitForWork())
                break;
            continue;
        }
        // PM_REMOVE has taken WM_QUIT off the queue, so it is kept and posted again after the
        // cleanup; otherwise the outer message loop would miss it.
        if (message.message == WM_QUIT) {
            quit = true;
            quitCode = int(message.wParam);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    core.SetTrackingMenu(nullptr);
    if (core.Backend())
        core.Backend()->UngrabKeyboard();
    // The loop may have ended because another window took the capture, and that one must keep it.
    if (core.CaptureHandle() == window)
        ReleaseCapture();
    if (IsWindow(window)) {
        // Cleared first, because DestroyWindow sends messages to the procedure, which must then
        // find no state.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    DeleteObject(state.font);
    if (quit)
        PostQuitMessage(quitCode);
    return state.chosen >= 0 ? state.items[std::size_t(state.chosen)].id : 0;
}

} // namespace

HMENU CreatePopupMenu()
{
    MenuTable& table = Menus();
    const std::uintptr_t value = table.next++;
    table.menus[value] = std::make_unique<Menu>();
    return reinterpret_cast<HMENU>(value);
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text)
{
    Menu* menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    MenuItem item;
    item.flags = flags;
    item.id = id;
    // A separator drops its text, so it has no access key and does not widen the menu.
    if ((flags & MF_SEPARATOR) == 0 && text)
        item.text = text;
    menu->items.push_back(std::move(item));
    return TRUE;
}

int GetMenuItemCount(HMENU handle)
{
    const Menu* menu = FindMenu(handle);
    return menu ? int(menu->items.size()) : -1;
}

BOOL DestroyMenu(HMENU handle)
{
    if (!FindMenu(handle))
        return FALSE;
    Menus().menus.erase(reinterpret_cast<std::uintptr_t>(handle));
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND owner, TPMPARAMS*)
{
    WindowCore& core = WindowCore::Get();
    const Menu* menu = FindMenu(handle);
    if (!menu || !core.Find(owner))
        return FALSE;
    // The nested loop dispatches messages, so a handler can get here while a menu is still open;
    // the second one is refused.
    if (core.Peek(core.TrackingMenu())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE; // another menu is tracking
    }
    UINT_PTR chosen = 0;
    // A handler, if set, answers in place of Track, without a window or loop; its record carries
    // an empty placement rectangle.
    if (const WindowCore::PopupMenuHandler& handler = core.PopupMenuStandIn()) {
        chosen = handler(menu->items, flags, POINT {x, y});
        core.RecordTrackedMenu(TrackedMenuRecord {menu->items, flags, POINT {x, y}, {}});
    } else {
        chosen = Track(*menu, flags, POINT {x, y}, owner);
    }
    // The id is the result here and no WM_COMMAND goes out. Zero means no choice, so an item with
    // id 0 looks like a dismissal.
    if ((flags & TPM_RETURNCMD) != 0)
        return BOOL(chosen);
    // Posted, not sent, so the owner handles the command after this call; it may have been
    // destroyed during the tracking, hence the check.
    if (chosen != 0 && (flags & TPM_NONOTIFY) == 0 && IsWindow(owner))
        PostMessageW(owner, WM_COMMAND, WPARAM(chosen), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
