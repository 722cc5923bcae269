// The edit's buffer, caret and selection, its edit operations and its text model.
#include "toolkit/controls/CKvEdit.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/system/Clipboard.h"

namespace {

// In UTF-16 a character above U+FFFF takes two units, this half first: U+1F600 is D83D DE00.
// Indices here count units, so cuts and caret moves have to watch for pairs.
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// At most `length` units of text, never past its terminator (-1 or any negative: all of it).
std::u16string_view Bounded(const WCHAR* text, INT length)
{
    // Null counts as empty text. The result is a view into the caller's text, which must stay
    // alive while it is used.
    if (!text)
        return {};
    const std::u16string_view whole(text);
    return length < 0 ? whole : whole.substr(0, std::size_t(length));
}

// A cut that would keep only the first half of a pair drops it.
std::size_t CutBeforePair(std::u16string_view text, std::size_t length)
{
    // For the letter a followed by a pair, three units in all, a cut at 2 gives 1, while 3 or more
    // keeps everything.
    if (length > 0 && length < text.size() && IsHighSurrogate(text[length - 1])
        && IsLowSurrogate(text[length]))
        return length - 1;
    return std::min(length, text.size());
}

} // namespace

CKvEdit::CKvEdit(INT id, const WCHAR* text)
    : CKvBaseEdit(id, text)
{
    Initialize();
}

CKvEdit::CKvEdit(CKvWndSettings* settings)
    : CKvBaseEdit(settings)
{
    Initialize();
}

void CKvEdit::Initialize()
{
    SetStateBits(kFocusMarkWanted);
    // Makes the UI defaults, which hold the caret image, when the program has not yet.
    GetUIDefault(u"edit.text.input_cursor");
}

CKvEdit::~CKvEdit()
{
    // Stops the timer only if it was started and the window still exists.
    if (m_caretTimer && m_hWnd)
        ::KillTimer(m_hWnd, kCaretTimerId);
}

BOOL CKvEdit::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    return CKvWndSimple::Create(rect, parent, kTypeName, u"KvEdit", style | WS_CHILD);
}

// ---- Indices --------------------------------------------------------------------------------

INT CKvEdit::Aligned(INT index) const
{
    // Brings any index into the text and off the middle of a pair: with the letter a and a pair, 2
    // becomes 1 and 9 becomes 3. A lone second half is left as it is.
    const INT length = INT(m_text.size());
    index = std::clamp(index, 0, length);
    if (index > 0 && index < length && IsLowSurrogate(m_text[std::size_t(index)])
        && IsHighSurrogate(m_text[std::size_t(index - 1)]))
        --index;
    return index;
}

INT CKvEdit::NextCharacter(INT index) const
{
    const INT length = INT(m_text.size());
    if (index >= length)
        return length;
    const bool pair = index + 1 < length && IsHighSurrogate(m_text[std::size_t(index)])
        && IsLowSurrogate(m_text[std::size_t(index + 1)]);
    return index + (pair ? 2 : 1);
}

INT CKvEdit::PreviousCharacter(INT index) const
{
    // One unit back may land inside a pair, and Aligned then takes the second step.
    return index <= 0 ? 0 : Aligned(index - 1);
}

// Counts a pair as one character. The range must start on a character boundary and end no later
// than the text, since NextCharacter does not advance beyond it.
INT CKvEdit::CharacterCount(INT from, INT to) const
{
    INT count = 0;
    for (INT index = from; index < to; index = NextCharacter(index))
        ++count;
    return count;
}

// Gives the selection as it was made, so the end may lie before the anchor. Either pointer may be
// null.
void CKvEdit::GetSelection(INT* anchor, INT* end) const
{
    if (anchor)
        *anchor = m_selAnchor;
    if (end)
        *end = m_selEnd;
}

void CKvEdit::CollapseAt(INT index)
{
    m_caret = m_selAnchor = m_selEnd = index;
}

// ---- Buffer ---------------------------------------------------------------------------------

