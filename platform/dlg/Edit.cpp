// "EDIT": a single-line edit (ES_AUTOHSCROLL scrolls the text to keep the caret in view) with
// caret, selection by mouse and Shift+keys, Home, End, arrows, Backspace, Delete, Ctrl+A, cut,
// copy and paste through the clipboard and a text limit. A multi-line edit takes Enter as text.
// Input method characters arrive as WM_CHAR like any other.

#include "platform/dlg/DialogControls.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/FormatSet.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace dlgcontrols {

namespace {

// Pixels between the client's left edge and unscrolled text, and the least gap above the text.
constexpr int kMargin = 2;

// Caret and anchor are indexes in UTF-16 units from 0 to text.size(). Equal values mean no
// selection, and the caret may lie on either side of the anchor. Code that shortens the text must
// reset both, since they index it unchecked.
struct EditState {
    std::u16string text;
    std::size_t caret = 0;
    std::size_t anchor = 0; // the other end of the selection
    // Counted in UTF-16 units and enforced by ReplaceSelection alone; WM_CREATE and WM_SETTEXT
    // store longer text uncut.
    std::size_t limit = 30000;
    int scroll = 0; // pixels of text scrolled out on the left
    // True from button down to button up; mouse moves extend the selection only meanwhile.
    bool selecting = false;
};

// Looking up a window with [] creates a default state for it. A reference stays valid while other
// edits come and go, because std::map does not move its entries, and ends when WM_NCDESTROY erases
// this one. The map itself is never deleted.
std::map<HWND, EditState>& Edits()
{
    static auto* edits = new std::map<HWND, EditState>;
    return *edits;
}

DWORD StyleOf(HWND edit)
{
    return DWORD(GetWindowLongW(edit, GWL_STYLE));
}

std::size_t SelectionStart(const EditState& state)
{
    return std::min(state.caret, state.anchor);
}

std::size_t SelectionEnd(const EditState& state)
{
    return std::max(state.caret, state.anchor);
}

// Widths of the text's prefixes, measured with the control's font.
int PrefixWidth(HWND edit, const std::u16string& text, std::size_t count)
{
    const HDC dc = GetDC(edit);
    int width = 0;
    {
        // The inner block ends the font scope before ReleaseDC, while the DC is still valid.
        FontScope font(dc, edit);
        SIZE size {0, 0};
        GetTextExtentPoint32W(dc, text.c_str(), int(count), &size);
        width = size.cx;
    }
    ReleaseDC(edit, dc);
    return width;
}

// The caret position nearest to x (client coordinates).
std::size_t PositionAt(HWND edit, const EditState& state, int x)
{
    // Turns client x into a distance from the start of the text: x 50 with 30 pixels scrolled out
    // gives 50 - 2 + 30 = 78.
    const int target = x - kMargin + state.scroll;
    std::size_t best = 0;
    int bestDistance = std::abs(target);
    for (std::size_t i = 1; i <= state.text.size(); ++i) {
        const int distance = std::abs(PrefixWidth(edit, state.text, i) - target);
        // The strict comparison gives a tie to the earlier position: with prefix widths 0, 8 and
        // 16 and target 12, position 1 wins over 2.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Scrolls by the least amount that brings the caret into view. With 100 visible pixels and scroll
// 0, a caret at 130 gives scroll 30; moving it back to 20 then gives scroll 20. Without
// ES_AUTOHSCROLL the text stays at scroll 0.
void KeepCaretVisible(HWND edit, EditState& state)
{
    RECT client;
    GetClientRect(edit, &client);
    // At least 1, so a control narrower than its margins still gets a positive width.
    const int visible = std::max<int>(1, client.right - client.left - 2 * kMargin);
    const int caretX = PrefixWidth(edit, state.text, state.caret);
    if ((StyleOf(edit) & ES_AUTOHSCROLL) == 0) {
        state.scroll = 0;
        return;
    }
    if (caretX - state.scroll > visible)
        state.scroll = caretX - visible;
    if (caretX < state.scroll)
        state.scroll = caretX;
}

// Call after text, caret and anchor are updated. The window core's copy of the text is set through
// DefWindowProcW directly, because sending WM_SETTEXT would re-enter EditProcedure, reset the
// caret and come back here. The parent is told last, so its EN_CHANGE handler reads the new text.
void Changed(HWND edit, EditState& state, bool notify)
{
    KeepCaretVisible(edit, state);
    DefWindowProcW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.text.c_str()));
    InvalidateRect(edit, nullptr, FALSE);
    if (notify)
        NotifyParent(edit, EN_CHANGE);
}

// For changes of caret or selection only: scrolls and repaints, without EN_CHANGE.
void Moved(HWND edit, EditState& state)
{
    KeepCaretVisible(edit, state);
    InvalidateRect(edit, nullptr, FALSE);
}

// Replaces the selection with `text` as far as the limit allows; false when nothing fit.
bool ReplaceSelection(HWND edit, EditState& state, std::u16string_view text, bool notify)
{
    const std::size_t start = SelectionStart(state);
    const std::size_t end = SelectionEnd(state);
    // The selection's units count as free, since they are about to go: limit 10, 9 units of text
    // and 3 selected leave 10 - 6 = 4. The inner min keeps the unsigned subtraction from wrapping
    // when the text is already longer than the limit.
    const std::size_t room = state.limit - std::min(state.limit, state.text.size() - (end - start));
    std::u16string_view inserted = text.substr(0, std::min(text.size(), room));
    // The size test confines this to text cut by the limit. A lone high surrogate arriving as one
    // WM_CHAR is not cut, so it goes in and its low half can follow.
    if (!inserted.empty() && inserted.size() < text.size() && inserted.back() >= 0xD800
        && inserted.back() <= 0xDBFF)
        inserted.remove_suffix(1); // never half a surrogate pair
    // Sent before the text changes, so the parent still sees the old text here.
    if (inserted.size() < text.size())
        NotifyParent(edit, EN_MAXTEXT);
    // An empty insertion with a selection goes on and deletes it; that is how Delete, Backspace
    // and cut work.
    if (inserted.empty() && start == end)
        return false;
    state.text.replace(start, end - start, inserted);
    state.caret = state.anchor = start + inserted.size();
    Changed(edit, state, notify);
    return true;
}

void Copy(HWND edit, const EditState& state)
{
    const std::size_t start = SelectionStart(state);
    const std::size_t end = SelectionEnd(state);
    // An empty selection leaves the clipboard as it was, and a password's text is not put there.
    if (start == end || (StyleOf(edit) & ES_PASSWORD) != 0)
        return;
    const std::u16string part = state.text.substr(start, end - start);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(char16_t));
    if (!memory)
        return;
    if (auto* bytes = static_cast<char16_t*>(GlobalLock(memory))) {
        std::copy(part.begin(), part.end(), bytes);
        bytes[part.size()] = 0;
        GlobalUnlock(memory);
    }
    if (OpenClipboard(edit)) {
        EmptyClipboard();
        // On success the clipboard owns the block and it must not be freed here; on failure it is
        // still ours.
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
        CloseClipboard();
    } else {
        GlobalFree(memory);
    }
}

