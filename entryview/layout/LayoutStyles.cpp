// The state of an entry layout: buffers, the header items, the view's colours, style records and
// tab stops, measures, the style stacks and the style code, fonts and colours.

#include "entryview/layout/EntryLayout.h"

#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/doc/EntryTags.h"
#include "engine/text/EngineText.h"
#include "entryview/layout/LayoutInternal.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Holds what an entry layout needs before and while its text is walked: colours, fonts, tab stops,
// style records and the stacks of open styles. Reading the header empties the stacks, finds the
// dictionary view and hands it to the style setup, which must load colours before it selects a
// style, and measure a sample before it parses tab stops in character units. During the walk the
// stack tops are packed into a style code, and applying that code reaches the host just for what
// changed. Freeing gives fonts and colours back through the callbacks.
constexpr char16_t kStackLetters[kLayoutStyleStacks]
    = {u'f', u's', u'b', u'i', u'u', u'c', u'C', u'l', u'k', u'y'};
// Runs parallel to kStackLetters: position i is the value stack i reports while it is empty. A new
// stack needs an entry at the same position in both.
constexpr char16_t kStackDefaults[kLayoutStyleStacks]
    = {u'D', u'4', u'-', u'-', u'-', u'0', u'1', u'0', u'M', u'0'};

struct DefaultColour {
    char16_t letter;
    int red, green, blue;
};
// The order matters: '*' is third because LayoutInitStyles takes the highlight colour from index
// 2.
constexpr DefaultColour kDefaultColours[] = {{u'0', 0, 0, 0}, {u'1', 255, 255, 255},
    {u'*', 0, 0, 175}, {u'R', 175, 0, 0}, {u'G', 0, 175, 0}, {u'B', 0, 0, 175}, {u'X', 0, 0, 255},
    {u'A', 127, 127, 127}, {u'C', 0, 175, 175}, {u'Y', 175, 175, 0}, {u'!', 255, 128, 0},
    {u'#', 207, 207, 175}};

constexpr const char* kDefaultTabStops = "2t,4t,2x,5x,8x,10x";
constexpr char16_t kSampleText[] = u"ABCDIKMNXY";

int IndexIn(std::u16string_view letters, char16_t letter, int otherwise)
{
    const std::size_t at = letters.find(letter);
    return at == std::u16string_view::npos ? otherwise : int(at);
}

// An empty stack answers with its default letter, so callers need no check of the depth.
char16_t Top(const EntryLayoutState* state, int stack)
{
    const int depth = state->stacks.depth[stack];
    return depth ? state->stacks.values[stack][depth - 1] : kStackDefaults[stack];
}

// Falls back from the letter to the fallback letter and then to index 0, so the result is never
// negative.
int ColourIndex(const EntryLayoutState* state, char16_t letter, char16_t fallback)
{
    const std::u16string_view letters(state->colourLetters, std::size_t(state->colourCount));
    const int at = IndexIn(letters, letter, -1);
    return at >= 0 ? at : std::max(0, IndexIn(letters, fallback, 0));
}

void ReleaseColours(EntryLayoutState* state)
{
    if (state->callbacks.releaseColour)
        for (std::int32_t i = 0; i < state->colourCount; ++i)
            state->callbacks.releaseColour(state->host, state->colours[std::size_t(i)]);
    state->colourCount = 0;
    state->colourLetters[0] = 0;
    // The handles are gone, so -1 makes the next LayoutApplyStyle send both colours again even if
    // their indices are the same.
    state->textColourIndex = state->backColourIndex = -1;
}

// A known letter is replaced in place and keeps its index; a new one is appended. Without
// makeColour the list stays empty, and LayoutApplyStyle then sets no colours.
void SetColour(EntryLayoutState* state, char16_t letter, int red, int green, int blue)
{
    if (!state->callbacks.makeColour)
        return;
    const std::u16string_view letters(state->colourLetters, std::size_t(state->colourCount));
    const int at = IndexIn(letters, letter, -1);
    if (at < 0 && state->colourCount >= kLayoutColoursMax)
        return; // no room: the letter keeps the colour of the default table, if it has one
    const LayoutColour colour = state->callbacks.makeColour(state->host, red, green, blue);
    if (at >= 0) {
        if (state->callbacks.releaseColour)
            state->callbacks.releaseColour(state->host, state->colours[std::size_t(at)]);
        state->colours[std::size_t(at)] = colour;
        return;
    }
    state->colours[std::size_t(state->colourCount)] = colour;
    state->colourLetters[state->colourCount++] = letter;
    state->colourLetters[state->colourCount] = 0;
}

