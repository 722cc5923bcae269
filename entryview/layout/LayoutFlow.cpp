// The line flow of the entry layout: codes, words and their runs, wrapping, indentation, new
// lines, objects, icons, links and overlay marks, restart points, and the one-line layout.

#include "entryview/layout/EntryLayout.h"

#include "engine/doc/EntryTags.h"
#include "engine/text/EngineText.h"
#include "entryview/layout/LayoutInternal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A quarter of the integer range works as an edge no line reaches, and it leaves room to add
// widths to it without overflowing.
constexpr std::int32_t kUnlimited = INT32_MAX / 4;

// What a line phase saves and restores: the position and the style state.
struct LineSnapshot {
    std::int32_t x, indent, savedX, baseHeight, widest;
    bool wrap, link;
    std::uint32_t linkOffset;
    std::int32_t linkItem;
    int phrase;
    char16_t overlay;
    LayoutStyleStacks stacks;
    std::int32_t accentTextY, accentBackY;
};

// The position y, lineHeight, lineAscent and lineWords are left out because OneLine handles them
// itself. Any other walk or style field that ScanLine changes while measuring has to be added both
// here and in Restore, or its change would be applied twice, once per phase.
LineSnapshot Save(const LayoutWalk& w)
{
    return LineSnapshot {w.x, w.indent, w.savedX, w.baseHeight, w.widest, w.wrap, w.link,
        w.linkOffset, w.linkItem, w.phrase, w.overlay, w.state->stacks, w.state->accentTextY,
        w.state->accentBackY};
}

void Restore(LayoutWalk& w, const LineSnapshot& s)
{
    w.x = s.x;
    w.indent = s.indent;
    w.savedX = s.savedX;
    w.baseHeight = s.baseHeight;
    w.widest = s.widest;
    w.wrap = s.wrap;
    w.link = s.link;
    w.linkOffset = s.linkOffset;
    w.linkItem = s.linkItem;
    w.phrase = s.phrase;
    w.overlay = s.overlay;
    w.state->stacks = s.stacks;
    w.state->accentTextY = s.accentTextY;
    w.state->accentBackY = s.accentBackY;
}

// The buffers fill only in the second phase of a line, when its height is known, and not at all
// during the first pass or when the state has no buffers.
bool Recording(const LayoutWalk& w)
{
    return w.record && !w.measuring && !w.firstPass && w.state->buffers;
}

bool Drawing(const LayoutWalk& w)
{
    return w.draw && !w.measuring && !w.firstPass;
}

// Adds an object item, or extends the link item of the same line.
void AddObject(LayoutWalk& w, const LayoutBox& box, std::uint32_t data, int kind)
{
    if (!Recording(w))
        return;
    EntryLayoutBuffers& b = *w.state->buffers;
    // A link made of several runs becomes one clickable item per line. With an item at x 10 and a
    // next run ending at 75, the width grows to 65. A different top edge means the link has
    // wrapped, so the code below starts a new item.
    if (kind == kObjectLink && w.linkItem >= 0 && w.linkItem < b.objectCount) {
        LayoutObjectItem& item = b.objects[std::size_t(w.linkItem)];
        if (item.kind == kObjectLink && item.data == data && item.y == box.top) {
            item.width = std::max(item.width, box.right - item.x);
            item.height = std::max(item.height, box.bottom - box.top);
            return;
        }
    }
    // Once the buffer is full, further items are dropped silently and the layout itself goes on
    // unaffected.
    if (b.objectCount >= b.objectCapacity)
        return;
    LayoutObjectItem& item = b.objects[std::size_t(b.objectCount)];
    item = LayoutObjectItem {box.left, box.top, box.right - box.left, box.bottom - box.top, data,
        std::uint8_t(kind)};
    if (kind == kObjectLink)
        w.linkItem = b.objectCount;
    ++b.objectCount;
}

// Layout y grows downwards, so the negative result raises the text. baseHeight is the height of
// the last run that had no shift, so a raised run does not feed its own size back in: after an 18
// high run the shift is 6 either way.
std::int32_t Shift(const LayoutWalk& w, StyleCode style)
{
    switch ((style >> kStylePositionShift) & 3) {
    case 1:
        return -w.baseHeight / 3;
    case 2:
        return w.baseHeight / 3;
    default:
        return 0;
    }
}

void Grow(LayoutWalk& w, const LayoutExtent& extent)
{
    // In the drawing phase the line's size is already final, taken over from the measuring phase.
    // Letting it change there would move later runs off the line that earlier runs were drawn on.
    if (w.measuring || w.singleLine) {
        w.lineHeight = std::max(w.lineHeight, extent.height);
        w.lineAscent = std::max(w.lineAscent, extent.ascent);
    }
}

