// The edit's keys, typing, mouse, focus, timer and size handling.
#include "toolkit/controls/CKvEdit.h"

#include "framework/system/Keyboard.h"
#include "platform/win/WinUser.h"

namespace {

// The extended-key bit of the key flags (the high word of a key message's lParam).
constexpr UINT kExtendedKeyFlag = 0x100;
constexpr UINT kDelete = 0x7F; // what Ctrl+Backspace types

bool IsHighSurrogate(UINT unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(UINT unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

// ---- Keys -----------------------------------------------------------------------------------

void CKvEdit::MoveCaret(INT index, bool extend)
{
    m_caret = index;
    // Extending leaves the anchor in place, so the selection may run backwards: anchor 5 and a
    // move to 4 select 4..5 once SelectionStart and SelectionEnd have ordered the ends.
    if (extend) {
        m_selEnd = m_caret;
        SelectionChanged();
    } else {
        m_selAnchor = m_selEnd = m_caret;
        SelectionCollapsed();
    }
    // The borders count as outside: a caret on m_firstVisible is refitted too, which sets the
    // pixel offset to 0 so that the character there is not left partly cut off.
    if (m_caret <= m_firstVisible || m_caret >= m_lastVisible)
        FitView(Fit::KeepCaretVisible);
    else
        UpdateCaretPoint();
}

// Runs the editing shortcuts first, then the editing and movement keys. The handled flag only
// decides on the repaint; the base handler gets the key in either case.
void CKvEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool control = IsCtrlDownWithoutAlt();
    const bool shift = IsShiftDown();
    bool handled = true;
    if (control && (key == VK_INSERT || key == 'C')) {
        Copy();
    } else if (control && key == 'A') {
        if (IsSelectAllAllowed()) {
            m_selAnchor = 0;
            // The caret goes to the end and the anchor to 0, so a following Shift+Left shortens
            // the selection from its right end.
            m_caret = m_selEnd = INT(m_text.size());
            SelectionChanged();
            FitView(Fit::KeepCaretVisible);
        }
    } else if (control && key == 'X') {
        // In password mode nothing reaches the clipboard, so nothing may be cut either.
        if (HasSelection() && !m_password) {
            // Copy must come before the removal, and only with a selection, since it takes the
            // whole text when there is none. A read-only edit stops after the copy.
            Copy();
            if (IsEditable()) {
                const INT start = SelectionStart();
                RemoveRange(start, SelectionEnd());
                CollapseAt(start);
                FireTextChanged();
            }
            FitView(Fit::KeepCaretVisible);
        }
    } else if ((shift && !control && key == VK_INSERT) || (control && key == 'V')) {
        if (IsEditable())
            Paste();
    } else if (key < 0x20 || (flags & kExtendedKeyFlag) != 0) {
        // Keys of the keypad without Num Lock (not extended) are left to the base handler.
        switch (key) {
        case VK_BACK:
        case VK_DELETE:
            if (!IsEditable())
                break;
            // A selection is removed whichever of the two keys was pressed. Otherwise one
            // character goes, and a pair goes whole: with a pair at 2..3 and the caret at 4,
            // Backspace removes both units and puts the caret at 2.
            if (HasSelection()) {
                const INT start = SelectionStart();
                RemoveRange(start, SelectionEnd());
                m_caret = start;
            } else if (key == VK_BACK && m_caret > 0) {
                const INT previous = PreviousCharacter(m_caret);
                RemoveRange(previous, m_caret);
                m_caret = previous;
            } else if (key == VK_DELETE && m_caret < INT(m_text.size())) {
                RemoveRange(m_caret, NextCharacter(m_caret));
            }
            CollapseAt(m_caret);
            SelectionCollapsed();
            FireTextChanged();
            // This mode starts from m_caretPoint, the caret's last place on screen, and scrolls
            // the text to it, so text hidden at the left comes back into view as characters are
            // deleted.
            FitView(Fit::KeepCaretOnScreen);
            break;
        case VK_LEFT: {
            // Without Shift a selection gives way to its start: 2..6 with the caret at 6 moves the
            // caret to 2, not to 5.
            INT target = HasSelection() && !shift ? SelectionStart() : m_caret;
            if (target == m_caret && m_caret > 0)
                target = PreviousCharacter(m_caret);
            MoveCaret(target, shift);
            break;
        }
        case VK_RIGHT: {
            // The mirror of Left: 2..6 with the caret at 2 moves the caret to 6.
            INT target = HasSelection() && !shift ? SelectionEnd() : m_caret;
            if (target == m_caret && m_caret < INT(m_text.size()))
                target = NextCharacter(m_caret);
            MoveCaret(target, shift);
            break;
        }
        case VK_HOME:
            MoveCaret(0, shift);
            break;
        case VK_END:
            MoveCaret(INT(m_text.size()), shift);
            break;
        default:
            handled = false;
            break;
        }
    } else {
        handled = false;
    }
    if (handled)
        Refresh();
    CKvBaseEdit::OnKeyDown(key, repeat, flags);
}

bool CKvEdit::InsertTyped(const std::u16string& units)
{
    if (!IsEditable())
        return false;
    const INT size = INT(units.size());
    // Selected units are replaced, so they count as free room: with a fixed capacity of 10 and 9
    // units, a pair needs 9 - 0 + 2 = 11 and is refused, but with 3 units selected it needs 8 and
    // goes in.
    const INT selected = SelectionEnd() - SelectionStart();
    if (m_fixedCapacity) {
        // A full edit refuses, also where a selection would be replaced; so does one with a
        // single unit left for a pair.
        if (INT(m_text.size()) >= m_capacity || INT(m_text.size()) - selected + size > m_capacity)
            return false;
    } else {
        MakeRoom(size); // a growable edit grows before it would refuse
    }
    const INT start = SelectionStart();
    m_text.replace(std::size_t(start), std::size_t(selected), units);
    CollapseAt(start + size);
    // A growable buffer that has just become full is doubled at once; with a fixed capacity
    // Reserve refuses the -1.
    if (INT(m_text.size()) >= m_capacity)
        Reserve(-1);
    SelectionCollapsed();
    FireTextChanged();
    // The text after the caret has shifted, so this mode measures the last visible character anew
    // even when the caret is still in view.
    FitView(Fit::AfterInsertion);
    return true;
}

void CKvEdit::OnKeyTyped(UINT character, UINT repeat, UINT flags)
{
    bool changed = false;
    // A character beyond the basic plane arrives as two messages: both halves go in together,
    // and a half without its partner never reaches the text.
    const char16_t pendingHigh = m_pendingHighSurrogate;
    // Cleared on each message, so a first half lives only until the next one: 0xD83D then 0xDE00
    // inserts one pair, 0xD83D then "a" inserts just "a".
    m_pendingHighSurrogate = 0;
    if (IsHighSurrogate(character)) {
        m_pendingHighSurrogate = char16_t(character);
    } else if (IsLowSurrogate(character)) {
        if (pendingHigh)
            changed = InsertTyped(std::u16string {pendingHigh, char16_t(character)});
    } else if (character >= 0x20 && character != kDelete && character <= 0xFFFF) {
        // Control characters, such as the 8 that Backspace types, do not get here; OnKeyDown has
        // already acted on such keys.
        changed = InsertTyped(std::u16string(1, char16_t(character)));
    }
    CKvBaseEdit::OnKeyTyped(character, repeat, flags);
    if (changed)
        Refresh();
}

// ---- Mouse ----------------------------------------------------------------------------------

void CKvEdit::OnLButtonDown(UINT flags, POINT point)
{
    CollapseAt(PointToChar(point, false));
    UpdateCaretPoint();
    m_mouseSelecting = true;
    // With the capture, moves and the release still arrive when the pointer leaves the window, so
    // a drag can end outside it.
    if (m_hWnd)
        ::SetCapture(m_hWnd);
    CaretPlaced();
    Refresh();
    CKvBaseEdit::OnLButtonDown(flags, point);
}

void CKvEdit::OnMouseMove(UINT flags, POINT point)
{
    if (m_mouseSelecting) {
        const INT index = PointToChar(point, false);
        const bool moved = index != m_caret;
        m_caret = m_selEnd = index;
        SelectionChanged();
        // A pointer left of the view yields an index before m_firstVisible, so dragging past the
        // edge scrolls the text.
        if (m_caret <= m_firstVisible || m_caret >= m_lastVisible)
            FitView(Fit::KeepCaretVisible);
        else
            UpdateCaretPoint();
        if (moved)
            Refresh();
    }
    CKvBaseEdit::OnMouseMove(flags, point);
}

void CKvEdit::OnLButtonUp(UINT flags, POINT point)
{
    if (m_mouseSelecting) {
        m_caret = m_selEnd = PointToChar(point, false);
        SelectionChanged();
        UpdateCaretPoint();
        EndMouseSelection();
        Refresh();
    }
    CKvBaseEdit::OnLButtonUp(flags, point);
}

void CKvEdit::OnLButtonDblClk(UINT flags, POINT point)
{
    m_selAnchor = 0;
    m_caret = m_selEnd = INT(m_text.size());
    SelectionChanged();
    // The view is not refitted, so the text does not jump under the mouse; GetCaretRect keeps a
    // caret beyond the view inside the content.
    UpdateCaretPoint();
    Refresh();
    CKvBaseEdit::OnLButtonDblClk(flags, point);
}

// ---- Focus, timer, size and font ------------------------------------------------------------

void CKvEdit::OnFocusGained(CWnd* losing)
{
    CKvBaseEdit::OnFocusGained(losing);
    if (m_hWnd) {
        // The system caret is only a record: the input method composes where it stands.
        const RECT caret = GetCaretRect();
        ::CreateCaret(m_hWnd, nullptr, caret.right - caret.left, caret.bottom - caret.top);
        ::SetCaretPos(caret.left, caret.top);
    }
    Refresh();
    ShowCaret();
}

void CKvEdit::OnFocusLost(CWnd* gaining)
{
    CKvBaseEdit::OnFocusLost(gaining);
    HideCaret();
    // Windows has one system caret per message queue, so a window gives it up when it loses the
    // focus.
    if (m_hWnd)
        ::DestroyCaret();
    Refresh();
}

void CKvEdit::OnTimer(UINT_PTR id)
{
    if (id == kCaretTimerId) {
        ToggleCaret();
        return;
    }
    CKvBaseEdit::OnTimer(id);
}

void CKvEdit::OnSize(UINT type, INT width, INT height, bool repaint)
{
    CKvBaseEdit::OnSize(type, width, height, repaint);
    // Needed without a repaint too, since the last visible character depends on the width.
    FitView(Fit::KeepCaretOnScreen);
    if (repaint)
        Refresh();
}

void CKvEdit::SetFont(CKvFont* font, bool repaint, INT state)
{
    CKvBaseEdit::SetFont(font, repaint, state);
    FitView(Fit::KeepCaretOnScreen);
    // A negative descent makes the next PaintComponent measure the new font; otherwise the text
    // would stand on the old font's baseline.
    m_descent = -1;
    if (repaint)
        Refresh();
}