// Reads the items of one header tag.
void ReadHeaderItem(EntryLayoutState* state, const EntryTag& tag, std::string* view, bool* dropped)
{
    if (const char* number = EntrTagAttr(tag, "d")) {
        bool negative = false;
        if (*number == '+' || *number == '-')
            negative = *number++ == '-';
        std::uint32_t value = 0;
        while (*number >= '0' && *number <= '9' && value < 1000000)
            value = value * 10 + std::uint32_t(*number++ - '0');
        // Sign and magnitude in the top byte: "-3" gives 3 | 128 = 0x83, stored as 0x83000000.
        // Just the low seven bits of the number survive, so 130 is kept as 2.
        state->dictionary = ((value & 127u) | (negative ? 128u : 0u)) << 24;
    }
    if (const char* name = EntrTagAttr(tag, "e"))
        TextCopyBounded(state->entryName, name, sizeof(state->entryName) - 1,
            state->entryName + sizeof(state->entryName));
    // A name that is too long is discarded, not cut, so the lookup runs without a name and not
    // with a wrong one.
    if (const char* name = EntrTagAttr(tag, "v")) {
        const std::size_t size = std::strlen(name);
        *dropped = size > std::size_t(kLayoutViewNameMax);
        *view = *dropped ? std::string() : std::string(name, size);
    }
    if (const char* wide = EntrTagAttr(tag, "w"))
        state->wideIcons = std::string_view(wide) == "1";
}

} // namespace

// Answers -1 for a letter that names no stack; check it before using the result as an index.
int LayoutStackOf(char16_t letter)
{
    for (int i = 0; i < kLayoutStyleStacks; ++i)
        if (kStackLetters[i] == letter)
            return i;
    return -1;
}

// Negative capacities count as 0. The arrays are sized from the clamped members, not from the
// parameters of the same name, so the capacities must be declared ahead of the arrays in the
// class.
EntryLayoutBuffers::EntryLayoutBuffers(std::int32_t restartCapacity, std::int32_t wordCapacity,
    std::int32_t objectCapacity, std::int32_t highlightCapacity)
    : restartCapacity(std::max(0, restartCapacity))
    , wordCapacity(std::max(0, wordCapacity))
    , objectCapacity(std::max(0, objectCapacity))
    , highlightCapacity(std::max(0, highlightCapacity))
    , restarts(std::make_unique<LayoutRestartPoint[]>(std::size_t(this->restartCapacity)))
    , words(std::make_unique<LayoutWordItem[]>(std::size_t(this->wordCapacity)))
    , objects(std::make_unique<LayoutObjectItem[]>(std::size_t(this->objectCapacity)))
    , highlights(std::make_unique<LayoutHighlightRange[]>(std::size_t(this->highlightCapacity)))
{
}

EntryLayoutBuffers::~EntryLayoutBuffers() = default;

// The state points to its own frame and the frame points back, which is how LayoutStateOf finds
// it. A copied or moved state would still refer to the old object.
EntryLayoutState::EntryLayoutState()
    : host(&frame)
{
    frame.layout = this;
}

EntryLayoutState::~EntryLayoutState() = default;

EntryLayoutState* LayoutStateOf(KvLayoutState* state)
{
    return state ? static_cast<EntryLayoutState*>(state->layout) : nullptr;
}

void LayoutInitDefaultStyle(EntryLayoutState* state)
{
    if (!state)
        return;
    state->stacks = LayoutStyleStacks {};
}