// A run of text between codes: measured, drawn, recorded.
struct RunText {
    const WCHAR* text;
    std::int32_t length;
    std::u16string converted;
};

void PrepareRun(EntryLayoutState* state, StyleCode style, const WCHAR* text, std::int32_t length,
    RunText* run)
{
    run->text = text;
    run->length = length;
    if (((style >> kStyleFamilyShift) & 7) != 1)
        return;
    // The converted run can differ in length from the source, so its positions no longer match
    // text offsets. That is why FinishRun passes offset -1 for it, which turns highlight splitting
    // off in LayoutDrawRun.
    run->converted = LayoutPhoneticRun(state, text, length);
    run->text = run->converted.data();
    run->length = std::int32_t(run->converted.size());
}

void DrawOverlay(LayoutWalk& w, const RunText& run, std::int32_t baseline, std::int32_t lineBase,
    StyleCode style, std::int32_t top)
{
    EntryLayoutState* s = w.state;
    if (!s->callbacks.measureRun || run.length < 1)
        return;
    LayoutExtent first;
    LayoutExtent mark;
    s->callbacks.measureRun(s->host, run.text, 1, &first);
    s->callbacks.measureRun(s->host, &w.overlay, 1, &mark);
    // The mark is centred on the first character of the run: with a character 9 wide and a mark 5
    // wide, it starts 2 to the right of the run.
    const std::int32_t x = w.x + (first.width - mark.width) / 2;
    const LayoutBox box {x, top, x + mark.width, top + w.lineHeight};
    LayoutDrawRun(&w, s, box, baseline, lineBase, &w.overlay, 1, -1, kRunNormal, style);
}

// Finishes the pending run [start, end); true when the line must break at its last candidate.
bool FinishRun(LayoutWalk& w, std::int32_t start, std::int32_t end, bool haveCandidate)
{
    // A start of -1 means no run is pending, so ScanLine can call this at every boundary without
    // checking first.
    if (start < 0 || end <= start)
        return false;
    EntryLayoutState* s = w.state;
    const StyleCode style = LayoutPackStyle(s, w.phrase);
    LayoutApplyStyle(s, style, Drawing(w));
    RunText run;
    PrepareRun(s, style, w.text + start, end - start, &run);
    LayoutExtent extent;
    if (s->callbacks.measureRun && run.length > 0)
        s->callbacks.measureRun(s->host, run.text, run.length, &extent);
    const std::int32_t shift = Shift(w, style);
    // Only unshifted text sets the base size, which Shift then uses for the raised or lowered runs
    // that follow.
    if (shift == 0)
        w.baseHeight = extent.height;
    Grow(w, extent);
    const bool phonetic = ((style >> kStyleFamilyShift) & 7) == 1;
    if (Drawing(w)) {
        // The box takes the height of the whole line, not of the run, so neighbouring backgrounds
        // meet. lineBase is the baseline shared by the line, while baseline comes from this run's
        // own ascent.
        const LayoutBox box {w.x, w.y, w.x + extent.width, w.y + w.lineHeight};
        const std::int32_t lineBase = w.y + w.lineAscent + shift;
        const std::int32_t baseline = w.y + extent.ascent + shift;
        LayoutDrawRun(&w, s, box, baseline, lineBase, run.text, run.length, phonetic ? -1 : start,
            phonetic ? kRunPhonetic : kRunNormal, style);
        if (w.overlay)
            DrawOverlay(w, run, baseline, lineBase, style, w.y);
    }
    // A mark belongs to a single run. While measuring it is kept, because the drawing phase still
    // has to find it.
    if (!w.measuring)
        w.overlay = 0;
    if (Recording(w)) {
        EntryLayoutBuffers& b = *s->buffers;
        const LayoutBox box {w.x, w.y, w.x + extent.width, w.y + w.lineHeight};
        if (w.link) {
            // Text inside a link is recorded as an object only. Other text becomes a word item if
            // its style has a class, and it stays pending behind wordCount until CommitWords.
            AddObject(w, box, w.linkOffset, kObjectLink);
        } else if (((style >> kStyleClassShift) & 3) != 0
            && b.wordCount + b.pendingWords < b.wordCapacity) {
            b.words[std::size_t(b.wordCount + b.pendingWords++)] = LayoutWordItem {w.x, w.y,
                extent.width, w.lineHeight, style, start, end - start, w.lineAscent + shift};
        }
    }
    // The phrase number goes into LayoutPackStyle, so a comma at the end of a run makes the text
    // after it a new phrase. LayoutNewLine and the new line codes advance it as well.
    if (w.text[end - 1] == u',')
        ++w.phrase;
    w.x += extent.width;
    w.widest = std::max(w.widest, w.x);
    ++w.lineWords;
    // A break needs an earlier run on the line and an earlier candidate. A single word wider than
    // the line therefore stays where it is and overhangs, instead of being pushed down again and
    // again. With right at 100, a second run that ends at 112 breaks.
    return w.measuring && !w.singleLine && w.wrap && w.x > w.right && w.lineWords > 1
        && haveCandidate;
}

