/*
 * Stores the text as one row per logical line and sends each change through Replace, which splices
 * the new characters between what is left of the first and last touched rows and cuts the result
 * into rows again. A changed row counts no displayed lines or pixels until Wrap has measured it,
 * so lookups by line or pixel need a Wrap first. Between passes a dirty range of character
 * positions records which rows are waiting. The size map adds up characters, lines and pixels,
 * which lets one tree answer all three kinds of lookup.
 */
#include "toolkit/controls/CKvMultiEditRows.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextRewriting.h"
#include "framework/graphics/CKvGUIUtils.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kLf = u'\n';
constexpr char16_t kCr = u'\r';

bool IsLineBreak(char16_t c)
{
    return c == kLf || c == kCr;
}

// Where a wrapped line may end; the character itself then belongs to no displayed line.
bool IsWrapPoint(char16_t c)
{
    return c == u' ' || c == u'\t' || IsLineBreak(c);
}

// The conversion works inside the copy and can shorten it, so the string is cut at its new
// terminator: "a", CR, LF, "b" goes from 4 units to 3. The input must hold no null of its own, or
// the text would end there; Replace cuts it beforehand.
std::u16string WithLfBreaks(std::u16string_view text)
{
    std::u16string normal(text);
    NormalizeNewlines(normal.data());
    normal.resize(WideLength(normal.c_str()));
    return normal;
}

using Holder = CKvMultiEditRows::Holder;

Holder* NextRow(Holder* holder)
{
    return holder->GetParent()->GetNextLeaf(holder);
}

} // namespace

int CKvMultiEditRows::CKvRowView::MeasureTo(CKvFont* font, CDC* dc, int column) const
{
    // WrapRow makes views with drawStart 0 and x 0, so column 3 of a line "hello" gives the width
    // of "hel".
    const int from = std::min(drawStart, column);
    const int to = std::max(drawStart, column);
    SIZE size {};
    CKvGUIUtils::GetTextExtent(row->text.c_str() + start + from, to - from, font, dc, &size);
    return size.cx - x;
}

int CKvMultiEditRows::CKvRowView::ColumnAt(CKvFont* font, CDC* dc, int pixels) const
{
    const char16_t* text = row->text.c_str() + start + drawStart;
    // The break is left out so that a point right of the text lands before it, not at the start of
    // the next row.
    int count = drawEnd - drawStart;
    if (count > 0 && IsLineBreak(text[count - 1]))
        --count;
    return CKvGUIUtils::FitTextLength(text, count, pixels + x, font, dc);
}

void CKvMultiEditRows::Replace(int from, int to, const WCHAR* text, int count)
{
    std::u16string incoming;
    if (text) {
        // Never read past the terminator, nor past count units of an unterminated text.
        std::u16string_view given
            = count < 0 ? std::u16string_view(text) : std::u16string_view(text, std::size_t(count));
        incoming = WithLfBreaks(given.substr(0, given.find(u'\0')));
    }
    const int total = GetTotal();
    const int start = std::clamp(std::min(from, to), 0, total);
    const int end = std::clamp(std::max(from, to), 0, total);
    // With a limit of 10, five characters put in at 8 are cut to two. The text behind them is
    // dealt with at the end of the method.
    if (m_limited && start + int(incoming.size()) > m_maxLength)
        incoming.resize(std::size_t(std::max(0, m_maxLength - start)));

    // Both ends are located before any row changes, since the ordinals hold only for the present
    // rows.
    const Position first = Locate(start);
    const Position last = Locate(end);
    // For the rows "ab" and "cd", each with its break, replacing 1..4 by "X" joins "a", "X" and
    // "d" plus break into one row. The texts are copied into a separate string because ReplaceRows
    // overwrites the rows they come from.
    std::u16string rows = RowText(first.ordinal).substr(0, std::size_t(first.offset));
    rows += incoming;
    rows += RowText(last.ordinal).substr(std::size_t(last.offset));
    ReplaceRows(first.ordinal, last.ordinal, rows);
    WidenDirtyRange(start, end, int(incoming.size()));

    // The tail pushed past the limit is dropped: with a limit of 10, two characters inserted at 8
    // into a full text make 12, and 10..12 goes.
    if (m_limited && GetTotal() > m_maxLength)
        Replace(m_maxLength, GetTotal(), nullptr, 0);
}

CKvMultiEditRows::Position CKvMultiEditRows::Locate(int position)
{
    if (position < GetTotal()) {
        CKvTextIndex remainder;
        Holder* holder = m_rows.FindByKey(remainder, {position, 0, 0});
        return {holder->GetOrdinal(nullptr, 0), remainder.chars};
    }
    const int rowCount = m_rows.GetLeafCount();
    if (rowCount == 0)
        return {0, 0};
    // The end of the text: after the last row's break a row not made yet begins.
    const std::u16string& lastText = RowAt(rowCount - 1)->text;
    // Reading the last character relies on no row being empty, which ReplaceRows ensures by never
    // making one. "ab" with a break gives {1, 0} for position 3; "ab" alone gives {0, 2} for
    // position 2.
    if (IsLineBreak(lastText.back()))
        return {rowCount, 0};
    return {rowCount - 1, int(lastText.size())};
}

