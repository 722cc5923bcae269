// "BUTTON": push and default push buttons, auto and plain radio buttons, auto check boxes and group
// boxes.

#include "platform/dlg/DialogControls.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/text/Text.h"

#include <map>

namespace dlgcontrols {

namespace {

// The part of a button that its window does not hold. The kind is not kept here, because
// BM_SETSTYLE can change it; KindOf reads it afresh from the window style.
struct ButtonState {
    WPARAM check = BST_UNCHECKED;
    bool pushed = false; // held down by the mouse or the space bar
};

// The map is never destroyed, so messages that arrive while the program exits still find it.
// Indexing it with an unknown handle adds an unchecked, unpushed entry.
std::map<HWND, ButtonState>& Buttons()
{
    static auto* buttons = new std::map<HWND, ButtonState>;
    return *buttons;
}

DWORD KindOf(HWND button)
{
    // The kind is a number within these bits, not a set of flags, so it has to be compared as a
    // whole.
    return DWORD(GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsRadio(DWORD kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsCheckBox(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

// Unchecks the other radio buttons of the button's group (WS_GROUP to WS_GROUP).
void UncheckGroup(HWND button)
{
    const HWND parent = GetParent(button);
    HWND first = button;
    // Walks back to the control that starts the group, which may be the button itself. Without any
    // WS_GROUP before it, the group starts at the first sibling.
    while ((GetWindowLongW(first, GWL_STYLE) & WS_GROUP) == 0) {
        const HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The first control's own WS_GROUP opens the group; the next one found ends it. With
        // siblings 1 to 4, WS_GROUP on 1 and 4 and a click on 3, the loop visits 1 and 2, passes
        // over 3 and stops at 4.
        if (sibling != first && (GetWindowLongW(sibling, GWL_STYLE) & WS_GROUP) != 0)
            break;
        if (sibling != button && GetParent(sibling) == parent) {
            WCHAR className[16];
            GetClassNameW(sibling, className, 16);
            // Other classes can sit inside a group, and check boxes share this class, so both the
            // class and the kind are tested before the message goes out.
            if (std::u16string_view(className) == u"BUTTON" && IsRadio(KindOf(sibling)))
                SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// The check marks change before the parent is told, so its BN_CLICKED handler reads the new state.
// The plain radio and check box kinds only notify and leave the marks to the parent. The handler
// may destroy the button, so callers return right after this without touching its state.
void Click(HWND button)
{
    const DWORD kind = KindOf(button);
    if (kind == BS_AUTOCHECKBOX) {
        // Anything other than BST_CHECKED goes to checked, so an indeterminate box becomes
        // checked, not cleared.
        SendMessageW(button, BM_SETCHECK, Buttons()[button].check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(button);
    }
    NotifyParent(button, BN_CLICKED);
}

// A radio button's round mark in its square: a ring, white inside, with a dot when checked.
void PaintRadioMark(HDC dc, const RECT& mark, bool enabled, bool checked)
{
    const COLORREF ring = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF inside = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    const COLORREF dot = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const int size = mark.right - mark.left;
    // The middle of the pixel indices: for size 13 they run from 0 to 12, so the centre is 6 and
    // the outer radius 6.5.
    const double centre = (size - 1) / 2.0;
    const double outer = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            // This is the squared distance, so each radius below is squared too and no root is
            // needed. At size 13 on the middle row, x = 0 gives 36, above 5.3 squared (28.09), so
            // ring; x = 1 gives 25, so inside; x = 4 gives 4, within 2.6 squared (6.76), so dot.
            // The corner gives 72, beyond 42.25, and is left alone.
            const double distance = dx * dx + dy * dy;
            COLORREF colour;
            if (distance > outer * outer)
                continue; // outside: the button's face shows
            if (distance > (outer - 1.2) * (outer - 1.2))
                colour = ring;
            else if (checked && distance <= 2.6 * 2.6)
                colour = dot;
            else
                colour = inside;
            SetPixel(dc, mark.left + x, mark.top + y, colour);
        }
    }
}

// Draws the whole button from its style, text and stored state, so a handler that changes one of
// these only has to invalidate the window. Each way out must call EndPaint, the two early returns
// for group boxes included.
void Paint(HWND button)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(button, &paint);
    RECT client;
    GetClientRect(button, &client);
    const DWORD kind = KindOf(button);
    const ButtonState& state = Buttons()[button];
    const bool enabled = IsWindowEnabled(button) != FALSE;
    const bool focused = GetFocus() == button;
    // A group box is a frame around other controls, usually above them in the z-order: it draws
    // its frame and caption only and leaves its inside to the parent and the controls there.
    if (kind != BS_GROUPBOX)
        FillWithColour(dc, client, COLOR_BTNFACE);
    FontScope font(dc, button);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const std::u16string text = WindowText(button);
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    RECT label = client;
    if (kind == BS_GROUPBOX) {
        RECT frame = client;
        // Lowers the top edge by half a text line so that it runs through the middle of the
        // caption: 8 pixels for a 16-pixel font.
        frame.top += metrics.tmHeight / 2;
        FrameWithColour(dc, frame, COLOR_GRAYTEXT);
        // Without a caption there is no gap to cut, and the frame stays whole.
        if (text.empty()) {
            EndPaint(button, &paint);
            return;
        }
        RECT caption {client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
        SIZE size {0, 0};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        // Text width plus 4 leaves 2 pixels on each side once centred, and the limit keeps the
        // caption 8 pixels from the right edge. A 50-pixel text in a wide box spans 8 to 62.
        caption.right = std::min<LONG>(caption.right, caption.left + size.cx + 4);
        // Painted over the frame to open a gap in its top line, so it must come after the frame
        // and before the text.
        FillWithColour(dc, caption, COLOR_BTNFACE);
        DrawTextW(dc, text.c_str(), int(text.size()), &caption, DT_CENTER | DT_SINGLELINE);
        EndPaint(button, &paint);
        return;
    }
    if (IsRadio(kind) || IsCheckBox(kind)) {
        const int box = 13;
        // Centres the mark vertically; a client area starts at 0, so no offset is added. A height
        // of 21 gives top 4 and bottom 17.
        const int top = (client.bottom - client.top - box) / 2;
        RECT mark {client.left, top, client.left + box, top + box};
        if (IsRadio(kind)) {
            PaintRadioMark(dc, mark, enabled, state.check == BST_CHECKED);
        } else {
            FillWithColour(dc, mark, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
            FrameWithColour(dc, mark, COLOR_WINDOWTEXT);
            if (state.check == BST_CHECKED) {
                RECT inner = mark;
                // Leaves a filled square of 7 pixels inside the box of 13.
                InflateRect(&inner, -3, -3);
                FillWithColour(dc, inner, enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            }
        }
        label.left = mark.right + 4;
        DrawTextW(dc, text.c_str(), int(text.size()), &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        FrameWithColour(dc, client, COLOR_WINDOWTEXT);
        // A second frame one pixel further in makes the default button's border two pixels thick.
        if (kind == BS_DEFPUSHBUTTON) {
            RECT inner = client;
            InflateRect(&inner, -1, -1);
            FrameWithColour(dc, inner, COLOR_WINDOWTEXT);
        }
        // Moves only the text, down and right by a pixel, to show the press.
        if (state.pushed)
            OffsetRect(&label, 1, 1);
        DrawTextW(dc, text.c_str(), int(text.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (focused) {
        RECT mark = client;
        InflateRect(&mark, -3, -3);
        if (IsRadio(kind) || IsCheckBox(kind)) {
            // Around the text, clear of its letters.
            SIZE size {0, 0};
            GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
            const LONG middle = (client.top + client.bottom) / 2;
            // One pixel larger than the text on each side. For a client height of 21 and text 16
            // high, the middle is 10 and the mark runs from 1 to 19. Long text would carry it past
            // the button, hence the clipping below.
            mark = RECT {label.left - 1, middle - size.cy / 2 - 1, label.left + size.cx + 1,
                middle - size.cy / 2 + size.cy + 1};
            IntersectRect(&mark, &mark, &client);
        }
        // DrawFocusRect inverts what is there, so a second call on the same pixels would erase the
        // mark. The fill at the start of each paint prevents that.
        DrawFocusRect(dc, &mark);
    }
    EndPaint(button, &paint);
}

} // namespace

LRESULT ButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        Buttons()[button] = ButtonState {};
        // A group box lies above the controls it frames: the mouse goes through it to them.
        if (KindOf(button) == BS_GROUPBOX)
            SetWindowLongW(button, GWL_EXSTYLE, GetWindowLongW(button, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return 0;
    // The last message a window gets. Dropping the entry here keeps a later window with the same
    // handle value from meeting old state.
    case WM_NCDESTROY:
        Buttons().erase(button);
        ForgetControl(button);
        break;
    case WM_SETFONT:
        SetControlFont(button, reinterpret_cast<HFONT>(wParam));
        if (lParam)
            InvalidateRect(button, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(ControlFont(button));
    // Tells the dialog's keyboard handling what it is dealing with: which button has the default
    // frame, which could take it, and which are radio buttons for the arrow keys.
    case WM_GETDLGCODE: {
        const DWORD kind = KindOf(button);
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(kind))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case BM_GETCHECK:
        return LRESULT(Buttons()[button].check);
    case BM_SETCHECK:
        // Repaints only on a real change and sends no BN_CLICKED, so Click and UncheckGroup can
        // use it without setting off further clicks.
        if (Buttons()[button].check != wParam) {
            Buttons()[button].check = wParam;
            InvalidateRect(button, nullptr, FALSE);
        }
        return 0;
    case BM_GETSTATE: {
        const ButtonState& state = Buttons()[button];
        // The check value and the two flags use separate bits, so they combine: checked (1) with
        // focus (8) gives 9.
        return LRESULT(state.check) | (state.pushed ? BST_PUSHED : 0)
            | (GetFocus() == button ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        Buttons()[button].pushed = wParam != 0;
        InvalidateRect(button, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE: {
        const DWORD style = DWORD(GetWindowLongW(button, GWL_STYLE));
        // Swaps the kind bits alone, so WS_GROUP, WS_TABSTOP and the other style bits stay as they
        // were.
        SetWindowLongW(button, GWL_STYLE, LONG((style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK)));
        if (lParam)
            InvalidateRect(button, nullptr, FALSE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(button))
            Click(button);
        return 0;
    // The second press of a double click can arrive as its own message; treating it as a normal
    // press lets fast clicks on a check box toggle it each time.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (KindOf(button) == BS_GROUPBOX)
            return 0;
        // With the capture, the release comes here even when the mouse has left the button.
        SetCapture(button);
        // A button without WS_TABSTOP is pressed without taking the focus. Radio buttons are
        // excepted, as usually just one in a group carries that style.
        if ((GetWindowLongW(button, GWL_STYLE) & WS_TABSTOP) != 0 || IsRadio(KindOf(button)))
            SetFocus(button);
        Buttons()[button].pushed = true;
        InvalidateRect(button, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        // Without the capture, the press did not start on this button, so the release is not a
        // click.
        if (GetCapture() != button)
            return 0;
        ReleaseCapture();
        ButtonState& state = Buttons()[button];
        // Remembered before the flag is cleared, because the button has to look released before
        // Click runs the parent's handler.
        const bool wasPushed = state.pushed;
        state.pushed = false;
        InvalidateRect(button, nullptr, FALSE);
        RECT client;
        GetClientRect(button, &client);
        const POINT point {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Releasing outside the button cancels the click. The coordinates are signed, so a point
        // to the left of or above the button is negative and fails the test.
        if (wasPushed && PtInRect(&client, point))
            Click(button);
        return 0;
    }
    case WM_KEYDOWN:
        // Key repeat only sets the flag again; the click waits for the key to come up.
        if (wParam == VK_SPACE) {
            Buttons()[button].pushed = true;
            InvalidateRect(button, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_KEYUP:
        // Requires the press to have been seen here, so a space bar pressed in another control and
        // released in this one does nothing.
        if (wParam == VK_SPACE && Buttons()[button].pushed) {
            Buttons()[button].pushed = false;
            InvalidateRect(button, nullptr, FALSE);
            Click(button);
            return 0;
        }
        break;
    // Paint reads the focus and enabled state itself, so a repaint is all that is needed.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(button, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text first; the repaint then picks up the new one.
        const LRESULT result = DefWindowProcW(button, message, wParam, lParam);
        InvalidateRect(button, nullptr, FALSE);
        return result;
    }
    // Claims the erasing is done, since Paint fills the face itself. A group box relies on this to
    // keep its inside from being wiped.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Paint(button);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(button, message, wParam, lParam);
}

// Text labels. They keep nothing but a font; text, style and enabled state are read again at each
// paint. Unlike a button, a label takes no mouse or keyboard input here.
LRESULT StaticProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCDESTROY:
        ForgetControl(label);
        break;
    case WM_SETFONT:
        SetControlFont(label, reinterpret_cast<HFONT>(wParam));
        if (lParam)
            InvalidateRect(label, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(ControlFont(label));
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(label, message, wParam, lParam);
        InvalidateRect(label, nullptr, TRUE);
        return result;
    }
    case WM_ENABLE:
        InvalidateRect(label, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(label, &paint);
        RECT client;
        GetClientRect(label, &client);
        FillWithColour(dc, client, COLOR_BTNFACE);
        FontScope font(dc, label);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(label) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        const DWORD style = DWORD(GetWindowLongW(label, GWL_STYLE));
        // Text wraps at words and starts at the top; there is no vertical centring as on buttons.
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        // The low four bits hold one alignment or type number, so they are compared as a whole.
        // Values other than these two are drawn left-aligned.
        if ((style & 0xF) == SS_CENTER)
            format |= DT_CENTER;
        else if ((style & 0xF) == SS_RIGHT)
            format |= DT_RIGHT;
        // With this style an ampersand is drawn as it is; otherwise DrawTextW takes it as a mark
        // to underline the next letter.
        if ((style & SS_NOPREFIX) != 0)
            format |= DT_NOPREFIX;
        const std::u16string text = WindowText(label);
        DrawTextW(dc, text.c_str(), int(text.size()), &client, format);
        EndPaint(label, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(label, message, wParam, lParam);
}

} // namespace dlgcontrols
