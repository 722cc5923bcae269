// Hit-testing of a laid-out entry: objects first, then words with their selection grouping; the
// old selection is redrawn plain and the new one highlighted; the selected text is copied with
// its punctuation trimmed.

#include "entryview/layout/EntryLayout.h"

#include "entryview/layout/LayoutInternal.h"

#include <algorithm>
#include <string>

namespace {

// The right and bottom edges are outside: left 10 with width 5 covers 10 to 14. Two boxes that
// touch therefore never both match, and an empty box matches nothing.
bool Inside(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top,
    std::int32_t width, std::int32_t height)
{
    return left <= x && x < left + width && top <= y && y < top + height;
}

// Repaints recorded words in place, from their stored boxes and styles, without a new layout pass.
// A negative `first` means no selection and draws nothing.
void RedrawWords(EntryLayoutState* state, std::int32_t first, std::int32_t last, int mode)
{
    EntryLayoutBuffers* b = state->buffers.get();
    if (!b || first < 0 || !state->text)
        return;
    last = std::min(last, b->wordCount - 1);
    // Forgets the font and colours last applied, so that the first word sets its style afresh
    // instead of relying on what an earlier paint left in the DC.
    state->selectedFontKey = -1;
    state->selectedFont = nullptr;
    state->textColourIndex = state->backColourIndex = -1;
    for (std::int32_t i = first; i <= last; ++i) {
        const LayoutWordItem& item = b->words[std::size_t(i)];
        // Words whose recorded range does not lie within the current text are skipped, which keeps
        // the pointer below in bounds.
        if (item.offset < 0 || item.length <= 0 || item.offset + item.length > state->textLength)
            continue;
        LayoutApplyStyle(state, item.style);
        const WCHAR* text = state->text + item.offset;
        std::int32_t length = item.length;
        // Declared outside the phonetic branch because `text` may point into it until the run is
        // drawn.
        std::u16string converted;
        const bool phonetic = ((item.style >> kStyleFamilyShift) & 7) == 1;
        if (phonetic) {
            converted = LayoutPhoneticRun(state, text, length);
            text = converted.data();
            length = std::int32_t(converted.size());
        }
        const LayoutBox box {item.x, item.y, item.x + item.width, item.y + item.height};
        // Converted phonetic text no longer matches positions in the mark-up, so it passes -1
        // instead of an offset. There is no walk, as this drawing happens outside a layout pass.
        LayoutDrawRun(nullptr, state, box, item.y + item.baseline, item.y + item.baseline, text,
            length, phonetic ? -1 : item.offset, mode, item.style);
    }
}

bool LeadingTrim(char16_t c)
{
    return c == u'`' || c == u'\'' || c == u'(' || c == u' ';
}

bool TrailingTrim(char16_t c)
{
    return c == u'`' || c == u'\'' || c == u')' || c == u',' || c == u'/' || c == u' ';
}

// The text of [from, to) without codes and "\s" sequences, trimmed, inner parentheses removed.
std::u16string CopyText(const EntryLayoutState* state, std::int32_t from, std::int32_t to)
{
    std::u16string plain;
    std::int32_t i = from;
    while (i < to) {
        const char16_t c = state->text[i];
        if (c == 0)
            break;
        if (c == kCodeMark) {
            const LayoutCode code = LayoutReadCode(state->text, state->textLength, i);
            // The position moves on by at least one, so the loop ends even if a code reports no
            // progress.
            i = std::max(code.next, i + 1);
            continue;
        }
        if (c == u'\\' && i + 1 < to && state->text[i + 1] == u's') {
            i += 2;
            continue;
        }
        plain += c;
        ++i;
    }
    std::size_t begin = 0;
    while (begin < plain.size() && LeadingTrim(plain[begin]))
        ++begin;
    std::size_t end = plain.size();
    while (end > begin && TrailingTrim(plain[end - 1]))
        --end;
    std::u16string result;
    // Parentheses go only after the ends are trimmed: "(ab(c)d)," becomes "ab(c)d" and then
    // "abcd".
    for (std::size_t k = begin; k < end; ++k)
        if (plain[k] != u'(' && plain[k] != u')')
            result += plain[k];
    return result;
}

} // namespace

// Finds what lies at a point and, for words, moves the selection there. An object hit, or a call
// with kHitObjectsOnly, returns before the selection is touched.
int LayoutHitTest(EntryLayoutState* state, std::int32_t x, std::int32_t y, std::uint32_t flags,
    WCHAR* buffer, std::int32_t bufferUnits, std::uint32_t* data)
{
    // Both outputs are cleared first, so the caller finds 0 and an empty string on the paths that
    // return nothing.
    if (data)
        *data = 0;
    if (buffer && bufferUnits > 0)
        buffer[0] = 0;
    if (!state || !state->buffers)
        return kHitNothing;
    EntryLayoutBuffers& b = *state->buffers;
    for (std::int32_t i = 0; i < b.objectCount; ++i) {
        const LayoutObjectItem& item = b.objects[std::size_t(i)];
        if (Inside(x, y, item.x, item.y, item.width, item.height)) {
            if (data)
                *data = item.data;
            return item.kind;
        }
    }
    if (flags & kHitObjectsOnly)
        return kHitNothing;

    // The old selection is painted plain before the search, so a point that meets no word also
    // clears the selection.
    RedrawWords(state, b.selectionFirst, b.selectionLast, kRunUnselected);
    b.selectionFirst = b.selectionLast = -1;
    std::int32_t hit = -1;
    for (std::int32_t i = 0; i < b.wordCount && hit < 0; ++i) {
        const LayoutWordItem& item = b.words[std::size_t(i)];
        if (Inside(x, y, item.x, item.y, item.width, item.height))
            hit = i;
    }
    if (hit < 0)
        return kHitNothing;
    const StyleCode style = b.words[std::size_t(hit)].style;
    const int grouping = int((style >> kStyleGroupingShift) & 3);
    std::int32_t first = hit;
    std::int32_t last = hit;
    // The selection grows both ways over neighbours with exactly the same style code. Under
    // grouping 2 a group of more than three words shrinks back to the word hit: hitting word 5
    // selects 4 to 6 if the group ends there, but only 5 if it reaches 7.
    if (!(flags & kHitSingleWord) && grouping != 0) {
        while (first > 0 && b.words[std::size_t(first - 1)].style == style)
            --first;
        while (last + 1 < b.wordCount && b.words[std::size_t(last + 1)].style == style)
            ++last;
        if (grouping == 2 && last - first + 1 > 3)
            first = last = hit;
    }
    b.selectionFirst = first;
    b.selectionLast = last;
    RedrawWords(state, first, last, kRunSelected);

    if (buffer && bufferUnits > 0 && state->text) {
        const LayoutWordItem& a = b.words[std::size_t(first)];
        const LayoutWordItem& z = b.words[std::size_t(last)];
        // The copied range runs from the start of the first word to the end of the last, including
        // any codes between them, which CopyText drops.
        const std::int32_t to = std::min(state->textLength, z.offset + z.length);
        const std::u16string copied = CopyText(state, std::max(0, a.offset), to);
        // One unit is kept for the terminator, so a buffer of 8 takes at most 7 characters and
        // longer text is cut.
        const std::size_t n = std::min(copied.size(), std::size_t(bufferUnits - 1));
        std::copy_n(copied.data(), n, buffer);
        buffer[n] = 0;
    }
    return ((style >> kStyleClassShift) & 3) == 1 ? kHitWordOfClass1 : kHitWord;
}
