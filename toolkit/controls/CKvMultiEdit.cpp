// The multi-line edit's set-up, edit operations and text model.
#include "toolkit/controls/CKvMultiEdit.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/system/Clipboard.h"
#include "toolkit/controls/CKvScrollBar.h"

#include <algorithm>
#include <string>

CKvMultiEdit::CKvMultiEdit(INT id, const WCHAR* text)
    : CKvBaseEdit(id, text)
{
    Initialize();
}

CKvMultiEdit::CKvMultiEdit(CKvWndSettings* settings)
    : CKvBaseEdit(settings)
{
    Initialize();
}

void CKvMultiEdit::Initialize()
{
    SetStateBits(kFocusMarkWanted);
    SetAppendOnDrop(false);
    m_caretImage = GetUIDefault(u"edit.text.input_cursor").AsIcon();
}

CKvMultiEdit::~CKvMultiEdit()
{
    // The timer belongs to the window, so without one there is nothing to stop.
    if (m_caretTimer && m_hWnd)
        ::KillTimer(m_hWnd, kCaretTimerId);
}

BOOL CKvMultiEdit::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    if (!CKvWndSimple::Create(rect, parent, kTypeName, u"EditWindow", style | WS_CHILD))
        return FALSE;
    auto* bar = new CKvScrollBar(0, CKvScrollBar::kVertical);
    if (!bar->CKvWndSimple::Create(RECT {0, 0, kScrollBarWidth, 1}, this, u"KvMultiEdit",
            u"MultiEdit", WS_CHILD | WS_VISIBLE)) {
        // No window took the bar over, so it is deleted here. The edit's own window exists, and
        // Create still reports success.
        delete bar;
        return TRUE;
    }
    m_scrollBar = bar->GetSafeHwnd();
    bar->AddScrollListener(this);
    bar->SetRange(0, 0, false);
    DoLayout();
    return TRUE;
}

// Only the window handle is kept and the object is looked up on each call, so a bar that has been
// destroyed gives null instead of a dangling pointer.
CKvScrollBar* CKvMultiEdit::GetScrollBar() const
{
    return ::IsWindow(m_scrollBar) ? dynamic_cast<CKvScrollBar*>(FromWindow(m_scrollBar)) : nullptr;
}

// The two ends come back as they were set, so the anchor may lie after the end. Either pointer may
// be null.
void CKvMultiEdit::GetSelection(INT* anchor, INT* end) const
{
    if (anchor)
        *anchor = m_selAnchor;
    if (end)
        *end = m_selEnd;
}

void CKvMultiEdit::CollapseAt(INT index)
{
    m_caret = m_selAnchor = m_selEnd = index;
}

// ---- Edit operations ------------------------------------------------------------------------

void CKvMultiEdit::InsertText(const WCHAR* text)
{
    const INT start = SelectionStart();
    const INT end = SelectionEnd();
    // The length that remains without the selection. With 10 characters and 2 to 5 selected it is
    // 7; if the total is 11 afterwards, 4 were stored and the caret goes to 2 + 4 = 6.
    const INT kept = m_rows.GetTotal() - (end - start);
    m_rows.Replace(start, end, text, -1);
    // The inserted length as stored: line breaks may have been joined, the limit may have cut.
    CollapseAt(std::min(start + (m_rows.GetTotal() - kept), m_rows.GetTotal()));
    m_rememberedPoint.reset();
    EnsureCaretVisible();
    Refresh();
}

// Moves only the caret; the selection and the repaint are left to the caller, who learns from the
// result whether it moved. An index past the end means the end, and a negative one is refused.
bool CKvMultiEdit::SetCaretPosition(INT index)
{
    if (index < 0)
        return false;
    index = std::min(index, m_rows.GetTotal());
    m_rememberedPoint.reset();
    if (index == m_caret)
        return false;
    m_caret = index;
    return true;
}

void CKvMultiEdit::SetMaxLength(INT length)
{
    m_rows.SetMaxLength(length);
}

INT CKvMultiEdit::GetLineCount() const
{
    return m_rows.GetLineCount();
}

