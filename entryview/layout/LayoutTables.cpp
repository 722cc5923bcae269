// Tables ("|T") and multi-column blocks ("|U") of the entry layout. The first pass measures them
// and keeps a record of each, keyed by the text offset of its code; the drawing passes find the
// record and place cells and items by it.

#include "entryview/layout/EntryLayout.h"

#include "engine/doc/EntryTags.h"
#include "entryview/layout/LayoutInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Lays out tables and multi-column blocks inside a walk over the entry text. Both marks work
// alike: the first pass creates a record, lays out the contents to measure them and fixes the
// sizes; later passes find the record by its text offset, keep those sizes and place the contents
// by them. Cells and items go through one helper that narrows the walk to a region, runs the line
// layout and restores the walk. Containers can nest, since that line layout may meet further
// marks. The first pass must therefore finish before anything is drawn.
constexpr const char* kDefaultColumns = "!,!,!,!,!,!,!,!,!,!";

// The region fields of a walk, saved around a cell or an item.
struct RegionSave {
    std::int32_t x, y, indent, left, right, widest, lineHeight, lineAscent;
    bool wrap, draw, record;
    LayoutRegion region;
};

RegionSave SaveRegion(const LayoutWalk& w)
{
    // The values are matched to the members by position, so a new field has to be added in the
    // same place here and in the struct, and also in RestoreRegion.
    return RegionSave {w.x, w.y, w.indent, w.left, w.right, w.widest, w.lineHeight, w.lineAscent,
        w.wrap, w.draw, w.record, w.region};
}

void RestoreRegion(LayoutWalk& w, const RegionSave& s)
{
    w.x = s.x;
    w.y = s.y;
    w.indent = s.indent;
    w.left = s.left;
    w.right = s.right;
    w.widest = s.widest;
    w.lineHeight = s.lineHeight;
    w.lineAscent = s.lineAscent;
    w.wrap = s.wrap;
    w.draw = s.draw;
    w.record = s.record;
    w.region = s.region;
}