const std::u16string& CKvMultiEditRows::RowText(int ordinal)
{
    // An ordinal one past the last row is legal here and reads as empty text, so Replace can
    // splice at the end of the text without a special case.
    static const std::u16string kNoRow;
    const CKvRow* row = RowAt(ordinal);
    return row ? row->text : kNoRow;
}

CKvMultiEditRows::CKvRow* CKvMultiEditRows::RowAt(int ordinal)
{
    CKvRow** row = m_rows.GetAt(ordinal);
    return row ? *row : nullptr;
}

void CKvMultiEditRows::ReplaceRows(int first, int last, const std::u16string& text)
{
    std::vector<std::u16string_view> lines;
    std::size_t begin = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == kLf) {
            lines.push_back(std::u16string_view(text).substr(begin, index + 1 - begin));
            begin = index + 1;
        }
    }
    // Nothing after a final break: the position after it belongs to no row.
    if (begin < text.size())
        lines.push_back(std::u16string_view(text).substr(begin));

    // The last ordinal may name the row not made yet. With 3 rows, 1..3 is cut to 1..2, two
    // existing rows.
    const int lastExisting = std::min(last, m_rows.GetLeafCount() - 1);
    const int existing = std::max(0, lastExisting - first + 1);
    const int reused = std::min(existing, int(lines.size()));
    for (int index = 0; index < reused; ++index) {
        CKvRow* row = RowAt(first + index);
        row->text = lines[std::size_t(index)];
        // The views hold offsets into the old text. Lines and height go to zero until WrapRow
        // measures the row, and UpdateUpward must follow each SetSize so that the sums in the tree
        // stay right.
        row->views.clear();
        row->holder->SetSize({int(row->text.size()), 0, 0});
        Holder::Base::UpdateUpward(row->holder);
    }
    if (existing > reused)
        m_rows.RemoveRange(first + reused, first + existing);

    // If no row was reused while lines remain to be added, first is the row count, so the new rows
    // belong after the last leaf. In an empty map there is no such leaf and the first row goes in
    // through the map itself.
    Holder* previous = reused > 0 ? RowAt(first + reused - 1)->holder : m_rows.GetLastLeaf();
    for (std::size_t index = std::size_t(reused); index < lines.size(); ++index) {
        auto row = std::make_unique<CKvRow>();
        row->text = lines[index];
        const CKvTextIndex size {int(row->text.size()), 0, 0};
        Holder* holder = previous ? previous->InsertValueAfter(row.get(), size, nullptr)
                                  : m_rows.InsertValueBefore(row.get(), size, nullptr);
        // The pointer is given up only once the row is in the map; until then a failed insertion
        // frees it.
        row.release()->holder = holder;
        previous = holder;
    }
}

void CKvMultiEditRows::WidenDirtyRange(int start, int end, int count)
{
    const int newEnd = start + count;
    if (m_dirtyFirst < 0) {
        m_dirtyFirst = start;
        m_dirtyEnd = newEnd;
        return;
    }
    // A range recorded before this change moves with the text after the replaced span, so the
    // next pass still finds every row it named.
    const int growth = count - (end - start);
    // With 10..12 dirty, inserting 5 characters at 0 moves that range to 15..17, and joined with
    // the new 0..5 it becomes 0..17. Positions inside the replaced span are cut to the end of the
    // new text.
    const auto moved = [&](int position) {
        if (position <= start)
            return position;
        return position >= end ? position + growth : std::min(position, newEnd);
    };
    m_dirtyFirst = std::min(moved(m_dirtyFirst), start);
    m_dirtyEnd = std::max(moved(m_dirtyEnd), newEnd);
}

bool CKvMultiEditRows::Wrap(CKvFont* font, CDC* dc, int width)
{
    if (width != m_wrapWidth)
        m_rewrapAll = true;
    m_wrapWidth = width;
    if (!NeedsWrap())
        return false;
    Holder* from = m_rows.GetFirstLeaf();
    Holder* to = nullptr;
    if (!m_rewrapAll) {
        CKvTextIndex remainder;
        const int total = GetTotal();
        // A deletion at the end leaves the dirty start at the total, where no row is found, yet
        // the last row has changed and must be wrapped.
        if (m_dirtyFirst < total)
            from = m_rows.FindByKey(remainder, {m_dirtyFirst, 0, 0});
        else
            from = m_rows.GetLastLeaf();
        // An end at the total is the end of the text, which no row holds.
        if (m_dirtyEnd < total)
            to = m_rows.FindByKey(remainder, {m_dirtyEnd, 0, 0});
    }
    // The row holding the dirty end is wrapped too. Without a stop row the walk runs to the last
    // row, and an empty text simply has no rows to visit.
    for (Holder* holder = from; holder; holder = NextRow(holder)) {
        WrapRow(*holder->GetValue(), font, dc, width);
        if (holder == to)
            break;
    }
    m_dirtyFirst = m_dirtyEnd = -1;
    m_rewrapAll = false;
    return true;
}