// A space moves x but leaves widest and lineWords alone, so trailing spaces add nothing to the
// measured width and do not count as a word when deciding on a break.
void MeasureSpace(LayoutWalk& w, std::int32_t at)
{
    EntryLayoutState* s = w.state;
    const StyleCode style = LayoutPackStyle(s, w.phrase);
    LayoutApplyStyle(s, style, Drawing(w));
    LayoutExtent extent;
    if (s->callbacks.measureRun)
        s->callbacks.measureRun(s->host, u" ", 1, &extent);
    Grow(w, extent);
    if (Drawing(w)) {
        const LayoutBox box {w.x, w.y, w.x + extent.width, w.y + w.lineHeight};
        const std::int32_t shift = Shift(w, style);
        LayoutDrawRun(&w, s, box, w.y + extent.ascent + shift, w.y + w.lineAscent + shift,
            w.text + at, 1, at, kRunNormal, style);
    }
    w.x += extent.width;
}

void StyleCodeArgument(LayoutWalk& w, int stack, char16_t argument)
{
    LayoutStyleStacks& stacks = w.state->stacks;
    std::uint8_t& depth = stacks.depth[std::size_t(stack)];
    // This is read before the stack changes, because leaving the '+' state, by a pop or by pushing
    // another value, adds one unit of space after the slanted text.
    const bool italicOn
        = stack == kStackItalic && depth > 0 && stacks.values[kStackItalic][depth - 1] == u'+';
    if (argument == u'.') {
        if (depth == 0)
            return;
        --depth;
        if (italicOn)
            w.x += 1;
        return;
    }
    // A push onto a full stack is ignored, which keeps the index below inside the array.
    if (depth >= kLayoutStackDepth)
        return;
    stacks.values[std::size_t(stack)][depth++] = argument;
    if (italicOn && argument != u'+')
        w.x += 1;
    // Only the first such line is remembered, and zero stands for not yet set. The measuring phase
    // may set it too, but Restore takes that back before the drawing phase sets it again.
    if (stack == kStackTextColour && argument == u'!' && !w.state->accentTextY)
        w.state->accentTextY = w.y;
    if (stack == kStackBackColour && argument == u'#' && !w.state->accentBackY)
        w.state->accentBackY = w.y;
}

void IconMark(LayoutWalk& w, const EntryTag& tag, std::int32_t at)
{
    const char* kind = LayoutTagKind(tag);
    const std::string_view name(kind);
    if (name == "link") {
        w.link = true;
        w.linkOffset = std::uint32_t(at);
        // Resetting the item index makes the next AddObject open a new item even if an earlier
        // link stands on the same line. The link then stays open until the 'A' code with the
        // argument '.'.
        w.linkItem = -1;
        return;
    }
    const int item = name == "pron" ? kObjectPronunciation
        : name == "morf"            ? kObjectMorphology
                                    : 0;
    if (!item)
        return;
    const char* icon = EntrTagAttr(tag, "ico");
    EntryLayoutState* s = w.state;
    LayoutExtent extent;
    const LayoutBox box {LayoutDeviceX(s, w.x), LayoutDeviceY(s, w.y),
        LayoutDeviceX(s, w.x), LayoutDeviceY(s, w.y + w.lineHeight)};
    // The callback is called in both phases because it also reports the size. The measuring flag
    // tells it when nothing is to be drawn.
    if (s->callbacks.drawObject)
        s->callbacks.drawObject(s->host, &box, kEmbedIcon, icon ? icon : kind,
            w.flags | (Drawing(w) ? 0 : kLayoutMeasuringLine), 1, &extent);
    // With its ascent equal to its height, the icon stands on the baseline and has no part below
    // it.
    extent.ascent = extent.height;
    Grow(w, extent);
    if (item != kObjectPronunciation || s->wideIcons)
        AddObject(w, LayoutBox {w.x, w.y, w.x + extent.width, w.y + w.lineHeight},
            std::uint32_t(at), item);
    w.x += extent.width;
    w.widest = std::max(w.widest, w.x);
}