void CKvEdit::Reserve(INT capacity)
{
    // -1 asks for doubling, which a fixed capacity refuses; other negative values are ignored.
    // Capacity counts units of text and is kept apart from the string's own storage.
    if (capacity == -1) {
        if (m_fixedCapacity)
            return;
        capacity = m_capacity * 2;
    }
    if (capacity < 0)
        return;
    m_capacity = capacity;
    // A smaller capacity shortens the text, so caret, selection and view are pulled back below to
    // stay inside it.
    if (INT(m_text.size()) > capacity)
        m_text.resize(CutBeforePair(m_text, std::size_t(capacity)));
    const INT length = INT(m_text.size());
    m_caret = std::min(m_caret, length);
    m_selAnchor = std::min(m_selAnchor, length);
    m_selEnd = std::min(m_selEnd, length);
    m_firstVisible = std::min(m_firstVisible, length);
    m_lastVisible = std::min(m_lastVisible, length);
}

bool CKvEdit::MakeRoom(INT units)
{
    const INT needed = INT(m_text.size()) + units;
    if (needed <= m_capacity)
        return true;
    if (m_fixedCapacity)
        return false;
    // Doubling keeps single keystrokes cheap, and the larger need wins: a full 10 grows to 20 for
    // one more unit, but to 40 for 30 more. With a fixed capacity the text is left alone and the
    // answer is false.
    Reserve(std::max(m_capacity * 2, needed));
    return true;
}

void CKvEdit::RemoveRange(INT from, INT to)
{
    m_text.erase(std::size_t(from), std::size_t(to - from));
}

void CKvEdit::SetMaxLength(INT length)
{
    if (length < 0)
        return;
    // Shortens a longer text at once; afterwards InsertText cuts to this length and MakeRoom
    // refuses to go beyond it.
    m_fixedCapacity = false;
    Reserve(length);
    m_fixedCapacity = true;
}

// ---- Edit operations ------------------------------------------------------------------------

void CKvEdit::InsertText(const WCHAR* text)
{
    std::u16string_view inserted = Bounded(text, -1);
    const INT start = SelectionStart();
    const INT end = SelectionEnd();
    // The units that stay once the selection is replaced.
    const INT kept = INT(m_text.size()) - (end - start);
    if (!m_fixedCapacity) {
        if (m_capacity - 1 <= INT(m_text.size()) + INT(inserted.size()))
            Reserve(INT(m_text.size()) + 64 + INT(inserted.size()));
    } else {
        // The text behind the selection is the user's: only the inserted text is cut.
        const INT room = std::max(0, m_capacity - kept);
        // With a limit of 10 and 8 units of which 3 are selected, 5 are kept and 5 are free, so an
        // insertion of 7 is cut to 5.
        inserted = inserted.substr(0, CutBeforePair(inserted, std::size_t(room)));
    }
    m_text.replace(std::size_t(start), std::size_t(end - start), inserted);
    CollapseAt(start + INT(inserted.size()));
    // A first half still waiting for its second must not be joined to text that has since changed.
    m_pendingHighSurrogate = 0;
    FitView(Fit::AfterInsertion);
    SelectionCollapsed();
    Refresh();
    // Comes last, since an action may destroy the edit.
    FireTextChanged();
}

// An index outside the text is refused, not clamped. False also means the caret was already there;
// the selection is left alone.
bool CKvEdit::SetCaretPosition(INT index)
{
    if (index < 0 || index > INT(m_text.size()))
        return false;
    index = Aligned(index);
    if (index == m_caret)
        return false;
    m_caret = index;
    UpdateCaretPoint();
    return true;
}

void CKvEdit::SetSelection(INT start, INT end)
{
    const INT length = INT(m_text.size());
    m_selAnchor = Aligned(std::clamp(start, 0, length));
    // An end of -1 means the end of the text, so 0 and -1 select everything. The caret goes to the
    // end given, even if that lies before the start.
    m_selEnd = end == -1 ? length : Aligned(std::clamp(end, 0, length));
    m_caret = m_selEnd;
    UpdateCaretPoint();
    SelectionChanged();
    Refresh();
}