void CKvMultiEdit::SetSelection(INT anchor, INT end)
{
    const INT total = m_rows.GetTotal();
    m_selAnchor = std::clamp(anchor, 0, total);
    // With 12 characters, an anchor of 3 and an end of -1 select 3 to 12. For the anchor -1 has no
    // such meaning and is clamped to 0.
    m_selEnd = end == -1 ? total : std::clamp(end, 0, total);
    m_caret = m_selEnd;
    Refresh();
}

void CKvMultiEdit::Paste()
{
    if (!IsEditable())
        return;
    CKvBaseEdit::Paste();
    Refresh();
}

void CKvMultiEdit::CopySelection()
{
    // With nothing selected the whole text is copied.
    const INT start = HasSelection() ? SelectionStart() : 0;
    const INT end = HasSelection() ? SelectionEnd() : m_rows.GetTotal();
    const KvWideText raw(m_rows.CopyText(start, end, nullptr));
    if (!raw)
        return;
    std::u16string copied;
    for (const WCHAR* at = raw.get(); *at; ++at) {
        // Windows clipboard text ends its lines with a carriage return and a line feed, so "a\nb"
        // goes out as the four characters "a\r\nb".
        if (*at == u'\n')
            copied += u'\r';
        copied += *at;
    }
    const KvNarrowText ansi(WideToNarrowAlloc(copied.c_str(), nullptr, kEncodingAnsi));
    SetClipboardText(ansi.get(), copied.c_str(), INT(copied.size()));
}

BOOL CKvMultiEdit::OnDrop(COleDataObject* data, DROPEFFECT effect, POINT point)
{
    // A drop changes a read-only edit no more than typing would.
    if (!IsEditable())
        return FALSE;
    return CKvBaseEdit::OnDrop(data, effect, point);
}

// ---- Text model -----------------------------------------------------------------------------

void CKvMultiEdit::GetText(WCHAR* buffer, INT size)
{
    m_rows.GetText(buffer, size);
}

void CKvMultiEdit::SetText(const WCHAR* text, bool notify)
{
    m_rows.Replace(0, m_rows.GetTotal(), text ? text : u"", -1);
    CollapseAt(m_rows.GetTotal());
    m_rememberedPoint.reset();
    // A drag still in progress would go on selecting from positions in the replaced text.
    EndMouseSelection();
    EnsureCaretVisible();
    // Painted before the event: an action may destroy the edit.
    Refresh();
    if (notify)
        FireEvent(u"textSet", this, false);
}

void CKvMultiEdit::AppendText(const WCHAR* text, const WCHAR* separator)
{
    if (!text || !*text)
        return;
    // The separator goes only between old and new text, so appending to an empty edit adds none.
    // The caret and selection stay where they are.
    if (separator && m_rows.GetTotal() > 0)
        m_rows.Replace(m_rows.GetTotal(), m_rows.GetTotal(), separator, -1);
    m_rows.Replace(m_rows.GetTotal(), m_rows.GetTotal(), text, -1);
    Refresh();
}

// The caret and selection keep their indexes and are not shifted with the text; they are only
// pulled back inside it, so a caret at 8 moves to 5 when 5 characters remain.
void CKvMultiEdit::Replace(INT start, INT end, const WCHAR* text, INT length)
{
    m_rows.Replace(start, end, text, length);
    const INT total = m_rows.GetTotal();
    m_caret = std::min(m_caret, total);
    m_selAnchor = std::min(m_selAnchor, total);
    m_selEnd = std::min(m_selEnd, total);
    Refresh();
}

WCHAR* CKvMultiEdit::CopyText(INT start, INT end, WCHAR* buffer) const
{
    return m_rows.CopyText(start, end, buffer);
}

// Unlike InsertText this does not repaint, which is left to the caller. The caret goes to the
// first index unchecked, so that must be the lower end and lie within the text.
void CKvMultiEdit::DeleteRange(INT from, INT to)
{
    m_rows.Replace(from, to, nullptr, 0);
    CollapseAt(from);
}

void CKvMultiEdit::EndMouseSelection()
{
    if (!m_selecting)
        return;
    // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED before it returns, and a call
    // back into this method must find the drag already over.
    m_selecting = false;
    // Capture is given up only while this window holds it, so that another window's is not taken
    // away.
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CKvMultiEdit::Refresh()
{
    Repaint(false, true);
}