// Handles a code that does not end the line.
void InlineCode(LayoutWalk& w, const LayoutCode& code, std::int32_t at)
{
    const int stack = LayoutStackOf(code.letter);
    // Style codes and embedded objects are handled before the single-line check, so they work in
    // the one-line layout too. The codes after that check have no effect there.
    if (stack >= 0) {
        if (!code.hasTag && code.argument)
            StyleCodeArgument(w, stack, code.argument);
        return;
    }
    if (code.letter == u'D' && code.hasTag) {
        EntryTag tag;
        LayoutReadTag(w.text, w.length, code, tag);
        LayoutEmbedObject(w, tag, at);
        return;
    }
    if (w.singleLine)
        return;
    const std::int32_t tenth = w.state->sampleWidth / 10;
    switch (code.letter) {
    // '1' and '2' remember x and then step right by one or two tenths of the sample width, so 6 or
    // 12 for a sample width of 60. 'B' goes back to the remembered x, so what follows is laid over
    // that spot.
    case u'h':
        if (code.argument == u'1' || code.argument == u'2') {
            w.savedX = w.x;
            w.x += code.argument == u'1' ? tenth : 2 * tenth;
        } else if (code.argument == u'B') {
            w.x = w.savedX;
        }
        break;
    case u'd':
        if (code.argument >= u'0' && code.argument <= u'9') {
            const int n = code.argument - u'0';
            // With left 0, a tab stop of 40 and a left margin of 10, the indent becomes 50. Text
            // already past that point stays there, and the indent then applies from the next line
            // on. Stops 1 to 9 also switch wrapping on, which lasts until a new line code clears
            // it.
            w.indent = w.left + w.state->tabStops[std::size_t(n)]
                + (w.state->tabStopsWithoutMargin ? 0 : w.state->marginLeft);
            if (w.x < w.indent)
                w.x = w.indent;
            if (n >= 1)
                w.wrap = true;
        }
        break;
    case u'A':
        if (code.hasTag) {
            EntryTag tag;
            LayoutReadTag(w.text, w.length, code, tag);
            IconMark(w, tag, at);
        } else if (code.argument == u'.') {
            w.link = false;
            w.linkItem = -1;
        }
        break;
    case u'a':
        if (code.hasTag) {
            EntryTag tag;
            LayoutReadTag(w.text, w.length, code, tag);
            if (const char* mark = EntrTagAttr(tag, "a")) {
                char16_t ch = 0;
                TextDecodeChar(mark, ch);
                w.overlay = ch;
            }
        }
        break;
    default:
        break;
    }
}

// A code that ends the current line: new lines, tables, blocks, the short form's end.
bool EndsLine(const LayoutWalk& w, const LayoutCode& code)
{
    // In the one-line layout no code ends the line, so the scan runs to the end of the text.
    if (w.singleLine)
        return false;
    switch (code.letter) {
    case u'n':
        // New line codes count only outside containers. Inside one they do not end the line, so
        // LayoutLines does not reset the indent and the left edge there.
        return w.openContainers == 0 && code.argument >= u'1' && code.argument <= u'4';
    case u'T':
        return code.hasTag || code.argument == u'c' || code.argument == u'l'
            || code.argument == u'L' || code.argument == u'e';
    case u'U':
        return code.hasTag || code.argument == u'n' || code.argument == u'e';
    case u'I':
        return code.argument == u'x' && (w.flags & kLayoutStopAtShortForm);
    default:
        return false;
    }
}

// For a code, stop is the position of the code itself, so that LayoutLines can read it again. For
// a wrap, stop is the break candidate and next lies just after it, which drops the space or the
// 'h' code at the break.
struct LineScan {
    LineEnd end = LineEnd::Text;
    std::int32_t stop = 0; // where the line's content ends
    std::int32_t next = 0; // where the next line begins
};

// Walks one line from `at`; while measuring, finds where it ends; while drawing, goes to `stopAt`.
LineScan ScanLine(LayoutWalk& w, std::int32_t at, std::int32_t stopAt)
{
    std::int32_t run = -1;
    std::int32_t candidate = -1;
    std::int32_t candidateNext = -1;
    std::int32_t i = at;
    for (;;) {
        // The drawing phase must stop exactly where measuring decided. It does not decide on
        // breaks itself, since FinishRun returns true only while measuring.
        if (!w.measuring && i >= stopAt) {
            FinishRun(w, run, i, false);
            return LineScan {LineEnd::Wrap, i, i};
        }
        if (i >= w.length || w.text[i] == 0) {
            if (FinishRun(w, run, i, candidate >= 0))
                return LineScan {LineEnd::Wrap, candidate, candidateNext};
            return LineScan {LineEnd::Text, i, i};
        }
        const char16_t ch = w.text[i];
        if (ch == u' ') {
            if (FinishRun(w, run, i, candidate >= 0))
                return LineScan {LineEnd::Wrap, candidate, candidateNext};
            run = -1;
            if (w.measuring) {
                // The space becomes the candidate only after the word before it has been checked,
                // so that word breaks at the previous space and not at the one behind it.
                candidate = i;
                candidateNext = i + 1;
            }
            MeasureSpace(w, i);
            ++i;
            continue;
        }
        if (ch == kCodeMark) {
            if (FinishRun(w, run, i, candidate >= 0))
                return LineScan {LineEnd::Wrap, candidate, candidateNext};
            run = -1;
            const LayoutCode code = LayoutReadCode(w.text, w.length, i);
            if (EndsLine(w, code))
                return LineScan {
                    code.letter == u'I' ? LineEnd::Stop : LineEnd::Code, i, code.next};
            // An 'h' code is a place to break as well. If the line is already too long, the older
            // candidate is used first; otherwise this code replaces it.
            if (code.letter == u'h' && w.measuring && !w.singleLine) {
                if (w.wrap && w.x > w.right && w.lineWords > 0 && candidate >= 0)
                    return LineScan {LineEnd::Wrap, candidate, candidateNext};
                candidate = i;
                candidateNext = code.next;
            }
            InlineCode(w, code, i);
            // An icon or an embedded picture that passes the right edge breaks the line at the
            // last candidate before it, as a word would, rather than standing cut at the edge.
            const bool object = (code.letter == u'A' || code.letter == u'D') && code.hasTag;
            if (object && w.measuring && !w.singleLine && w.wrap && w.x > w.right && w.lineWords > 0
                && candidate >= 0)
                return LineScan {LineEnd::Wrap, candidate, candidateNext};
            // Moving on by at least one character guarantees that the loop ends.
            i = std::max(code.next, i + 1);
            continue;
        }
        if (run < 0)
            run = i;
        ++i;
    }
}