// Lays out one cell or item in [left, right) from y; answers its width and height and the
// position of the code that ended it.
struct RegionResult {
    std::int32_t end = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Points the walk at a region, runs LayoutLines and puts the walk back, so the caller's position
// is unchanged. Style stacks are not restored: a style left open in one cell carries on into the
// next.
RegionResult LayRegion(LayoutWalk& w, LayoutRegion region, std::int32_t at, std::int32_t left,
    std::int32_t right, std::int32_t y, bool drawIt)
{
    const RegionSave saved = SaveRegion(w);
    w.region = region;
    // Starting widest at the left edge makes an empty region come out with width 0.
    w.left = w.x = w.indent = w.widest = left;
    w.right = right;
    w.y = y;
    w.wrap = false;
    w.lineHeight = w.lineAscent = 0;
    // Drawing is switched off here but never on, so a region inside one that is being measured
    // stays undrawn too.
    if (!drawIt)
        w.draw = w.record = false;
    RegionResult result;
    result.end = LayoutLines(w, at);
    result.width = w.widest - left;
    result.height = w.y - y;
    RestoreRegion(w, saved);
    return result;
}

// Measures a region without drawing, leaving the style state as it was.
RegionResult MeasureRegion(LayoutWalk& w, LayoutRegion region, std::int32_t at,
    std::int32_t left, std::int32_t right, std::int32_t y)
{
    // The same text is laid out again afterwards, so the style codes in it must not take effect
    // twice, and a stop met while measuring must not end the real run.
    const LayoutStyleStacks stacks = w.state->stacks;
    const int phrase = w.phrase;
    const bool link = w.link;
    const bool stopped = w.stopped;
    const RegionResult result = LayRegion(w, region, at, left, right, y, false);
    w.state->stacks = stacks;
    w.phrase = phrase;
    w.link = link;
    w.stopped = stopped;
    return result;
}

// A measure of a table or block attribute; a bare number counts in pixels.
std::int32_t PixelMeasure(const EntryLayoutState* state, const char* value, std::int32_t base)
{
    const char* end = value;
    const std::int32_t measure = LayoutParseMeasure(state, value, base, &end);
    // If the last character read is a digit, there was no unit and the value is in tenths: "12" is
    // read as 120 and becomes 12 pixels, while "50%" is used as it comes.
    const bool bare = end > value && end[-1] >= '0' && end[-1] <= '9';
    return std::max(0, bare ? measure / 10 : measure);
}

// A border letter; "|" reaches the layout as the code mark when a view's template wrote it.
bool IsBorder(char c)
{
    return c == '-' || c == ':' || c == '|' || c == '#' || c == '\x7f';
}

// Moves the caller's pointer past all the digits, including those that no longer count once the
// value reaches 100000.
std::int32_t ReadDigits(const char*& at)
{
    std::int32_t value = 0;
    while (*at >= '0' && *at <= '9') {
        if (value < 100000)
            value = value * 10 + (*at - '0');
        ++at;
    }
    return value;
}

// Replaces the whole column list, so a later "cols" discards an earlier one. For "3?,120,!" the
// first column gets share 30, the second 120 pixels and the third is automatic.
void ReadColumns(EntryLayoutState* state, LayoutTable* table, const char* value)
{
    table->columnCount = 0;
    table->widths.fill(0);
    table->automatic.fill(false);
    table->shares.fill(0);
    const char* at = value;
    while (*at && table->columnCount < kLayoutTableColumnsMax) {
        const char* end = at;
        const std::int32_t measure = LayoutParseMeasure(state, at, table->available, &end);
        const std::size_t c = std::size_t(table->columnCount++);
        if (measure & 0x8000) {
            // The mark of an automatic column equals a plain measure of 16384, so the character
            // '!' is checked as well.
            table->shares[c] = measure & 0x3FFF;
        } else if (measure == 0x4000 && end > at && end[-1] == '!') {
            table->automatic[c] = true;
        } else {
            const bool bare = end > at && end[-1] >= '0' && end[-1] <= '9';
            table->widths[c] = std::max(0, bare ? measure / 10 : measure);
        }
        at = end;
        // Skips what could not be read up to the comma. Such a column still counts, with width 0,
        // and the loop is sure to advance.
        while (*at && *at != ',')
            ++at;
        if (*at == ',')
            ++at;
    }
}

// Reads, for one column after another, an alignment letter, a left margin, '*' with a right
// margin, and a border, all optional. "|L4*6|R" gives a leading border, then column 0 left-aligned
// with margins 4 and 6 and a border '|', then column 1 right-aligned. Parts left out keep their
// values.
void ReadFormat(LayoutTable* table, const char* value)
{
    const char* at = value;
    if (IsBorder(*at))
        table->leadingBorder = *at++;
    for (std::size_t c = 0; *at && c < std::size_t(kLayoutTableColumnsMax); ++c) {
        if (*at == 'L' || *at == 'C' || *at == 'R')
            table->align[c] = *at++;
        if (*at >= '0' && *at <= '9')
            table->leftMargin[c] = ReadDigits(at);
        if (*at == '*') {
            ++at;
            table->rightMargin[c] = ReadDigits(at);
        }
        if (IsBorder(*at))
            table->border[c] = *at++;
        else if (*at && *at != 'L' && *at != 'C' && *at != 'R')
            ++at; // an unknown letter is skipped
    }
}

// Percentages refer to table->available, which must be set before any attribute is applied.
// Unknown names are ignored.
void ApplyAttribute(
    EntryLayoutState* state, LayoutTable* table, std::string_view name, const char* value)
{
    if (name == "wid")
        table->fixedWidth = PixelMeasure(state, value, table->available);
    else if (name == "wmin")
        table->minWidth = PixelMeasure(state, value, table->available);
    else if (name == "wmax")
        table->maxWidth = PixelMeasure(state, value, table->available);
    else if (name == "marg")
        table->margin = PixelMeasure(state, value, table->available);
    else if (name == "cols")
        ReadColumns(state, table, value);
    else if (name == "cfmt")
        ReadFormat(table, value);
    else if (name == "bgc")
        table->background = value[0];
    else if (name == "frc")
        table->frameColour = value[0] ? value[0] : '0';
    else if (name == "frm") {
        table->frame[0] = value[0];
        // The second character is read just if the first is not the terminator, so an empty value
        // stays within its string.
        table->frame[1] = value[0] ? value[1] : 0;
    }
}

// Applies the pairs of a style record "name:key=value;key="value";...".
void ApplyStyleRecord(EntryLayoutState* state, LayoutTable* table, const std::string& record)
{
    const std::size_t colon = record.find(':');
    if (colon == std::string::npos)
        return;
    std::size_t at = colon + 1;
    while (at < record.size()) {
        const std::size_t equals = record.find('=', at);
        if (equals == std::string::npos)
            break;
        const std::string name = record.substr(at, equals - at);
        std::size_t from = equals + 1;
        std::string value;
        // Quotes let a value contain ';'. If the closing quote is absent, the rest of the record
        // is the value.
        if (from < record.size() && record[from] == '"') {
            const std::size_t close = record.find('"', from + 1);
            value = record.substr(from + 1,
                (close == std::string::npos ? record.size() : close) - from - 1);
            from = close == std::string::npos ? record.size() : close + 1;
        } else {
            const std::size_t semi = record.find(';', from);
            value = record.substr(from, (semi == std::string::npos ? record.size() : semi) - from);
            from = semi == std::string::npos ? record.size() : semi;
        }
        ApplyAttribute(state, table, name, value.c_str());
        at = record.find(';', from);
        if (at == std::string::npos)
            break;
        ++at;
    }
}

// A letter that is not loaded answers 0 with found set to false; 0 by itself does not mean
// failure.
LayoutColour ColourOf(const EntryLayoutState* state, char letter, bool* found)
{
    for (std::int32_t i = 0; i < state->colourCount; ++i)
        if (state->colourLetters[i] == char16_t(static_cast<unsigned char>(letter))) {
            *found = true;
            return state->colours[std::size_t(i)];
        }
    *found = false;
    return 0;
}

std::int32_t MarginOf(const LayoutTable& table, const std::array<std::int32_t, 32>& margins,
    std::size_t column)
{
    // -1 means that the column set no margin; 0 is a margin of its own and overrides the table's.
    return margins[column] >= 0 ? margins[column] : table.margin;
}

// Adds up the widths as they stand. During the first pass columns are still growing, so the result
// is provisional there.
std::int32_t ColumnLeft(const LayoutTable& table, std::size_t column)
{
    std::int32_t x = table.x;
    for (std::size_t c = 0; c < column; ++c)
        x += table.widths[c];
    return x;
}

std::int32_t Available(const LayoutWalk& w)
{
    return std::max(0, w.right - w.left);
}

// The key is the offset of the code in the text, so the passes must walk the same text, and
// records of an older text must be dropped first, as LayoutReset does.
template <typename Record>
Record* FindRecord(std::array<std::unique_ptr<Record>, 32>& records, std::int32_t count,
    std::int32_t offset)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (records[std::size_t(i)] && records[std::size_t(i)]->offset == offset)
            return records[std::size_t(i)].get();
    return nullptr;
}