void Paste(HWND edit, EditState& state)
{
    if ((StyleOf(edit) & ES_READONLY) != 0 || !OpenClipboard(edit))
        return;
    std::u16string text;
    // The block belongs to the clipboard, so it is copied out before CloseClipboard and not freed.
    if (const HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        const auto* bytes = static_cast<const char16_t*>(GlobalLock(memory));
        const std::size_t units = GlobalSize(memory) / sizeof(char16_t);
        if (bytes) {
            std::size_t length = 0;
            while (length < units && bytes[length])
                ++length; // bounded by the block, terminated or not
            text.assign(bytes, length);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    // A single-line edit takes only the first line: "one\r\ntwo" pastes as "one".
    if ((StyleOf(edit) & ES_MULTILINE) == 0) {
        const std::size_t lineEnd = text.find_first_of(u"\r\n");
        if (lineEnd != std::u16string::npos)
            text.resize(lineEnd);
    }
    // Runs with the clipboard closed again, so an EN_CHANGE handler can open it.
    ReplaceSelection(edit, state, text, true);
}

void Paint(HWND edit)
{
    EditState& state = Edits()[edit];
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(edit, &paint);
    RECT client;
    GetClientRect(edit, &client);
    const bool enabled = IsWindowEnabled(edit) != FALSE;
    const bool readOnly = (StyleOf(edit) & ES_READONLY) != 0;
    FillWithColour(dc, client, enabled && !readOnly ? COLOR_WINDOW : COLOR_BTNFACE);
    FrameWithColour(dc, client, COLOR_GRAYTEXT);
    FontScope font(dc, edit);
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    std::u16string shown = state.text;
    // One star per unit keeps the length, so caret and selection indexes fit the shown text too.
    if ((StyleOf(edit) & ES_PASSWORD) != 0)
        shown.assign(shown.size(), u'*');
    // Centres the line: a 24 pixel client and a 16 pixel font give y = 4. A font too tall for the
    // client starts at the margin.
    const int y = std::max<int>(kMargin, (client.bottom - client.top - metrics.tmHeight) / 2);
    const int x = kMargin - state.scroll;
    RECT inner = client;
    InflateRect(&inner, -1, -1);
    // Clips one pixel inside the client, so scrolled text does not run over the frame.
    const HRGN clip = CreateRectRgnIndirect(&inner);
    SelectClipRgn(dc, clip);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOutW(dc, x, y, shown.c_str(), int(shown.size()));
    const bool focused = GetFocus() == edit;
    const std::size_t start = SelectionStart(state);
    const std::size_t end = SelectionEnd(state);
    // The selected part is drawn a second time over the whole line, in highlight colours, and only
    // with the focus. Positions are measured on the shown text, so they match the stars of a
    // password.
    if (focused && start != end) {
        const int left = x + PrefixWidth(edit, shown, start);
        const int right = x + PrefixWidth(edit, shown, end);
        RECT band {left, y, right, y + metrics.tmHeight};
        FillWithColour(dc, band, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutW(dc, left, y, shown.c_str() + start, int(end - start));
    }
    if (focused) {
        // The caret the user sees is this one pixel bar; the one created at WM_SETFOCUS is only
        // moved along with it.
        const int caretX = x + PrefixWidth(edit, shown, state.caret);
        RECT caret {caretX, y, caretX + 1, y + metrics.tmHeight};
        FillWithColour(dc, caret, COLOR_WINDOWTEXT);
        SetCaretPos(caretX, y);
    }
    // The region is taken out of the DC before it is deleted.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    EndPaint(edit, &paint);
}

// Answers true when the key is used up, even if nothing changed, such as Left at position 0; false
// passes it on to DefWindowProcW.
bool KeyDown(HWND edit, EditState& state, WPARAM key)
{
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool readOnly = (StyleOf(edit) & ES_READONLY) != 0;
    // Without Shift the anchor follows the caret, which drops the selection; with Shift it stays
    // and the selection grows or shrinks.
    const auto moveTo = [&](std::size_t position) {
        state.caret = position;
        if (!shift)
            state.anchor = position;
        Moved(edit, state);
    };
    // Checks the bound itself, so callers may ask about a position past the end.
    const auto isLow = [&](std::size_t at) {
        return at < state.text.size() && state.text[at] >= 0xDC00 && state.text[at] <= 0xDFFF;
    };
    switch (key) {
    case VK_LEFT:
        // A plain arrow with a selection goes to that side's edge instead of moving one character.
        if (!shift && state.caret != state.anchor)
            moveTo(SelectionStart(state));
        else if (state.caret > 0)
            moveTo(state.caret - (state.caret >= 2 && isLow(state.caret - 1) ? 2 : 1));
        return true;
    case VK_RIGHT:
        if (!shift && state.caret != state.anchor)
            moveTo(SelectionEnd(state));
        else if (state.caret < state.text.size())
            moveTo(state.caret + (isLow(state.caret + 1) ? 2 : 1));
        return true;
    case VK_HOME:
        moveTo(0);
        return true;
    case VK_END:
        moveTo(state.text.size());
        return true;
    case VK_DELETE:
        if (readOnly)
            return true;
        // Shift+Delete is cut.
        if (shift) {
            Copy(edit, state);
            ReplaceSelection(edit, state, u"", true);
        } else if (state.caret == state.anchor && state.caret < state.text.size()) {
            // Selects the next character, both halves of a pair, then deletes it as a selection.
            state.anchor = state.caret + (isLow(state.caret + 1) ? 2 : 1);
            ReplaceSelection(edit, state, u"", true);
        } else {
            ReplaceSelection(edit, state, u"", true);
        }
        return true;
    case VK_INSERT:
        if (control)
            Copy(edit, state);
        else if (shift && !readOnly)
            Paste(edit, state);
        return true;
    default:
        break;
    }
    if (!control)
        return false;
    switch (key) {
    case 'A':
        state.anchor = 0;
        state.caret = state.text.size();
        Moved(edit, state);
        return true;
    case 'C':
        Copy(edit, state);
        return true;
    case 'X':
        Copy(edit, state);
        // In a read-only edit Ctrl+X only copies.
        if (!readOnly)
            ReplaceSelection(edit, state, u"", true);
        return true;
    case 'V':
        if (!readOnly)
            Paste(edit, state);
        return true;
    default:
        return false;
    }
}

void Character(HWND edit, EditState& state, char16_t character)
{
    if ((StyleOf(edit) & ES_READONLY) != 0)
        return;
    // Backspace selects the character before the caret, then deletes it like any selection; at
    // position 0 without a selection nothing changes.
    if (character == 0x08) {
        if (state.caret == state.anchor && state.caret > 0)
            state.anchor = state.caret
                - (state.caret >= 2 && state.text[state.caret - 1] >= 0xDC00
                            && state.text[state.caret - 1] <= 0xDFFF
                        ? 2
                        : 1);
        ReplaceSelection(edit, state, u"", true);
        return;
    }
    const bool multiLine = (StyleOf(edit) & ES_MULTILINE) != 0;
    if (character == u'\r' && multiLine) {
        ReplaceSelection(edit, state, u"\r\n", true);
        return;
    }
    // Enter in a single-line edit also ends here and is dropped.
    if (character < 0x20 || character == 0x7F)
        return; // control characters (Ctrl+A ...) come as keys
    const char16_t text[1] = {character};
    ReplaceSelection(edit, state, std::u16string_view(text, 1), true);
}

} // namespace

LRESULT EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        EditState& state = Edits()[edit];
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        state.text = create && create->lpszName ? create->lpszName : u"";
        state.caret = state.anchor = 0;
        return 0;
    }
    case WM_NCDESTROY:
        Edits().erase(edit);
        ForgetControl(edit);
        break;
    case WM_SETFONT:
        SetControlFont(edit, reinterpret_cast<HFONT>(wParam));
        if (lParam)
            InvalidateRect(edit, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(ControlFont(edit));
    case WM_GETDLGCODE: {
        // DLGC_HASSETSEL tells the dialog that the control understands EM_SETSEL.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if ((StyleOf(edit) & ES_MULTILINE) != 0) {
            // lParam is the message the dialog asks about, or null for a general question.
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            // Enter is text here; Esc and Tab still belong to the dialog.
            if (!key || key->wParam == VK_RETURN)
                code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_SETTEXT: {
        EditState& state = Edits()[edit];
        state.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        // Reset before Changed, which measures the text up to the caret; an old index could lie
        // past the end of a shorter text.
        state.caret = state.anchor = 0;
        state.scroll = 0;
        Changed(edit, state, true);
        return TRUE;
    }
    case EM_GETSEL: {
        const EditState& state = Edits()[edit];
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(SelectionStart(state));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(SelectionEnd(state));
        // The result holds 16 bits per position, so positions above 65535 come back whole only
        // through the pointers.
        return LRESULT(MAKELONG(SelectionStart(state), SelectionEnd(state)));
    }
    case EM_SETSEL: {
        EditState& state = Edits()[edit];
        const std::size_t size = state.text.size();
        // A negative position means the end, so 0 and -1 select everything; with 5 units of text,
        // 2 and 100 become 2 and 5.
        const auto clampPosition = [size](LONG_PTR value) {
            return value < 0 ? size : std::min<std::size_t>(std::size_t(value), size);
        };
        // Going through int makes a 32-bit 0xFFFFFFFF count as -1, like the full-width value.
        const LONG_PTR start = LONG_PTR(INT_PTR(int(wParam)));
        const LONG_PTR end = LONG_PTR(lParam);
        if (start == -1) {
            state.anchor = state.caret; // -1 removes the selection
        } else {
            state.anchor = clampPosition(start);
            state.caret = clampPosition(end);
        }
        Moved(edit, state);
        return 0;
    }
    case EM_REPLACESEL:
        // Works in a read-only edit too, as ES_READONLY is tested where keys, characters and
        // pastes come in.
        ReplaceSelection(edit, Edits()[edit], lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"", true);
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already longer is not cut.
        Edits()[edit].limit = wParam == 0 ? 0x7FFFFFFE : std::size_t(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(Edits()[edit].limit);
    case WM_KEYDOWN:
        if (KeyDown(edit, Edits()[edit], wParam))
            return 0;
        break;
    case WM_CHAR:
        Character(edit, Edits()[edit], char16_t(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        EditState& state = Edits()[edit];
        // Focus comes first, so a selection the parent sets on EN_SETFOCUS gives way to the
        // click's.
        if (GetFocus() != edit)
            SetFocus(edit);
        state.caret = PositionAt(edit, state, GET_X_LPARAM(lParam));
        if ((GetKeyState(VK_SHIFT) & 0x8000) == 0)
            state.anchor = state.caret;
        // A double click selects the whole text, not a word.
        if (message == WM_LBUTTONDBLCLK) {
            state.anchor = 0;
            state.caret = state.text.size();
        }
        state.selecting = true;
        // Capture keeps moves coming when the drag leaves the control; Moved then scrolls to
        // follow the caret.
        SetCapture(edit);
        Moved(edit, state);
        return 0;
    }
    case WM_MOUSEMOVE: {
        EditState& state = Edits()[edit];
        if (state.selecting && GetCapture() == edit) {
            state.caret = PositionAt(edit, state, GET_X_LPARAM(lParam));
            Moved(edit, state);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        Edits()[edit].selecting = false;
        if (GetCapture() == edit)
            ReleaseCapture();
        return 0;
    case WM_SETFOCUS: {
        RECT client;
        GetClientRect(edit, &client);
        CreateCaret(edit, nullptr, 1, client.bottom - client.top);
        InvalidateRect(edit, nullptr, FALSE);
        NotifyParent(edit, EN_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS:
        DestroyCaret();
        InvalidateRect(edit, nullptr, FALSE);
        NotifyParent(edit, EN_KILLFOCUS);
        return 0;
    // The colours depend on the enabled state.
    case WM_ENABLE:
        InvalidateRect(edit, nullptr, FALSE);
        return 0;
    // Paint fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Paint(edit);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(edit, message, wParam, lParam);
}

} // namespace dlgcontrols