// The first pending word was written at wordCount, so committing only moves the count forward.
void CommitWords(LayoutWalk& w)
{
    if (!w.state->buffers)
        return;
    EntryLayoutBuffers& b = *w.state->buffers;
    b.wordCount = std::min(b.wordCapacity, b.wordCount + b.pendingWords);
    b.pendingWords = 0;
}

// Measures a line, then lays it out again drawing and recording; y stays on the line.
LineScan OneLine(LayoutWalk& w, std::int32_t at)
{
    const LineSnapshot snapshot = Save(w);
    w.measuring = true;
    w.lineHeight = w.lineAscent = 0;
    w.lineWords = 0;
    const LineScan scan = ScanLine(w, at, INT32_MAX);
    const std::int32_t height = w.lineHeight;
    const std::int32_t ascent = w.lineAscent;
    Restore(w, snapshot);
    w.measuring = false;
    w.lineHeight = height;
    w.lineAscent = ascent;
    w.lineWords = 0;
    ScanLine(w, at, scan.stop);
    CommitWords(w);
    return scan;
}

// The first pass has to walk the whole text and a container has to be finished, so neither stops
// here. A view height of zero or less turns the check off.
bool PastBottom(const LayoutWalk& w)
{
    const EntryLayoutState* s = w.state;
    return !w.firstPass && w.openContainers == 0 && s->height > 0
        && w.y > s->scrollY + s->height;
}

} // namespace

// A code is the mark, a letter, and then either a tag or a one-character argument. With the mark
// at 5, followed by 'd' and '2', next is 8. A code cut off by the end of the text leaves the
// missing fields at their defaults, and next does not pass length.
LayoutCode LayoutReadCode(const WCHAR* text, std::int32_t length, std::int32_t at)
{
    LayoutCode code;
    code.next = std::min(length, at + 1);
    if (at + 1 >= length || text[at + 1] == 0)
        return code;
    code.letter = text[at + 1];
    code.next = at + 2;
    if (at + 2 >= length || text[at + 2] == 0)
        return code;
    if (text[at + 2] == kCodeTagStart) {
        code.hasTag = true;
        code.tagBegin = at + 2;
        std::int32_t i = at + 3;
        while (i < length && text[i] != 0 && text[i] != kCodeTagEnd)
            ++i;
        // A tag without its end character reaches to the end of the text.
        code.next = i < length && text[i] == kCodeTagEnd ? i + 1 : i;
        return code;
    }
    code.argument = text[at + 2];
    code.next = at + 3;
    return code;
}

// The result is the offset just after the code, or -1 if there is none. Whole codes are skipped at
// a time, so characters inside a tag cannot be mistaken for the code. The text must be
// zero-terminated, because its length is taken from that.
std::int32_t LayoutFindShortFormEnd(const WCHAR* text, std::int32_t from)
{
    if (!text)
        return -1;
    const std::int32_t length = std::int32_t(std::u16string_view(text).size());
    std::int32_t at = std::max(from, 0);
    while (at < length) {
        if (text[at] != kCodeMark) {
            ++at;
            continue;
        }
        const LayoutCode code = LayoutReadCode(text, length, at);
        if (code.letter == u'I' && !code.hasTag && code.argument == u'x')
            return code.next;
        at = std::max(code.next, at + 1);
    }
    return -1;
}