// Consumes the tagged "I" codes at the very start and stops at the first other code or plain
// character; a later tag overrides the items of an earlier one. The answer is the offset where the
// body begins, also stored in the state and its host. Null text still sets up the styles, with a
// body offset of 0.
std::int32_t LayoutReadEntryHeader(EntryLayoutState* state, const WCHAR* text)
{
    if (!state)
        return 0;
    LayoutInitDefaultStyle(state);
    state->dictionary = 0;
    state->entryName[0] = 0;
    state->wideIcons = false;
    std::string view;
    bool dropped = false;
    std::int32_t at = 0;
    const std::int32_t length = text ? std::int32_t(std::u16string_view(text).size()) : 0;
    while (at < length && text[at] == kCodeMark) {
        const LayoutCode code = LayoutReadCode(text, length, at);
        if (code.letter != u'I' || !code.hasTag)
            break;
        EntryTag tag;
        LayoutReadTag(text, length, code, tag);
        ReadHeaderItem(state, tag, &view, &dropped);
        at = code.next;
    }
    // An empty name is passed as null. The styles are set up even if no view is found, from the
    // built-in colours and tab stops.
    const DictView* found
        = DictFindView(DictEngineDescription(), view.empty() ? nullptr : view.c_str(), true);
    LayoutInitStyles(state, found);
    state->body = at;
    state->host->bodyOffset = at;
    return at;
}

void LayoutInitStyles(EntryLayoutState* state, const DictView* view)
{
    if (!state)
        return;
    ReleaseColours(state);
    for (const DefaultColour& colour : kDefaultColours)
        SetColour(state, colour.letter, colour.red, colour.green, colour.blue);
    if (view)
        for (std::size_t i = 0; i + 3 < view->colours.size(); i += 4)
            SetColour(state, char16_t(view->colours[i]), view->colours[i + 1],
                view->colours[i + 2], view->colours[i + 3]);
    const std::u16string_view letters(state->colourLetters, std::size_t(state->colourCount));
    const int black = IndexIn(letters, u'0', -1);
    const int white = IndexIn(letters, u'1', -1);
    if (!state->hasDefaultColours && black >= 0 && white >= 0) {
        state->foreground = state->colours[std::size_t(black)];
        state->background = state->colours[std::size_t(white)];
        state->hasDefaultColours = true;
    }
    if (black >= 0)
        state->colours[std::size_t(black)] = state->foreground;
    if (white >= 0)
        state->colours[std::size_t(white)] = state->background;
    if (state->colourCount > 2)
        state->highlight = state->colours[2];

    state->styleCount = 0;
    if (view)
        for (const std::string& style : view->tabs) {
            if (state->styleCount >= kLayoutStylesMax)
                break;
            state->styles[std::size_t(state->styleCount++)] = style;
        }

    // The sample width and line height in the default style.
    state->sampleWidth = state->lineHeight = 0;
    // Forgetting the selected font forces LayoutApplyStyle to select one again, so that the sample
    // below is measured in it. It is the default style as long as the stacks are empty, which
    // LayoutReadEntryHeader sees to before it calls.
    state->selectedFontKey = -1;
    state->selectedFont = nullptr;
    LayoutApplyStyle(state, LayoutPackStyle(state, 0));
    if (state->callbacks.measureRun) {
        LayoutExtent extent;
        // The length is that of kSampleText, and LayoutParseMeasure relies on these ten characters
        // when it divides the width.
        state->callbacks.measureRun(state->host, kSampleText, 10, &extent);
        state->sampleWidth = extent.width;
        state->lineHeight = extent.height;
    }

    const char* stops = view && view->indt && !view->indt->empty() ? view->indt->c_str()
                                                                    : kDefaultTabStops;
    state->tabStopCount = 0;
    const char* at = stops;
    // The stops depend on sampleWidth, so they come after the measuring. With a sample width of 90
    // and a left margin of 10, "2t" gives 6 + 10 = 16 and "10x" gives 90 + 10 = 100.
    while (*at && state->tabStopCount < kLayoutTabStopsMax) {
        const char* end = at;
        const std::int32_t stop = LayoutParseMeasure(state, at, state->width, &end);
        // Nothing was read, so the rest of the list is given up; otherwise the loop would not
        // advance.
        if (end == at)
            break;
        state->tabStops[std::size_t(state->tabStopCount++)]
            = stop + (state->tabStopsWithoutMargin ? 0 : state->marginLeft);
        at = end;
        while (*at == ',' || *at == ' ')
            ++at;
    }
    // The unused slots repeat the last stop, or the left edge if there is none, so that the whole
    // array holds usable positions.
    const std::int32_t last
        = state->tabStopCount ? state->tabStops[std::size_t(state->tabStopCount - 1)]
        : state->tabStopsWithoutMargin      ? 0
                                            : state->marginLeft;
    for (std::int32_t i = state->tabStopCount; i < kLayoutTabStopsMax; ++i)
        state->tabStops[std::size_t(i)] = last;
}