void DrawBox(LayoutWalk& w, void (*call)(KvLayoutState*, const LayoutBox*, LayoutColour),
    LayoutBox box, LayoutColour colour)
{
    // Boxes appear in drawing passes alone: in the first pass the sizes are not final, and while a
    // region is being measured w.draw is off.
    if (!call || !w.draw || w.firstPass)
        return;
    EntryLayoutState* s = w.state;
    box = LayoutBox {LayoutDeviceX(s, box.left), LayoutDeviceY(s, box.top),
        LayoutDeviceX(s, box.right), LayoutDeviceY(s, box.bottom)};
    call(s->host, &box, colour);
}

} // namespace

// Applies settings from general to specific: built-in defaults, then the style record named by
// "def", then the tag's own attributes, so the tag has the last word.
void LayoutTableParams(EntryLayoutState* state, const EntryTag& tag, LayoutTable* table)
{
    table->leftMargin.fill(-1);
    table->rightMargin.fill(-1);
    table->align.fill('L');
    table->border.fill('-');
    ReadColumns(state, table, kDefaultColumns);
    if (const char* style = EntrTagAttr(tag, "def")) {
        const std::string_view name(style);
        for (std::int32_t i = 0; i < state->styleCount; ++i) {
            const std::string& record = state->styles[std::size_t(i)];
            // The colon must follow the name directly, so "ab" does not match a record that begins
            // with "abc:". The first match is used.
            if (record.size() > name.size() && record.compare(0, name.size(), name) == 0
                && record[name.size()] == ':') {
                ApplyStyleRecord(state, table, record);
                break;
            }
        }
    }
    for (const auto& [name, value] : tag.pairs)
        if (name != "t" && name != "def")
            ApplyAttribute(state, table, name, value.c_str());
}

