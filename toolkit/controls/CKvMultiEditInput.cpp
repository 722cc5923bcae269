// The multi-line edit's keys, typing, mouse, focus, caret blink, size and font.
#include "toolkit/controls/CKvMultiEdit.h"

#include "framework/system/Keyboard.h"
#include "platform/win/WinUser.h"
#include "toolkit/controls/CKvScrollBar.h"

namespace {

// The extended-key bit of the key flags (the high word of a key message's lParam).
constexpr UINT kExtendedKeyFlag = 0x100;
constexpr UINT kDelete = 0x7F; // what Ctrl+Backspace types

} // namespace

// The shortcuts handled first return before the base class hears the key. Every other key goes
// through the switch and then on to the base. Horizontal keys only compute a target, which is
// applied to caret and selection after the switch, while the up, down and page keys move the caret
// inside their helper methods.
void CKvMultiEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool control = IsCtrlDownWithoutAlt();
    const bool shift = IsShiftDown();
    if (control && (key == VK_INSERT || key == 'C')) {
        CopySelection();
        m_rememberedPoint.reset();
        return;
    }
    if (control && key == 'X') {
        CopySelection();
        // Without a selection the copy takes the whole text, but nothing is deleted. In a
        // read-only edit the copy still happens and the text stays as it is.
        if (IsEditable() && HasSelection())
            DeleteRange(SelectionStart(), SelectionEnd());
        CollapseAt(m_caret);
        Refresh();
        return;
    }
    if ((control && key == 'V') || (shift && !control && key == VK_INSERT)) {
        Paste();
        m_rememberedPoint.reset();
        return;
    }
    if (control && key == 'A' && IsSelectAllAllowed()) {
        m_selAnchor = 0;
        m_caret = m_selEnd = m_rows.GetTotal();
        Refresh();
        return;
    }

    const INT before = m_caret;
    // Keypad keys without Num Lock (not extended) are left to the container's handling.
    if (key < 0x20 || (flags & kExtendedKeyFlag) != 0) {
        // Backspace (0x08) gets here by its code below 0x20. The arrows, Home, End, Delete and the
        // page keys (0x21 to 0x2E) need the extended bit.
        std::optional<INT> target;
        bool keepsPoint = false;
        switch (key) {
        case VK_BACK:
        case VK_DELETE:
            if (!IsEditable())
                break;
            if (HasSelection())
                DeleteRange(SelectionStart(), SelectionEnd());
            else if (key == VK_BACK && m_caret > 0)
                DeleteRange(m_caret - 1, m_caret);
            else if (key == VK_DELETE && m_caret < m_rows.GetTotal())
                DeleteRange(m_caret, m_caret + 1);
            break;
        case VK_LEFT:
            // With 3..7 selected and the caret at 7, Left goes to 3. If the caret already stands
            // at 3, the next line takes it on to 2. Right mirrors this at the selection's end.
            target = HasSelection() && !shift ? SelectionStart() : m_caret;
            if (*target == m_caret && m_caret > 0)
                target = m_caret - 1;
            break;
        case VK_RIGHT:
            target = HasSelection() && !shift ? SelectionEnd() : m_caret;
            if (*target == m_caret && m_caret < m_rows.GetTotal())
                target = m_caret + 1;
            break;
        case VK_HOME:
            // The start of the row, that is of the logical line, even when the caret stands on a
            // later wrapped part of it. End treats the row's end likewise.
            target = control ? 0 : RowStart(m_caret);
            break;
        case VK_END:
            target = control ? m_rows.GetTotal() : RowEnd(m_caret);
            break;
        case VK_UP:
        case VK_DOWN:
            MoveVertically(key == VK_UP ? -1 : 1);
            keepsPoint = true;
            break;
        case VK_PRIOR:
        case VK_NEXT:
            MovePage(key == VK_PRIOR ? -1 : 1);
            keepsPoint = true;
            break;
        default:
            // Keys that do not move the caret, such as Shift pressed alone, must not lose the
            // column between two vertical moves.
            keepsPoint = true;
            break;
        }
        // The selection's end always goes with the caret; with Shift the anchor stays behind,
        // which is what extends the selection.
        if (target) {
            m_caret = m_selEnd = *target;
            if (!shift)
                m_selAnchor = *target;
        }
        // MoveVertically changes m_caret alone, so the selection ends are brought along here.
        if (key == VK_UP || key == VK_DOWN) {
            m_selEnd = m_caret;
            if (!shift)
                m_selAnchor = m_caret;
        }
        if (!keepsPoint)
            m_rememberedPoint.reset();
    }
    // A change of text can leave the caret's position as it was while rows still wait for
    // wrapping, so both conditions are tested.
    if (m_caret != before || m_rows.NeedsWrap())
        EnsureCaretVisible();
    Refresh();
    CKvBaseEdit::OnKeyDown(key, repeat, flags);
}