void LayoutReadTag(const WCHAR* text, std::int32_t length, const LayoutCode& code, EntryTag& tag)
{
    // The old pairs are cleared first, so a tag object that is used again does not keep attributes
    // when there is no tag to read.
    tag.pairs.clear();
    if (!code.hasTag || code.tagBegin >= length)
        return;
    EntrReadTag(std::u16string_view(text + code.tagBegin, std::size_t(code.next - code.tagBegin)),
        tag);
}

const char* LayoutTagKind(const EntryTag& tag)
{
    const char* kind = EntrTagAttr(tag, "t");
    // An empty string replaces a missing kind, so callers can build a string_view from the result
    // directly.
    return kind ? kind : "";
}

// Layout coordinates ignore scrolling, and the conversion happens only on output. An x of 120 with
// a scroll of 20 and a left edge of 5 becomes 105.
std::int32_t LayoutDeviceX(const EntryLayoutState* state, std::int32_t x)
{
    return x - state->scrollX + state->left;
}

std::int32_t LayoutDeviceY(const EntryLayoutState* state, std::int32_t y)
{
    return y - state->scrollY + state->top;
}

void LayoutDrawRun(LayoutWalk*, EntryLayoutState* state, const LayoutBox& box,
    std::int32_t baseline, std::int32_t lineBaseline, const WCHAR* text, std::int32_t length,
    std::int32_t offset, int mode, StyleCode style)
{
    KvLayoutTextOut out = state->host->textOut;
    if (!out || length < 1)
        return;
    const std::int32_t back = std::int32_t((style >> kStyleBackColourShift) & 31);
    // Style, background, box and mode are not arguments of the output callback, so they are placed
    // in state->run before it is called.
    state->run.style = style;
    state->run.background
        = back < state->colourCount ? state->colours[std::size_t(back)] : state->background;
    auto drawPart = [&](std::int32_t from, std::int32_t to, std::int32_t x, std::int32_t right,
                        int partMode) {
        state->run.box = LayoutBox {LayoutDeviceX(state, x), LayoutDeviceY(state, box.top),
            LayoutDeviceX(state, right), LayoutDeviceY(state, box.bottom)};
        state->run.mode = partMode;
        out(state->host, LayoutDeviceX(state, x), LayoutDeviceY(state, baseline),
            LayoutDeviceY(state, lineBaseline), text + from, to - from);
    };
    const EntryLayoutBuffers* b = state->buffers.get();
    // Without a source offset the ranges cannot be matched to the run, and a selected run keeps
    // its own mode throughout. Both are drawn in one piece.
    if (offset < 0 || !b || b->highlightCount == 0 || mode == kRunSelected
        || !state->callbacks.measureRun) {
        drawPart(0, length, box.left, box.right, mode);
        return;
    }
    // Split off the parts that highlight ranges cover; they are drawn in mode 6.
    std::int32_t from = 0;
    std::int32_t x = box.left;
    auto widthOf = [&](std::int32_t a, std::int32_t z) {
        LayoutExtent extent;
        if (z > a)
            state->callbacks.measureRun(state->host, text + a, z - a, &extent);
        return extent.width;
    };
    while (from < length) {
        std::int32_t cutBegin = length;
        std::int32_t cutEnd = length;
        // This finds the earliest covered stretch at or after from. For a run of 10 at offset 100
        // and a range of 4 at 103, it gives 3 to 7, so the parts are 0 to 3, 3 to 7 and 7 to 10.
        // Clamping to from keeps overlapping ranges from drawing text twice, and without a match
        // both cuts stay at length, which draws the rest.
        for (std::int32_t r = 0; r < b->highlightCount; ++r) {
            const LayoutHighlightRange& range = b->highlights[std::size_t(r)];
            const std::int32_t a = std::max(from, range.offset - offset);
            const std::int32_t z = std::min(length, range.offset + range.length - offset);
            if (a < z && a < cutBegin) {
                cutBegin = a;
                cutEnd = z;
            }
        }
        if (cutBegin > from) {
            const std::int32_t w = widthOf(from, cutBegin);
            drawPart(from, cutBegin, x, x + w, mode);
            x += w;
        }
        if (cutBegin < length) {
            const std::int32_t w = widthOf(cutBegin, cutEnd);
            drawPart(cutBegin, cutEnd, x, x + w, kRunHighlighted);
            x += w;
        }
        from = cutEnd;
    }
}