// Turns measured, fixed and proportional columns into final widths. Take a fixed width of 300, one
// column of 60 and shares of 10 and 30: the rest is 240, so the shares become 60 and 180. If
// neither a width nor a minimum was set, proportional columns keep the width of their contents.
void LayoutResolveColumnWidths(LayoutTable* table)
{
    std::int64_t fixed = 0;
    std::int64_t shares = 0;
    const std::size_t count = std::size_t(std::clamp(table->columnCount, 0, 32));
    for (std::size_t c = 0; c < count; ++c) {
        table->automatic[c] = false;
        if (table->shares[c] > 0)
            shares += table->shares[c];
        else
            fixed += table->widths[c];
    }
    std::int64_t width = 0;
    if (table->fixedWidth < 0) {
        for (std::size_t c = 0; c < count; ++c)
            width += table->widths[c];
    } else {
        width = table->fixedWidth;
    }
    // The upper bound is raised to the minimum if needed, so "wmin" wins over a smaller "wmax" and
    // clamp gets a valid range.
    width = std::clamp<std::int64_t>(width, table->minWidth, std::max(table->minWidth, table->maxWidth));
    if (table->fixedWidth >= 0 || table->minWidth > 0) {
        // If the other columns already take up the whole width, nothing is left and the shares get
        // 0; fixed columns are not shrunk.
        const std::int64_t rest = std::max<std::int64_t>(0, width - fixed);
        for (std::size_t c = 0; c < count; ++c)
            if (table->shares[c] > 0)
                table->widths[c] = shares > 0 ? std::int32_t(table->shares[c] * rest / shares) : 0;
    }
    // Widths past the column count are cleared, so LayoutTableMark has to raise the count for
    // longer rows before it calls this.
    for (std::size_t c = count; c < table->widths.size(); ++c)
        table->widths[c] = 0;
    table->width = std::int32_t(width);
}

