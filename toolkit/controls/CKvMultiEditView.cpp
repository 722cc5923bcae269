// The multi-line edit's view: positions and points, scrolling by displayed lines, the caret and
// painting.
#include "toolkit/controls/CKvMultiEdit.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvIcon.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "toolkit/controls/CKvScrollBar.h"

#include <algorithm>

namespace {

using Holder = CKvMultiEditRows::Holder;

COLORREF ColourOr(const CKvColor* colour, COLORREF fallback)
{
    return colour ? colour->GetColor() : fallback;
}

bool EndsWithBreak(const Holder* holder)
{
    // A null holder counts as having no break. Reading the last character relies on rows never
    // being empty.
    return holder && holder->GetValue()->text.back() == u'\n';
}

// A row's height is shared evenly among its lines, as they are all in one font: 45 pixels over 3
// lines is 15. The fallback serves a row without lines and avoids a division by zero.
INT RowLineHeight(const Holder* holder, INT fallback)
{
    const CKvTextIndex size = holder->GetSize();
    return size.lines > 0 ? size.height / size.lines : fallback;
}

} // namespace

RECT CKvMultiEdit::ContentRect() const
{
    RECT content {};
    GetContentRect(&content, 0, nullptr);
    if (const CKvScrollBar* bar = GetScrollBar(); bar && bar->IsVisible()) {
        RECT barRect {};
        bar->GetWindowRect(&barRect);
        // In an edit narrower than its bar the width becomes zero rather than negative.
        content.right = std::max(content.left, content.right - (barRect.right - barRect.left));
    }
    return content;
}