void CKvEdit::Copy()
{
    // A password never reaches the clipboard from here.
    if (m_password)
        return;
    // Without a selection the whole text is copied.
    const INT start = HasSelection() ? SelectionStart() : 0;
    const INT end = HasSelection() ? SelectionEnd() : INT(m_text.size());
    const std::u16string copied = m_text.substr(std::size_t(start), std::size_t(end - start));
    const KvNarrowText ansi(WideToNarrowAlloc(copied.c_str(), nullptr, kEncodingAnsi));
    SetClipboardText(ansi.get(), copied.c_str(), INT(copied.size()));
}

void CKvEdit::SetPassword(bool password)
{
    m_password = password;
    FitView(Fit::KeepCaretVisible);
    Refresh();
}

std::u16string CKvEdit::AdaptIncomingText(std::u16string_view text) const
{
    // One line only: a line copied with its line end must not bring CR LF into the field.
    const std::size_t first = text.find_first_not_of(u"\r\n");
    if (first == std::u16string_view::npos)
        return {};
    text = text.substr(first);
    // Line ends in front are skipped and the text stops at the next one; control characters, tabs
    // included, are dropped below. CR LF, ab, a tab, c, CR LF, d becomes abc.
    text = text.substr(0, text.find_first_of(u"\r\n"));
    std::u16string line;
    line.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit != 0x7F)
            line.push_back(unit);
    }
    return line;
}

// ---- Text model -----------------------------------------------------------------------------

void CKvEdit::GetText(WCHAR* buffer, INT size)
{
    if (!buffer || size < 1)
        return;
    // The size includes the terminator: with 4 units hello comes out as hel.
    const std::size_t copied = std::min(std::size_t(size), m_text.size() + 1);
    std::copy_n(m_text.c_str(), copied, buffer);
    buffer[copied - 1] = u'\0';
}

void CKvEdit::SetText(const WCHAR* text, bool notify)
{
    const std::u16string_view given = Bounded(text, -1);
    if (INT(given.size()) > m_capacity)
        Reserve(INT(given.size()) + 1);
    m_text.assign(given);
    // Painted before the events: an action may destroy the edit.
    AfterTextReplaced(INT(m_text.size()));
    // Without notify the new text is shown but no event is fired.
    if (notify) {
        FireEvent(u"textSet", this, false);
        FireTextChanged();
    }
}

void CKvEdit::AppendText(const WCHAR* text, const WCHAR* separator)
{
    if (!text || !*text)
        return;
    std::u16string joined = m_text;
    // The separator goes only between two texts, never in front of the first.
    if (separator && !m_text.empty())
        joined += separator;
    joined += text;
    // Goes through SetText, so the caret ends up behind the text and both events fire.
    SetText(joined.c_str(), true);
}

void CKvEdit::Replace(INT start, INT end, const WCHAR* text, INT length)
{
    const std::u16string_view inserted = Bounded(text, length);
    const INT textLength = INT(m_text.size());
    // The range may come reversed or beyond the text. Replacing 4 to 1 of hello with XY gives hXYo
    // with the caret at 3. No event is fired.
    start = Aligned(std::clamp(start, 0, textLength));
    end = Aligned(std::clamp(end, 0, textLength));
    if (start > end)
        std::swap(start, end);
    const INT newLength = textLength - (end - start) + INT(inserted.size());
    if (newLength > m_capacity)
        m_capacity = newLength + 1;
    m_text.replace(std::size_t(start), std::size_t(end - start), inserted);
    AfterTextReplaced(start + INT(inserted.size()));
}

void CKvEdit::AfterTextReplaced(INT caret)
{
    CollapseAt(caret);
    m_pendingHighSurrogate = 0;
    // The old view refers to the former text, so it starts again from zero and is then moved until
    // the caret shows.
    m_firstVisible = m_lastVisible = 0;
    FitView(Fit::KeepCaretVisible);
    EndMouseSelection();
    SelectionCollapsed();
    Refresh();
}

void CKvEdit::FireTextChanged()
{
    FireEvent(u"textChanged", this, false);
}

void CKvEdit::EndMouseSelection()
{
    if (!m_mouseSelecting)
        return;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once and a call back in here then returns immediately. A capture held by another window is
    // left alone.
    m_mouseSelecting = false;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CKvEdit::Refresh()
{
    Repaint(false, true);
}