void LayoutResolveColumns(LayoutColumnBlock* block, std::int32_t available)
{
    if (block->items <= 0) {
        block->columns = std::max(1, block->columns);
        block->columnHeight = block->height = 0;
        block->columnWidth = block->widest + block->gap;
        return;
    }
    block->columnWidth = block->widest + block->gap;
    std::int32_t columns = block->columns;
    if (columns <= 0) {
        // The last column needs no gap after it, so one gap is added to the space: with items 90
        // wide, a gap of 10 and 290 available, 300 / 100 gives 3 columns.
        columns = block->columnWidth > 0 ? (available + block->gap) / block->columnWidth : 1;
        columns = std::clamp(columns, 1, block->items);
        // Avoids blocks wider than they are long: 5 items in 3 columns make 2 rows, so the count
        // drops to 2 columns with 3 rows.
        while (columns > 1 && (block->items + columns - 1) / columns < columns)
            --columns;
    }
    block->columns = std::max(1, columns);
    const std::int64_t total = block->unique ? std::int64_t(block->items) * block->tallest
                                             : std::int64_t(block->height);
    std::int64_t height = total;
    if (block->columns > 1) {
        // Fills the last row up with items of the tallest height. For 5 items of 20 in 2 columns
        // one is missing, so the height is (20 + 100) / 2 = 60, enough for three rows.
        const std::int64_t missing
            = (block->columns - block->items % block->columns) % block->columns;
        height = (missing * block->tallest + total) / block->columns;
    }
    block->columnHeight = block->height = std::int32_t(std::min<std::int64_t>(height, INT32_MAX / 4));
}