void CKvMultiEdit::DoLayout()
{
    CKvBaseEdit::DoLayout();
    CKvScrollBar* bar = GetScrollBar();
    if (!bar)
        return;
    RECT content {};
    // The full content rectangle is used, not ContentRect, which has already taken off the bar's
    // width while the bar shows.
    GetContentRect(&content, 0, nullptr);
    RECT barRect {};
    bar->GetWindowRect(&barRect);
    const INT width = std::max<INT>(1, barRect.right - barRect.left);
    const INT height = std::max<INT>(1, content.bottom - content.top);
    bar->SetWindowPos(nullptr, content.right - width - 1, content.top, width, height,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKvMultiEdit::UpdateScrollBar()
{
    if (CKvScrollBar* bar = GetScrollBar()) {
        // The range ends at the last line's index, 0..19 for 20 lines, but is never smaller than
        // 0..1. The value is set last, after the range and page it belongs to.
        bar->SetRange(0, std::max(GetLineCount(), 2) - 1, true);
        bar->SetPage(PageLines(), true);
        bar->SetValue(m_topLine, true);
    }
}

void CKvMultiEdit::SetTopLine(INT line)
{
    // Only the lower bound is kept here; callers see to the upper one and to repainting.
    m_topLine = std::max(0, line);
    if (CKvScrollBar* bar = GetScrollBar())
        bar->SetValue(m_topLine, true);
}

void CKvMultiEdit::Scrolled(UINT message, INT, INT value)
{
    if (message != WM_VSCROLL)
        return;
    // The top line is set directly because SetTopLine would send the value back to the bar that is
    // just reporting it.
    m_topLine = std::max(0, value);
    Refresh();
}

void CKvMultiEdit::ScrolledTo(UINT message, INT, INT newValue)
{
    Scrolled(message, SB_THUMBPOSITION, newValue);
}

void CKvMultiEdit::ScrollBarHidden(bool)
{
    m_rows.RewrapAll(); // the text's width changed
    Refresh();
}

INT CKvMultiEdit::LineHeight() const
{
    SIZE size {};
    // A capital and a letter with a descender are measured together. The result is at least 1
    // because PageLines divides by it.
    CKvGUIUtils::GetTextExtent(u"Xp", 2, TextFont(), nullptr, &size);
    return std::max<INT>(1, size.cy);
}

INT CKvMultiEdit::PageLines() const
{
    const RECT content = ContentRect();
    // Whole lines only: 100 pixels with lines of 15 make 6. At least one line keeps the page keys
    // moving in a very low edit.
    return std::max<INT>(1, (content.bottom - content.top) / LineHeight());
}

// The methods here that need lines or pixels call this first. It costs little when nothing is
// waiting, and since the width is read anew each time, a changed content width leads to a full
// wrap. The bar is updated only when rows were really wrapped.
void CKvMultiEdit::Wrap()
{
    const RECT content = ContentRect();
    if (m_rows.Wrap(TextFont(), nullptr, std::max<INT>(0, content.right - content.left)))
        UpdateScrollBar();
}

CKvMultiEdit::Spot CKvMultiEdit::SpotOf(INT index)
{
    Wrap();
    CKvMultiEditRows::Map& rows = m_rows.Rows();
    Holder* holder = nullptr;
    INT offset = 0;
    // A negative index is treated as 0. The end of the text has its own branch, since no row holds
    // that position.
    if (index < m_rows.GetTotal()) {
        CKvTextIndex remainder;
        holder = rows.FindByKey(remainder, {std::max(index, 0), 0, 0});
        offset = remainder.chars;
    } else if (Holder* last = rows.GetLastLeaf()) {
        // After a final break the caret starts the empty line below the text.
        if (EndsWithBreak(last))
            return {rows.GetSize().lines, rows.GetSize().height, LineHeight(), 0};
        holder = last;
        offset = INT(last->GetValue()->text.size());
    }
    if (!holder)
        return {0, 0, LineHeight(), 0};
    // The sizes of all rows before this one, added up: its first displayed line and its pixel top.
    const CKvTextIndex before = holder->GetOffsetOf({}, nullptr, nullptr);
    const CKvRow& row = *holder->GetValue();
    const INT height = RowLineHeight(holder, LineHeight());
    if (row.views.empty())
        return {before.lines, before.height, height, 0};
    std::size_t line = 0;
    // Takes the last line that starts at or before the offset. With "hello world" wrapped into
    // 0..5 and 6..11, offset 5, the skipped blank, shows at the end of the first line and offset 6
    // at x 0 of the second.
    while (line + 1 < row.views.size() && row.views[line + 1].start <= offset)
        ++line;
    const CKvRowView& view = row.views[line];
    return {before.lines + INT(line), before.height + INT(line) * height, height,
        view.MeasureTo(TextFont(), nullptr, offset - view.start)};
}

INT CKvMultiEdit::LineTop(INT line)
{
    Wrap();
    const CKvTextIndex total = m_rows.Rows().GetSize();
    if (line <= 0)
        return 0;
    // Past the last line the top is the text's full height, which is also where the empty line
    // after a final break begins.
    if (line >= total.lines)
        return total.height;
    CKvTextIndex remainder;
    Holder* holder = m_rows.Rows().FindByKey(remainder, {0, line, 0});
    const INT before = holder->GetOffsetOf({}, nullptr, nullptr).height;
    return before + remainder.lines * RowLineHeight(holder, LineHeight());
}

INT CKvMultiEdit::LineAt(INT pixel, INT* top)
{
    Wrap();
    const CKvTextIndex total = m_rows.Rows().GetSize();
    CKvTextIndex remainder;
    // Rows at or above the first pixel need no lookup. Where no row is found below the text, the
    // answer is the line count with the full height as its top.
    Holder* holder = pixel > 0 ? m_rows.Rows().FindByKey(remainder, {0, 0, pixel}) : nullptr;
    if (!holder) {
        *top = pixel > 0 ? total.height : 0;
        return pixel > 0 ? total.lines : 0;
    }
    const CKvTextIndex before = holder->GetOffsetOf({}, nullptr, nullptr);
    const INT height = RowLineHeight(holder, LineHeight());
    const INT line = std::min(remainder.height / height, holder->GetSize().lines - 1);
    *top = before.height + line * height;
    return before.lines + line;
}

INT CKvMultiEdit::PositionInLine(INT line, INT x)
{
    Wrap();
    // The empty line after a final break is not in the map, so asking for it gives the end of the
    // text.
    if (line >= m_rows.Rows().GetSize().lines)
        return m_rows.GetTotal();
    CKvTextIndex remainder;
    Holder* holder = m_rows.Rows().FindByKey(remainder, {0, std::max(line, 0), 0});
    if (!holder || holder->GetValue()->views.empty())
        return m_rows.GetTotal();
    const CKvRow& row = *holder->GetValue();
    const std::size_t within
        = std::min<std::size_t>(std::size_t(remainder.lines), row.views.size() - 1);
    const CKvRowView& view = row.views[within];
    const INT rowStart = holder->GetOffsetOf({}, nullptr, nullptr).chars;
    // Three parts add up: a row starting at 20, a wrapped line starting at 6 in it and 3 columns
    // under the x give position 29.
    return rowStart + view.start + view.ColumnAt(TextFont(), nullptr, x);
}

INT CKvMultiEdit::RowStart(INT index)
{
    CKvMultiEditRows::Map& rows = m_rows.Rows();
    if (index >= m_rows.GetTotal()) {
        Holder* last = rows.GetLastLeaf();
        // In an empty text, or after a final break, the end is the start of its own empty line.
        if (!last || EndsWithBreak(last))
            return m_rows.GetTotal();
        return last->GetOffsetOf({}, nullptr, nullptr).chars;
    }
    const INT at = std::max(index, 0);
    CKvTextIndex remainder;
    rows.FindByKey(remainder, {at, 0, 0});
    // The remainder is the distance into the row, so position 14 with a remainder of 4 means the
    // row starts at 10.
    return at - remainder.chars;
}

INT CKvMultiEdit::RowEnd(INT index)
{
    if (index >= m_rows.GetTotal())
        return m_rows.GetTotal();
    CKvTextIndex remainder;
    Holder* holder = m_rows.Rows().FindByKey(remainder, {std::max(index, 0), 0, 0});
    const INT start = std::max(index, 0) - remainder.chars;
    // The end lies before the row's break: a row starting at 10 with 6 characters including its
    // break ends at 15, as 16 would already be the next row.
    return start + INT(holder->GetValue()->text.size()) - (EndsWithBreak(holder) ? 1 : 0);
}

void CKvMultiEdit::GetCaretPoint(INT index, POINT* point)
{
    if (!point)
        return;
    const Spot spot = SpotOf(index);
    const RECT content = ContentRect();
    point->x = content.left + spot.x;
    // The top line's pixel offset is the amount scrolled. A caret above the view therefore gets a
    // y above the content.
    point->y = content.top + spot.top - LineTop(m_topLine);
}

INT CKvMultiEdit::PositionFromPoint(INT x, INT y)
{
    Wrap();
    const RECT content = ContentRect();
    // A point above the content of a scrolled edit falls on a line before the top one: 10 pixels
    // above with 150 scrolled is pixel 140. A drag up there moves the caret to that line, and
    // EnsureCaretVisible then scrolls to it.
    const INT pixel = std::max<INT>(0, y - content.top + LineTop(m_topLine));
    if (pixel >= m_rows.Rows().GetSize().height)
        return m_rows.GetTotal();
    INT top = 0;
    return PositionInLine(LineAt(pixel, &top), x - content.left);
}

// Moves the top line only as far as needed: a caret above the view becomes the top line, a caret
// below becomes the last whole line. It sets the top line and the bar but does not repaint, so
// callers refresh afterwards.
void CKvMultiEdit::EnsureCaretVisible()
{
    Wrap();
    const RECT content = ContentRect();
    const INT innerHeight = content.bottom - content.top;
    const CKvTextIndex total = m_rows.Rows().GetSize();
    const Spot caret = SpotOf(m_caret);
    if (total.chars == 0 || total.height <= innerHeight) {
        SetTopLine(0);
        return;
    }
    if (caret.line < m_topLine) {
        SetTopLine(caret.line);
        return;
    }
    const INT caretBottom = caret.top + caret.height;
    if (caretBottom - LineTop(m_topLine) > innerHeight) {
        INT top = 0;
        // The first line starting at or below this pixel leaves the caret's line the last shown,
        // whole.
        const INT pixel = caretBottom - innerHeight;
        INT line = LineAt(pixel, &top);
        if (top < pixel)
            ++line;
        // In an area lower than one line the step above would pass the caret, so the caret's own
        // line is the limit.
        SetTopLine(std::min(line, caret.line));
        return;
    }
    const INT page = PageLines();
    if (m_topLine > 0 && GetLineCount() < m_topLine + page)
        SetTopLine(GetLineCount() - page);
}

void CKvMultiEdit::DrawCaret(CDC* dc)
{
    if (!m_hWnd || !HasFocus())
        return;
    if (!dc) {
        // GetCaretPoint answers in window coordinates, which are also those of a window DC.
        CWindowDC own(this);
        DrawCaret(&own);
        return;
    }
    POINT at {};
    GetCaretPoint(m_caret, &at);
    const bool hasImage = m_caretImage && m_caretImage->IsValid();
    const INT width = hasImage ? m_caretImage->GetWidth() : 1;
    const INT height = hasImage ? m_caretImage->GetHeight() : SpotOf(m_caret).height;
    // The caret stands one pixel left of its character. Inverting the same pixels twice restores
    // them, so without an image the next blink erases the caret by the same call.
    if (hasImage)
        m_caretImage->Paint(dc, at.x - 1, at.y, width, height, 0, 0);
    else
        ::PatBlt(dc->GetSafeHdc(), at.x - 1, at.y, width, height, DSTINVERT);
}

// Paints from the top line down to the bottom of the content, walking the rows and, in each, its
// displayed lines. The DC state and font saved near the start are handed to FinishTextPaint at the
// end, so a return added in between would skip that call.
void CKvMultiEdit::PaintComponent(CDC* dc)
{
    if (!dc)
        return;
    const RECT content = ContentRect();
    CKvFont* font = TextFont();
    Wrap();
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(content.left, content.top, content.right, content.bottom);
    dc->SetBkMode(TRANSPARENT);
    ::SetTextAlign(dc->GetSafeHdc(), TA_BASELINE);
    CKvFont* previousFont = CKvGUIUtils::SelectFont(dc, font);
    // Measured once and kept, with -1 meaning unknown. Text is drawn by its baseline, so the
    // descent is needed to place it within the line.
    if (m_descent < 0) {
        SIZE size {};
        CKvGUIUtils::GetTextExtent(u"Xp", 2, font, dc, &size, &m_descent);
    }
    const INT state = GetLookState();
    const COLORREF foreground = ColourOr(GetForeground(state), RGB(0, 0, 0));
    const COLORREF background = ColourOr(GetBackground(state), RGB(255, 255, 255));
    // The selection in the colours of look state 2, each falling back to the other colour of the
    // normal pair: inverse video.
    const COLORREF band = ColourOr(GetBackground(2), foreground);
    const COLORREF selectedText = ColourOr(GetForeground(2), background);
    const INT selectionStart = SelectionStart();
    const INT selectionEnd = SelectionEnd();

    CKvTextIndex remainder;
    Holder* holder = m_rows.Rows().FindByKey(remainder, {0, m_topLine, 0});
    INT line = holder ? remainder.lines : 0;
    INT y = content.top;
    for (; holder && y < content.bottom;
         holder = holder->GetParent()->GetNextLeaf(holder), line = 0) {
        const CKvRow& row = *holder->GetValue();
        const INT rowStart = holder->GetOffsetOf({}, nullptr, nullptr).chars;
        const INT height = RowLineHeight(holder, LineHeight());
        for (; line < INT(row.views.size()) && y < content.bottom; ++line, y += height) {
            const CKvRowView& view = row.views[std::size_t(line)];
            // The stored break is kept out of both the drawn text and the selection band.
            INT end = view.end;
            if (end > view.start && (row.text[std::size_t(end - 1)] == u'\n'))
                --end;
            const INT baseline = y + height - m_descent;
            const auto draw = [&](INT from, INT to, COLORREF colour) {
                if (to <= from)
                    return;
                dc->SetTextColor(colour);
                dc->TextOut(content.left + view.MeasureTo(font, dc, from - view.start), baseline,
                    row.text.c_str() + from, to - from);
            };
            const INT from = std::clamp(selectionStart - rowStart, view.start, end);
            const INT to = std::clamp(selectionEnd - rowStart, view.start, end);
            if (from < to) {
                const RECT fill {content.left + view.MeasureTo(font, dc, from - view.start), y,
                    content.left + view.MeasureTo(font, dc, to - view.start), y + height};
                // The band has to be filled before the text, or it would cover the characters.
                dc->FillSolidRect(&fill, band);
            }
            draw(view.start, from, foreground);
            draw(from, to, selectedText);
            draw(to, end, foreground);
        }
    }
    // The current blink state goes along, so a repaint in the off phase does not bring the caret
    // back early.
    FinishTextPaint(dc, previousFont, saved, m_caretShown);
}