void CKvMultiEditRows::WrapRow(CKvRow& row, CKvFont* font, CDC* dc, int width)
{
    row.views.clear();
    const int length = int(row.text.size());
    const auto addView = [&](int start, int end) {
        CKvRowView view {&row, start, end, 0, 0, end - start, 0, 0};
        SIZE size {};
        CKvGUIUtils::GetTextExtent(row.text.c_str() + start, end - start, font, dc, &size);
        view.width = size.cx;
        view.height = size.cy;
        row.views.push_back(view);
        return view.height;
    };
    CKvTextIndex size {length, 0, 0};
    if (m_wrapMode == kWrapNone) {
        size = {length, 1, addView(0, length)};
    } else if (m_wrapMode != kWrapAtWidth) {
        return;
    } else {
        for (int offset = 0; offset < length;) {
            const int left = length - offset;
            // At least one character goes on each line, even when none fits; otherwise the offset
            // would not advance and the loop would not end.
            const int fits = std::max(1,
                CKvGUIUtils::FitTextLength(row.text.c_str() + offset, left, width - 2, font, dc));
            int lineLength = fits;
            int skipped = 0;
            // The search starts at the first character that did not fit. In "hello world foo" with
            // 8 fitting, it goes back from 8 to the blank at 5: the line is 0..5, the blank is
            // skipped and the next line starts at 6. Without a wrap point the word is split at 8.
            // Stopping at 1 keeps a line from being empty.
            for (int back = fits; fits < left && back >= 1; --back) {
                if (IsWrapPoint(row.text[std::size_t(offset + back)])) {
                    lineLength = back;
                    skipped = 1;
                    break;
                }
            }
            size.height += addView(offset, offset + lineLength);
            ++size.lines;
            offset += lineLength + skipped;
        }
    }
    row.holder->SetSize(size);
    Holder::Base::UpdateUpward(row.holder);
}

void CKvMultiEditRows::SetWrapMode(int mode)
{
    m_wrapMode = mode;
    m_rewrapAll = true;
}

// Text that is already longer stays as it is until the next Replace cuts it.
void CKvMultiEditRows::SetMaxLength(int length)
{
    m_limited = true;
    m_maxLength = length;
}

int CKvMultiEditRows::GetLineCount() const
{
    const Holder* last = m_rows.GetLastLeaf();
    const bool endsWithBreak = last && IsLineBreak(last->GetValue()->text.back());
    return m_rows.GetSize().lines + (endsWithBreak ? 1 : 0);
}

int CKvMultiEditRows::GetTextLength() const
{
    // "ab", a break and "cd" are 5 characters in 2 rows, giving 7, while the export takes 6 units
    // because the last row has no break.
    return GetTotal() + m_rows.GetLeafCount();
}

WCHAR* CKvMultiEditRows::GetText(WCHAR* buffer, int size) const
{
    if (!buffer || size < 1)
        return buffer;
    const int room = size - 1;
    int written = 0;
    const auto put = [&](std::u16string_view units) {
        // Units go in together or not at all. With a buffer of 4, "ab" and its break come out as
        // "ab", since CR LF would need 4 units and only 3 are free. The first refusal ends both
        // loops, so nothing later slips in behind the gap.
        if (written + int(units.size()) > room)
            return false;
        std::copy(units.begin(), units.end(), buffer + written);
        written += int(units.size());
        return true;
    };
    bool hasRoom = true;
    for (Holder* holder = m_rows.GetFirstLeaf(); holder && hasRoom; holder = NextRow(holder)) {
        for (const char16_t c : holder->GetValue()->text) {
            hasRoom = IsLineBreak(c) ? put(u"\r\n") : put(std::u16string_view(&c, 1));
            if (!hasRoom)
                break;
        }
    }
    buffer[written] = 0;
    return buffer;
}

WCHAR* CKvMultiEditRows::CopyText(int start, int end, WCHAR* buffer) const
{
    const int total = GetTotal();
    const int from = std::clamp(std::min(start, end), 0, total);
    const int to = std::clamp(std::max(start, end), 0, total);
    if (!buffer) {
        buffer = KvAllocWide(std::size_t(to - from + 1));
        if (!buffer)
            return nullptr;
    }
    int written = 0;
    CKvTextIndex remainder;
    Holder* holder = from < total ? m_rows.FindByKey(remainder, {from, 0, 0}) : nullptr;
    // Only the first row is entered partway. For the rows "ab" with break and "cd", 1..4 takes "b"
    // and the break, then "c" from offset 0. A start at the end of the text has no row and gives
    // an empty string.
    for (int offset = remainder.chars; holder && written < to - from; holder = NextRow(holder)) {
        const std::u16string& text = holder->GetValue()->text;
        const int take = std::min(int(text.size()) - offset, to - from - written);
        std::copy_n(text.begin() + offset, take, buffer + written);
        written += take;
        offset = 0;
    }
    buffer[written] = 0;
    return buffer;
}