std::int32_t LayoutTableMark(
    LayoutWalk& w, const LayoutCode& code, const EntryTag& tag, std::int32_t at)
{
    EntryLayoutBuffers* b = w.state->buffers.get();
    if (!b || w.nesting >= kLayoutNestingMax)
        return code.next; // laid out as plain text: its cell codes act as breaks
    LayoutTable* table = FindRecord(b->tables, b->tableCount, at);
    if (!table) {
        // A table refused in the first pass has no record, so later passes also treat it as plain
        // text and the layout stays the same.
        if (!w.firstPass || b->tableCount >= kLayoutTablesMax)
            return code.next;
        auto made = std::make_unique<LayoutTable>();
        table = made.get();
        b->tables[std::size_t(b->tableCount++)] = std::move(made);
        table->offset = at;
    }
    if (w.firstPass) {
        table->x = w.x;
        table->y = w.y + 4;
        // Must precede LayoutTableParams, which works out percentages from it.
        table->available = Available(w);
        LayoutTableParams(w.state, tag, table);
        table->widestRow = 0;
        // Until the end resolves them, automatic and proportional columns grow to their cells.
        for (std::size_t c = 0; c < table->automatic.size(); ++c)
            if (table->automatic[c] || table->shares[c] > 0 || int(c) >= table->columnCount)
                table->widths[c] = 0;
    } else {
        // The first pass laid out enclosing cells flush left; a centred or right-aligned one now
        // starts further right, and a table inside has to move with it.
        table->x = w.x;
    }
    EntryLayoutState* s = w.state;
    const bool framed = table->frame[0] != 0 && table->frame[0] != '-';
    bool found = false;
    const LayoutColour frameColour = ColourOf(s, table->frameColour, &found);
    if (!w.firstPass) {
        const LayoutBox whole {table->x, table->y, table->x + table->width, table->y + table->height};
        // Background and frame are drawn ahead of the cells, so that the text lies on top.
        const LayoutColour background = ColourOf(s, table->background, &found);
        if (table->background && found)
            DrawBox(w, s->callbacks.fillRect, whole, background);
        if (framed)
            DrawBox(w, s->callbacks.frameRect, whole, frameColour);
    }
    ++w.nesting;
    ++w.openContainers;
    std::int32_t rowY = table->y + (framed ? 1 : 0);
    std::int32_t rowHeight = 0;
    std::size_t column = 0;
    std::int32_t pos = code.next;
    bool rowHasCells = false;
    for (;;) {
        // Cells beyond the last possible column share its slot, which keeps the index within the
        // arrays.
        const std::size_t c = std::min(column, std::size_t(kLayoutTableColumnsMax - 1));
        const std::int32_t left = ColumnLeft(*table, c);
        const std::int32_t leftMargin = MarginOf(*table, table->leftMargin, c);
        const std::int32_t rightMargin = MarginOf(*table, table->rightMargin, c);
        const bool growing = w.firstPass
            && (table->automatic[c] || table->shares[c] > 0 || int(c) >= table->columnCount);
        std::int32_t cellLeft = left + leftMargin;
        // A growing column offers the full layout width, so its contents show how much they need;
        // a fixed one wraps at its own width.
        const std::int32_t cellRight
            = growing ? s->width : std::max(cellLeft, left + table->widths[c] - rightMargin);
        // Alignment needs the final column width, hence not in the first pass. With a column of
        // 100, margins of 5 and contents 40 wide, 50 are free: 'C' shifts the cell by 25, 'R' by
        // 50.
        if (!w.firstPass && (table->align[c] == 'C' || table->align[c] == 'R')) {
            const RegionResult size
                = MeasureRegion(w, LayoutRegion::Cell, pos, cellLeft, cellRight, rowY);
            const std::int32_t free = std::max(0, table->widths[c] - leftMargin - rightMargin
                    - size.width);
            cellLeft += table->align[c] == 'C' ? free / 2 : free;
        }
        const RegionResult cell = LayRegion(w, LayoutRegion::Cell, pos, cellLeft, cellRight, rowY,
            true);
        rowHasCells = true;
        if (growing)
            table->widths[c] = std::max(table->widths[c], cell.width + leftMargin + rightMargin);
        rowHeight = std::max(rowHeight, cell.height);
        // The text ended without a closing code, so the row in progress is counted after the loop.
        if (w.stopped || cell.end >= w.length || w.text[cell.end] == 0) {
            pos = cell.end;
            break;
        }
        const LayoutCode end = LayoutReadCode(w.text, w.length, cell.end);
        // Going at least one character past the end of the cell guarantees progress.
        pos = std::max(end.next, cell.end + 1);
        if (end.argument == u'c') {
            ++column;
            continue;
        }
        table->widestRow = std::max(table->widestRow, std::int32_t(column + 1));
        rowY += rowHeight;
        rowHeight = 0;
        column = 0;
        rowHasCells = false;
        if (end.argument == u'L') {
            // Two more pixels under the row: one blank, one for the line.
            rowY += 2;
            DrawBox(w, s->callbacks.fillSolid,
                LayoutBox {table->x, rowY - 1, table->x + table->width, rowY}, frameColour);
        }
        if (end.argument == u'e')
            break;
    }
    if (rowHasCells) {
        table->widestRow = std::max(table->widestRow, std::int32_t(column + 1));
        rowY += rowHeight;
    }
    --w.nesting;
    --w.openContainers;
    if (w.firstPass) {
        // Rows longer than the declared columns raise the count first; otherwise
        // LayoutResolveColumnWidths would clear the widths those cells have just been given.
        if (table->columnCount < table->widestRow)
            table->columnCount = std::min(table->widestRow, kLayoutTableColumnsMax);
        LayoutResolveColumnWidths(table);
        table->height = rowY - table->y + (framed ? 1 : 0);
    } else {
        // Vertical rules after every column with a border other than "-", not at the right edge.
        std::int32_t x = table->x;
        for (std::size_t c = 0; c + 1 < std::size_t(std::max(0, table->columnCount)); ++c) {
            x += table->widths[c];
            if (table->border[c] != '-' && x < table->x + table->width)
                DrawBox(w, s->callbacks.fillSolid,
                    LayoutBox {x, table->y, x + 1, table->y + table->height}, frameColour);
        }
    }
    // Later passes take the height recorded by the first, so the text after the table begins at
    // the same place.
    w.y = table->y + table->height;
    w.x = w.indent;
    w.wrap = false;
    w.lineHeight = w.lineAscent = 0;
    w.widest = std::max(w.widest, table->x + table->width);
    LayoutAddRestart(w, pos);
    return pos;
}