// Works on displayed lines: the caret's line is found, the line count added, and the remembered x
// turned back into a position there. The x is taken on the first of several moves, so passing a
// short line does not pull the caret left for good.
void CKvMultiEdit::MoveVertically(INT lines)
{
    const Spot caret = SpotOf(m_caret);
    if (!m_rememberedPoint) {
        POINT point {};
        GetCaretPoint(m_caret, &point);
        m_rememberedPoint = point;
    }
    const INT target = caret.line + lines;
    if (target >= GetLineCount()) {
        m_caret = m_rows.GetTotal();
        m_rememberedPoint.reset();
        return;
    }
    m_caret = PositionInLine(std::max(target, 0), m_rememberedPoint->x - ContentRect().left);
}

// Scrolls the text by a page and puts the caret back under the same window point. The point has to
// be taken before the scroll, because its y is measured from the current top line.
void CKvMultiEdit::MovePage(INT direction)
{
    if (!m_rememberedPoint) {
        POINT point {};
        GetCaretPoint(m_caret, &point);
        m_rememberedPoint = point;
    }
    const INT moved = m_topLine + direction * PageLines();
    if (direction < 0)
        SetTopLine(moved);
    else if (moved < m_rows.Rows().GetSize().lines)
        SetTopLine(moved);
    CollapseAt(PositionFromPoint(m_rememberedPoint->x, m_rememberedPoint->y));
}

void CKvMultiEdit::OnKeyTyped(UINT character, UINT repeat, UINT flags)
{
    // Typed characters carry the extended flag of their key (the keypad's '/'): it says nothing
    // about the character, so it is not looked at here.
    const bool typeable
        = (character >= 0x20 && character != kDelete && character <= 0xFFFF) || character == u'\r';
    const INT selected = SelectionEnd() - SelectionStart();
    // The selection is about to be replaced, so it makes room: with a limit of 10, a full text and
    // 3 characters selected, 7 is below 10 and the character fits. A negative limit means none.
    const bool fits
        = m_rows.GetMaxLength() < 0 || m_rows.GetTotal() - selected < m_rows.GetMaxLength();
    if (typeable && IsEditable() && fits) {
        const WCHAR typed = WCHAR(character);
        const INT start = SelectionStart();
        // Enter arrives as a CR and Replace stores it as LF. It stays one character, so start + 1
        // is the place after it.
        m_rows.Replace(start, SelectionEnd(), &typed, 1);
        CollapseAt(std::min(start + 1, m_rows.GetTotal()));
        m_rememberedPoint.reset();
        EnsureCaretVisible();
    }
    // The base class hears the character whether or not it went in, and only after the text holds
    // it.
    CKvBaseEdit::OnKeyTyped(character, repeat, flags);
    Refresh();
}

// ---- Mouse ----------------------------------------------------------------------------------

void CKvMultiEdit::OnLButtonDown(UINT flags, POINT point)
{
    // This sets the selection's fixed end. FollowPointer moves only the caret and the other end
    // while the button is held.
    CollapseAt(PositionFromPoint(point.x, point.y));
    m_rememberedPoint.reset();
    m_selecting = true;
    // With the capture, moves and the release still arrive when the pointer leaves the window.
    if (m_hWnd)
        ::SetCapture(m_hWnd);
    Refresh();
    CKvBaseEdit::OnLButtonDown(flags, point);
}

