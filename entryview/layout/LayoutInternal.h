#pragma once
// What the files of the entry layout share: the records of tables and column blocks, the reading
// of codes and the walk of one layout pass.

#include "entryview/layout/EntryLayout.h"

#include <array>
#include <cstdint>

struct EntryTag;

inline constexpr char16_t kCodeMark = 0x7F;
inline constexpr char16_t kCodeTagStart = 0x02;
inline constexpr char16_t kCodeTagEnd = 0x05;

// Indices of the style stacks.
enum LayoutStack : int {
    kStackFamily,
    kStackSize,
    kStackBold,
    kStackItalic,
    kStackUnderline,
    kStackTextColour,
    kStackBackColour,
    kStackClass,
    kStackGrouping,
    kStackPosition,
};

// The stack of a style code letter, or -1.
int LayoutStackOf(char16_t letter);

// One code at a mark: its letter, its one-character argument or its tag, and where the text
// goes on after it. A mark at the very end has letter 0.
struct LayoutCode {
    char16_t letter = 0;
    char16_t argument = 0;
    bool hasTag = false;
    // The tag's text (from its U+0002) and the position after the code.
    std::int32_t tagBegin = 0;
    std::int32_t next = 0;
};
LayoutCode LayoutReadCode(const WCHAR* text, std::int32_t length, std::int32_t at);
// Reads the tag of a code; its kind name is the value of "t".
void LayoutReadTag(const WCHAR* text, std::int32_t length, const LayoutCode& code, EntryTag& tag);
const char* LayoutTagKind(const EntryTag& tag);

struct LayoutTable {
    std::int32_t offset = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The width the table's measures refer to.
    std::int32_t available = 0;
    std::int32_t margin = 4;
    std::int32_t fixedWidth = -1; // "wid", -1 without
    std::int32_t minWidth = 0;
    std::int32_t maxWidth = 9999;
    std::int32_t columnCount = 0; // columns given in "cols"
    std::int32_t widestRow = 0;   // cells of the widest row
    std::array<std::int32_t, kLayoutTableColumnsMax> widths {};
    std::array<bool, kLayoutTableColumnsMax> automatic {};
    std::array<std::int32_t, kLayoutTableColumnsMax> shares {}; // tenths, 0 = not proportional
    std::array<char, kLayoutTableColumnsMax> align {};
    std::array<std::int32_t, kLayoutTableColumnsMax> leftMargin {};  // -1: "marg"
    std::array<std::int32_t, kLayoutTableColumnsMax> rightMargin {}; // -1: "marg"
    std::array<char, kLayoutTableColumnsMax> border {};
    char leadingBorder = 0;
    char background = 0;
    char frameColour = '0';
    char frame[2] = {0, 0};
};

struct LayoutColumnBlock {
    std::int32_t offset = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t columns = 0; // "num", 0 without
    bool unique = false;
    std::int32_t gap = 8;
    std::int32_t widest = 0;
    std::int32_t tallest = 0;
    std::int32_t items = 0;
    std::int32_t columnWidth = 0;
    std::int32_t columnHeight = 0;
    std::int32_t height = 0;
};

// Reads a table's attributes ("def" first) into its record.
void LayoutTableParams(EntryLayoutState* state, const EntryTag& tag, LayoutTable* table);
// Resolves the widths of the columns at the table's end (first pass).
void LayoutResolveColumnWidths(LayoutTable* table);
// The number of columns and their height of a measured block.
void LayoutResolveColumns(LayoutColumnBlock* block, std::int32_t available);

// The region a part of the layout flows in: the whole entry, a table cell or a block item.
enum class LayoutRegion { Entry, Cell, Item };

// Why a line ended.
enum class LineEnd { Text, Wrap, Code, Stop, Limit };

// One layout pass.
struct LayoutWalk {
    EntryLayoutState* state = nullptr;
    KvLayoutState* host = nullptr;
    const WCHAR* text = nullptr;
    std::int32_t length = 0;
    std::uint32_t flags = 0;
    bool firstPass = false;
    bool draw = false;
    bool record = false;
    bool singleLine = false;
    // The line phase: measuring a line before it is drawn.
    bool measuring = false;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t indent = 0;
    std::int32_t savedX = 0;
    bool wrap = false;
    std::int32_t left = 0;  // left edge of the region
    std::int32_t right = 0; // right limit of the region
    LayoutRegion region = LayoutRegion::Entry;
    int nesting = 0;
    int openContainers = 0;

    // The current line: its height and ascent (known after its measuring phase).
    std::int32_t lineHeight = 0;
    std::int32_t lineAscent = 0;
    std::int32_t lineWords = 0;
    std::int32_t baseHeight = 0;
    std::int32_t widest = 0; // the largest x reached (cells and items)
    int phrase = 0;

    bool link = false;
    std::uint32_t linkOffset = 0;
    std::int32_t linkItem = -1;
    char16_t overlay = 0;

    bool stopped = false;
    // The style the next run uses; the font and colours last applied.
    StyleCode style = 0;
};

// Lays out lines from `at` until the text ends, the walk stops, or (inside a table cell or a
// block item) a code of the enclosing table or block; returns the position reached (at that
// code). y then is below the last line.
std::int32_t LayoutLines(LayoutWalk& walk, std::int32_t at);
// A table at its "|T" code (the tag named "tab"); returns the position after its "|Te".
std::int32_t LayoutTableMark(LayoutWalk& walk, const LayoutCode& code, const EntryTag& tag,
    std::int32_t at);
// A column block at its "|U" code; returns the position after its "|Ue".
std::int32_t LayoutColumnsMark(LayoutWalk& walk, const LayoutCode& code, const EntryTag& tag,
    std::int32_t at);
// An embedded object "|D": measured, drawn, recorded inside a link; x advances.
void LayoutEmbedObject(LayoutWalk& walk, const EntryTag& tag, std::int32_t at);

// Applies a style code's font and (unless only measuring) colours through the callbacks.
void LayoutApplyStyle(EntryLayoutState* state, StyleCode style, bool colours = true);
// Draws one run (with its highlight ranges split off) in a mode.
void LayoutDrawRun(LayoutWalk* walk, EntryLayoutState* state, const LayoutBox& box,
    std::int32_t baseline, std::int32_t lineBaseline, const WCHAR* text, std::int32_t length,
    std::int32_t offset, int mode, StyleCode style);
// Adds a restart point when the style is the one the body began in (first pass).
void LayoutAddRestart(LayoutWalk& walk, std::int32_t offset);
// Ends the current line in a region: y moves below it, x returns to the indentation.
void LayoutNewLine(LayoutWalk& walk);
// Device position of a layout position.
std::int32_t LayoutDeviceX(const EntryLayoutState* state, std::int32_t x);
std::int32_t LayoutDeviceY(const EntryLayoutState* state, std::int32_t y);