std::int32_t LayoutColumnsMark(
    LayoutWalk& w, const LayoutCode& code, const EntryTag& tag, std::int32_t at)
{
    EntryLayoutBuffers* b = w.state->buffers.get();
    if (!b || w.nesting >= kLayoutNestingMax)
        return code.next;
    LayoutColumnBlock* block = FindRecord(b->blocks, b->blockCount, at);
    if (!block) {
        if (!w.firstPass || b->blockCount >= kLayoutBlocksMax)
            return code.next;
        auto made = std::make_unique<LayoutColumnBlock>();
        block = made.get();
        b->blocks[std::size_t(b->blockCount++)] = std::move(made);
        block->offset = at;
    }
    const std::int32_t available = Available(w);
    if (w.firstPass) {
        *block = LayoutColumnBlock {};
        // The reset above also cleared the key, without which FindRecord could not find this block
        // in the later passes.
        block->offset = at;
        block->x = w.x;
        block->y = w.y;
        // 0, or text that is not a number, leaves the count to LayoutResolveColumns.
        if (const char* number = EntrTagAttr(tag, "num"))
            block->columns = std::clamp(std::atoi(number), 0, 64);
        if (const char* unique = EntrTagAttr(tag, "unq"))
            block->unique = std::string_view(unique) == "1";
        if (const char* gap = EntrTagAttr(tag, "skp"))
            block->gap = PixelMeasure(w.state, gap, available);
    } else {
        block->x = w.x;
    }
    ++w.nesting;
    ++w.openContainers;
    std::int32_t pos = code.next;
    std::int32_t itemX = block->x;
    std::int32_t itemY = block->y;
    std::int32_t total = 0;
    for (;;) {
        const bool atEnd = pos >= w.length || w.text[pos] == 0 || w.stopped;
        if (atEnd)
            break;
        // An item right at "|Ue" after the last "|Un" is no item.
        const LayoutCode next = LayoutReadCode(w.text, w.length, pos);
        if (w.text[pos] == kCodeMark && next.letter == u'U' && next.argument == u'e') {
            pos = next.next;
            break;
        }
        RegionResult item;
        // The first pass lays out each item at the top of the block and at full width, just to
        // learn the widest and tallest item and the sum of the heights.
        if (w.firstPass) {
            item = LayRegion(w, LayoutRegion::Item, pos, block->x, block->x + available, itemY,
                true);
            block->widest = std::max(block->widest, item.width);
            block->tallest = std::max(block->tallest, item.height);
            total += item.height;
            ++block->items;
        } else {
            // The height must be known before the item is placed, since it decides whether the
            // item still fits in this column.
            const RegionResult size = MeasureRegion(w, LayoutRegion::Item, pos, itemX,
                itemX + block->columnWidth, itemY);
            // With "unq" each item takes the tallest height, so that rows line up across the
            // columns.
            const std::int32_t height = block->unique ? block->tallest : size.height;
            // With a column height of 60 and items of 30, 20 and 20, the third would reach 70 and
            // opens the next column. An item at the top of a column stays there even if it is too
            // tall, so no column is left empty.
            if (itemY > block->y && itemY + height > block->y + block->columnHeight) {
                itemX += block->columnWidth;
                itemY = block->y;
            }
            item = LayRegion(w, LayoutRegion::Item, pos, itemX, itemX + block->columnWidth,
                itemY, true);
            itemY += height;
        }
        if (item.end >= w.length || w.text[item.end] == 0) {
            pos = item.end;
            break;
        }
        const LayoutCode end = LayoutReadCode(w.text, w.length, item.end);
        pos = std::max(end.next, item.end + 1);
        if (end.argument == u'e')
            break;
    }
    --w.nesting;
    --w.openContainers;
    if (w.firstPass) {
        // LayoutResolveColumns takes the sum of the heights from this field and replaces it with
        // the height of one column.
        block->height = total;
        LayoutResolveColumns(block, available);
    }
    w.y = block->y + block->height;
    w.x = w.indent;
    w.wrap = false;
    w.lineHeight = w.lineAscent = 0;
    LayoutAddRestart(w, pos);
    return pos;
}