void CKvMultiEdit::OnMouseMove(UINT flags, POINT point)
{
    // Movement within one character leaves the position unchanged and costs no scroll or repaint.
    if (m_selecting && FollowPointer(point)) {
        EnsureCaretVisible();
        Refresh();
    }
    CKvBaseEdit::OnMouseMove(flags, point);
}

void CKvMultiEdit::OnLButtonUp(UINT flags, POINT point)
{
    if (m_selecting) {
        const bool moved = FollowPointer(point);
        EndMouseSelection();
        if (moved)
            Refresh();
    }
    CKvBaseEdit::OnLButtonUp(flags, point);
}

bool CKvMultiEdit::FollowPointer(POINT point)
{
    const INT position = PositionFromPoint(point.x, point.y);
    const bool moved = position != m_caret;
    m_caret = m_selEnd = position;
    return moved;
}

void CKvMultiEdit::OnLButtonDblClk(UINT flags, POINT point)
{
    // A double click takes the whole text, not a word, and leaves the caret at its end.
    m_selAnchor = 0;
    m_caret = m_selEnd = m_rows.GetTotal();
    Refresh();
    CKvBaseEdit::OnLButtonDblClk(flags, point);
}

// ---- Focus, caret blink, size and font ------------------------------------------------------

void CKvMultiEdit::OnFocusGained(CWnd* losing)
{
    CKvBaseEdit::OnFocusGained(losing);
    m_rememberedPoint.reset();
    // The caret shows at once instead of waiting for the first tick. A timer already running is
    // kept.
    m_caretShown = true;
    if (!m_caretTimer && m_hWnd)
        m_caretTimer = ::SetTimer(m_hWnd, kCaretTimerId, kCaretBlinkMilliseconds, nullptr);
    Refresh();
}

void CKvMultiEdit::OnFocusLost(CWnd* gaining)
{
    CKvBaseEdit::OnFocusLost(gaining);
    if (m_caretTimer && m_hWnd)
        ::KillTimer(m_hWnd, kCaretTimerId);
    // Cleared, so the next focus starts the blink again.
    m_caretTimer = 0;
    EndMouseSelection();
    // Painted without the focus, the caret is gone.
    Refresh();
}

void CKvMultiEdit::OnTimer(UINT_PTR id)
{
    if (id == kCaretTimerId) {
        // The flag must flip together with the drawing, since PaintComponent hands it on to decide
        // how a full repaint leaves the caret.
        m_caretShown = !m_caretShown;
        DrawCaret(nullptr);
        return;
    }
    CKvBaseEdit::OnTimer(id);
}

void CKvMultiEdit::OnSize(UINT type, INT width, INT height, bool repaint)
{
    CKvBaseEdit::OnSize(type, width, height, repaint);
    // The bar is placed first because the wrapping width depends on it. UpdateScrollBar is called
    // explicitly at the end, since a change of height alone alters the page without any row
    // needing a wrap, and Wrap then leaves the bar alone.
    DoLayout();
    EnsureCaretVisible();
    UpdateScrollBar();
}

void CKvMultiEdit::OnMouseWheel(UINT flags, INT delta, POINT screenPoint)
{
    // The handle is kept in a local because the window may be gone after the bar's step; IsWindow
    // is asked before the base class is called.
    const HWND window = GetSafeHwnd();
    if (CKvScrollBar* bar = GetScrollBar())
        bar->WheelStep(delta);
    if (::IsWindow(window))
        CKvBaseEdit::OnMouseWheel(flags, delta, screenPoint);
}

void CKvMultiEdit::SetFont(CKvFont* font, bool repaint, INT state)
{
    // Line breaks and heights depend on the font. The descent goes back to -1 so that the next
    // paint measures it again.
    m_rows.RewrapAll();
    m_descent = -1;
    CKvBaseEdit::SetFont(font, repaint, state);
}