void LayoutEmbedObject(LayoutWalk& w, const EntryTag& tag, [[maybe_unused]] std::int32_t at)
{
    const std::string_view name(LayoutTagKind(tag));
    int kind = name == "appl" ? kEmbedApplication
        : name == "symb"      ? kEmbedSymbol
        : name == "data"      ? kEmbedData
        : name == "help"      ? kEmbedHelp
        : name == "pict"      ? kEmbedPicture
                              : 0;
    if (!kind)
        return;
    const char* identifier = EntrTagAttr(tag, "id");
    // "id" takes precedence and "num" is the fallback. Only for a picture does the fallback change
    // the kind; the other kinds pass the number as their identifier.
    if (!identifier && (identifier = EntrTagAttr(tag, "num")) != nullptr && kind == kEmbedPicture)
        kind = kEmbedPictureByNumber;
    int count = 1;
    const char* repeat = w.state->objectsDrawnOnce ? nullptr : EntrTagAttr(tag, "rpt");
    if (repeat) {
        count = 0;
        // The limit is tested before each digit, so the count cannot overflow: "12345" stops at
        // 1234. Zero or a value that does not start with a digit gives 1.
        while (*repeat >= '0' && *repeat <= '9' && count < 1000)
            count = count * 10 + (*repeat++ - '0');
        count = std::max(count, 1);
    }
    EntryLayoutState* s = w.state;
    LayoutExtent extent;
    const LayoutBox box {LayoutDeviceX(s, w.x), LayoutDeviceY(s, w.y), LayoutDeviceX(s, w.x),
        LayoutDeviceY(s, w.y + w.lineHeight)};
    if (s->callbacks.drawObject)
        s->callbacks.drawObject(s->host, &box, kind, identifier ? identifier : "",
            w.flags | (Drawing(w) ? 0 : kLayoutMeasuringLine), count, &extent);
    extent.ascent = extent.height;
    Grow(w, extent);
    // A picture inside a link extends that link's clickable area; outside a link it is not
    // recorded here.
    if (w.link)
        AddObject(w, LayoutBox {w.x, w.y, w.x + extent.width, w.y + w.lineHeight}, w.linkOffset,
            kObjectLink);
    w.x += extent.width;
    w.widest = std::max(w.widest, w.x);
}

void LayoutAddRestart(LayoutWalk& w, std::int32_t offset)
{
    EntryLayoutBuffers* b = w.state->buffers.get();
    // A restart point stores only the offset, position and indent. Layout can resume there only if
    // everything else is as at the start, so the point must lie outside nesting and containers and
    // have the starting style. When the buffer is full, later positions are left out.
    if (!w.firstPass || !b || w.nesting > 0 || w.openContainers > 0
        || b->restartCount >= b->restartCapacity
        || LayoutPackStyle(w.state, 0) != w.state->startStyle)
        return;
    b->restarts[std::size_t(b->restartCount++)] = LayoutRestartPoint {offset, w.y, w.x, w.indent};
}

// This keeps the indent and the wrap state, as a wrapped line needs. The 'n' codes in LayoutLines
// reset both instead.
void LayoutNewLine(LayoutWalk& w)
{
    w.y += w.lineHeight;
    w.x = w.indent;
    w.lineHeight = w.lineAscent = 0;
    ++w.phrase;
}

std::int32_t LayoutLines(LayoutWalk& w, std::int32_t at)
{
    while (!w.stopped && at < w.length && w.text[at] != 0) {
        if (PastBottom(w)) {
            w.stopped = true;
            break;
        }
        const LineScan scan = OneLine(w, at);
        switch (scan.end) {
        case LineEnd::Text:
            LayoutNewLine(w);
            return scan.stop;
        case LineEnd::Stop:
            LayoutNewLine(w);
            w.stopped = true;
            return scan.stop;
        case LineEnd::Wrap:
        case LineEnd::Limit:
            LayoutNewLine(w);
            // The next line starts at least one character further on, so a scan that made no
            // progress cannot repeat forever.
            at = std::max(scan.next, at + 1);
            continue;
        case LineEnd::Code:
            break;
        }
        const LayoutCode code = LayoutReadCode(w.text, w.length, scan.stop);
        const bool content = w.lineHeight > 0;
        if (code.letter == u'n') {
            w.y += w.lineHeight;
            w.x = w.indent = w.left;
            w.wrap = false;
            w.lineHeight = w.lineAscent = 0;
            ++w.phrase;
            const std::int32_t extra = w.state->lineHeight;
            // The extra gap is a fraction of the state's line height: for 30 it is 10, 20 or 30
            // for '2', '3' and '4', and nothing for '1'. It is added before the restart point is
            // stored, so the stored y is that of the text that follows.
            w.y += code.argument == u'2' ? extra / 3
                : code.argument == u'3'  ? 2 * extra / 3
                : code.argument == u'4'  ? extra
                                         : 0;
            LayoutAddRestart(w, code.next);
            at = code.next;
            continue;
        }
        if (code.hasTag) {
            EntryTag tag;
            LayoutReadTag(w.text, w.length, code, tag);
            const std::string_view kind(LayoutTagKind(tag));
            const bool opens = code.letter == u'T' ? kind == "tab" : kind == "col";
            // Text already on the line is closed first, so a table or column block begins below
            // it. An empty line adds no height.
            if (content)
                LayoutNewLine(w);
            if (!opens) {
                at = code.next;
                continue;
            }
            at = code.letter == u'T' ? LayoutTableMark(w, code, tag, scan.stop)
                                     : LayoutColumnsMark(w, code, tag, scan.stop);
            continue;
        }
        // A code of a table or a block: it ends the region it belongs to, else it breaks.
        const bool ends = (w.region == LayoutRegion::Cell && code.letter == u'T')
            || (w.region == LayoutRegion::Item && code.letter == u'U');
        if (content)
            LayoutNewLine(w);
        // The code is left unread, and the returned offset points at it, so that the caller
        // handling the region can see which code ended it.
        if (ends)
            return scan.stop;
        at = code.next;
    }
    return at;
}