// Reads a number with at most one decimal and a unit letter, counting in tenths: "2.5" is 25. On
// unreadable text it answers 0 and leaves end at the start, which is how callers tell failure from
// a real 0.
std::int32_t LayoutParseMeasure(
    const EntryLayoutState* state, const char* text, std::int32_t base, const char** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0;
    const char* at = text;
    std::int64_t tenths = 0;
    bool digits = false;
    while (*at >= '0' && *at <= '9') {
        // Further digits are consumed but no longer counted, which keeps the value far within 64
        // bits.
        if (tenths < 100000000)
            tenths = tenths * 10 + (*at - '0');
        ++at;
        digits = true;
    }
    tenths *= 10;
    if (*at == '.' && at[1] >= '0' && at[1] <= '9') {
        tenths += at[1] - '0';
        at += 2;
        digits = true;
    }
    if (!digits && *at != '!')
        return 0;
    const std::int64_t width = state ? state->sampleWidth : 0;
    std::int64_t value = tenths;
    switch (*at) {
    case 'p':
        value = tenths / 10;
        ++at;
        break;
    // The sample has ten characters, so 'x' is one average character and 't' a third of one. With
    // a width of 90, "2x" is 90 * 20 / 100 = 18 and "2t" is 90 * 20 / 300 = 6.
    case 't':
        value = width * tenths / 300;
        ++at;
        break;
    case 'x':
        value = width * tenths / 100;
        ++at;
        break;
    // Percent of base: "50%" of 400 is 400 * 500 / 1000 = 200.
    case '%':
        value = std::int64_t(base) * tenths / 1000;
        ++at;
        break;
    // '!' and '?' give markers instead of lengths, which ReadColumns tells apart: 0x4000 for an
    // automatic column, 0x8000 plus the tenths for a share, so "3?" is 0x801E.
    case '!':
        value = 0x4000;
        ++at;
        break;
    case '?':
        value = 0x8000 | (tenths & 0x3FFF);
        ++at;
        break;
    // Without a unit the result stays in tenths: "12" answers 120. Callers that want pixels divide
    // by 10 themselves.
    default:
        break;
    }
    if (end)
        *end = at;
    return std::int32_t(std::clamp<std::int64_t>(value, -0x3FFFFFFF, 0x3FFFFFFF));
}

// Builds the code from the top of each style stack and the phrase number. Letters that are not
// known fall back to a default index, so the fields stay in range.
StyleCode LayoutPackStyle(const EntryLayoutState* state, int phrase)
{
    if (!state)
        return 0;
    StyleCode code = 0;
    if (Top(state, kStackBold) == u'+')
        code |= kStyleBold;
    if (Top(state, kStackItalic) == u'+')
        code |= kStyleItalic;
    if (Top(state, kStackUnderline) == u'+')
        code |= kStyleUnderline;
    code |= StyleCode(IndexIn(u"DISRQT", Top(state, kStackFamily), 0)) << kStyleFamilyShift;
    // The low four bits of a digit character are its value: '4' is 0x34 and gives 4.
    code |= StyleCode(Top(state, kStackSize) & 15) << kStyleSizeShift;
    code |= StyleCode(IndexIn(u"0EI", Top(state, kStackPosition), 0)) << kStylePositionShift;
    code |= StyleCode(ColourIndex(state, Top(state, kStackTextColour), u'0') & 31)
        << kStyleTextColourShift;
    code |= StyleCode(ColourIndex(state, Top(state, kStackBackColour), u'1') & 31)
        << kStyleBackColourShift;
    code |= StyleCode(Top(state, kStackClass) & 3) << kStyleClassShift;
    code |= StyleCode(IndexIn(u"1AM", Top(state, kStackGrouping), 2)) << kStyleGroupingShift;
    code |= StyleCode(phrase & 3) << kStylePhraseShift;
    return code;
}

// Selects the font and, if asked, the two colours of a style code, skipping whatever is already
// selected. The font depends just on the bits under kStyleFontKeyMask, so styles that differ in
// other bits share a cached font.
void LayoutApplyStyle(EntryLayoutState* state, StyleCode style, bool colours)
{
    const std::int32_t key = std::int32_t(style & kStyleFontKeyMask);
    if (key != state->selectedFontKey) {
        CKvFont* font = nullptr;
        for (std::int32_t i = 0; i < state->fontCount && !font; ++i)
            if (state->fontKeys[std::size_t(i)] == key)
                font = state->fonts[std::size_t(i)];
        if (!font) {
            if (state->fontCount >= kLayoutFontsMax) {
                // With the cache full, the last font stands in for the new style, so that text can
                // still be drawn.
                font = state->fonts[std::size_t(state->fontCount - 1)];
            } else if (state->host->selectFont) {
                font = state->host->selectFont(state->host, state->baseFont, UINT(style));
                if (font) {
                    state->fonts[std::size_t(state->fontCount)] = font;
                    // The key is cut to 16 bits here but compared in full above, so
                    // kStyleFontKeyMask must fit in 16 bits or cached fonts would not be found
                    // again. A failed request is not recorded and is tried anew next time.
                    state->fontKeys[std::size_t(state->fontCount++)] = std::uint16_t(key);
                }
            }
        }
        if (font) {
            if (font != state->selectedFont && state->callbacks.selectFont)
                state->callbacks.selectFont(state->host, font);
            state->selectedFont = font;
            state->selectedFontKey = key;
        }
    }
    if (!colours)
        return;
    const std::int32_t text = std::int32_t((style >> kStyleTextColourShift) & 31);
    // An index beyond the loaded colours leaves the current colour in place.
    if (text != state->textColourIndex && text < state->colourCount) {
        if (state->callbacks.setTextColour)
            state->callbacks.setTextColour(state->host, state->colours[std::size_t(text)]);
        state->textColourIndex = text;
    }
    const std::int32_t back = std::int32_t((style >> kStyleBackColourShift) & 31);
    if (back != state->backColourIndex && back < state->colourCount) {
        if (state->callbacks.setBackColour)
            state->callbacks.setBackColour(state->host, state->colours[std::size_t(back)]);
        state->backColourIndex = back;
    }
}

// Drops the results of a layout but keeps the allocated arrays, fonts and colours for the next
// one. The table and block records must go, because they are found by text offset and would match
// unrelated codes in a new text.
void LayoutReset(EntryLayoutState* state)
{
    if (!state || !state->buffers)
        return;
    EntryLayoutBuffers& buffers = *state->buffers;
    for (auto& table : buffers.tables)
        table.reset();
    for (auto& block : buffers.blocks)
        block.reset();
    buffers.tableCount = buffers.blockCount = 0;
    buffers.restartCount = buffers.wordCount = buffers.objectCount = 0;
    buffers.pendingWords = 0;
    buffers.selectionFirst = buffers.selectionLast = -1;
}

void LayoutReleaseFonts(EntryLayoutState* state)
{
    if (!state)
        return;
    if (state->callbacks.releaseFont)
        for (std::int32_t i = 0; i < state->fontCount; ++i)
            state->callbacks.releaseFont(state->host, state->fonts[std::size_t(i)]);
    state->fonts.fill(nullptr);
    state->fontCount = 0;
    // The next LayoutApplyStyle must not take a released font for the selected one.
    state->selectedFontKey = -1;
    state->selectedFont = nullptr;
}

// Empties the state but does not delete it. The counts end at 0 and the buffers at null, so a
// second call releases nothing again.
void LayoutFree(EntryLayoutState* state)
{
    if (!state)
        return;
    LayoutReset(state);
    LayoutReleaseFonts(state);
    ReleaseColours(state);
    state->buffers.reset();
}