std::int32_t LayoutEntry(
    EntryLayoutState* state, const WCHAR* text, std::int32_t body, std::uint32_t flags)
{
    if (!state || !text)
        return 0;
    const std::int32_t length = std::int32_t(std::u16string_view(text).size());
    state->text = text;
    state->textLength = length;
    LayoutWalk w;
    w.state = state;
    w.host = state->host;
    w.text = text;
    w.length = length;
    w.flags = flags & ~kLayoutMeasuringLine;
    w.firstPass = (flags & kLayoutFirstPass) != 0;
    w.draw = !w.firstPass;
    w.record = (flags & kLayoutRecordItems) && !w.firstPass;
    EntryLayoutBuffers* b = state->buffers.get();
    if (b && w.record) {
        b->wordCount = b->objectCount = b->pendingWords = 0;
        b->selectionFirst = b->selectionLast = -1;
    }
    if (b && w.firstPass)
        b->restartCount = 0;
    LayoutInitDefaultStyle(state);
    state->accentTextY = state->accentBackY = 0;
    state->selectedFontKey = -1;
    state->selectedFont = nullptr;
    state->textColourIndex = state->backColourIndex = -1;
    // This must follow the setup of the default style, since LayoutAddRestart compares later
    // styles with it.
    state->startStyle = LayoutPackStyle(state, 0);
    w.left = 0;
    // The left margin is also kept free on the right: a width of 400 with a margin of 12 gives an
    // edge at 388. Without a width, lines do not wrap.
    w.right = state->width > 0 ? state->width - state->marginLeft : kUnlimited;
    w.x = w.indent = state->tabStops[0] + state->marginLeft;
    w.y = state->marginTop;
    std::int32_t at = std::clamp(body, 0, length);
    // Drawing a scrolled view can skip the text above it by starting from a point stored by an
    // earlier first pass. The search runs backwards to take the last stored point at or above the
    // scroll position, and it rejects points before the body or past the end of the text. If none
    // fits, layout starts at the body.
    if (b && !w.firstPass && !(flags & kLayoutStopAtShortForm) && state->scrollY > 0) {
        for (std::int32_t i = b->restartCount - 1; i >= 0; --i) {
            const LayoutRestartPoint& point = b->restarts[std::size_t(i)];
            if (point.y <= state->scrollY && point.offset >= at && point.offset <= length) {
                at = point.offset;
                w.y = point.y;
                w.x = point.x;
                w.indent = point.indent;
                break;
            }
        }
    }
    w.widest = w.x;
    LayoutLines(w, at);
    // This is the full height only if the walk reached the end. A drawing call that stopped below
    // the view returns the position reached, so the height has to come from the first pass.
    return w.y;
}

std::int32_t LayoutSingleLine(
    const WCHAR* text, std::int32_t length, EntryLayoutState* state, std::uint32_t flags)
{
    if (!state)
        return 0;
    KvLayoutState* host = state->host;
    // The width is cleared before the early return, so that empty text does not leave the previous
    // line's width behind.
    host->lineWidth = 0;
    if (!text || length <= 0)
        return 0;
    LayoutWalk w;
    w.state = state;
    w.host = host;
    w.text = text;
    w.length = length;
    w.flags = flags;
    w.singleLine = true;
    w.firstPass = false;
    // Here the first pass flag only turns drawing off, which makes the call a pure measurement.
    // The results are the returned height and host->lineWidth, which leaves out trailing spaces.
    w.draw = !(flags & kLayoutFirstPass);
    LayoutInitDefaultStyle(state);
    state->selectedFontKey = -1;
    state->selectedFont = nullptr;
    state->textColourIndex = state->backColourIndex = -1;
    w.left = w.x = w.indent = host->x;
    w.right = kUnlimited;
    w.y = host->y;
    w.widest = w.x;
    const std::int32_t at = std::clamp(host->bodyOffset, 0, length);
    OneLine(w, at);
    host->lineWidth = w.widest - w.left;
    return w.lineHeight;
}
