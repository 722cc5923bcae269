#pragma once
// The layout of one entry written in the entry mark-up: lines with their styles, colours,
// indentation and wrapping, phonetic text, objects, icons and links, tables and column blocks.
// One pass lays the text out, draws it and records what can be clicked and selected. The layout
// reaches the drawing surface only through the thirteen callbacks of its state, so the same code
// runs for the screen, a printer, measuring, hit-testing and the tests' fake metrics.
//
// Mark-up: a code is U+007F, a code letter and an argument; the argument is one character, or a
// tag from U+0002 to U+0005 read by the engine's tag reader. Coordinates are 32-bit throughout.

#include "framework/graphics/KvMarkupLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CKvColor;
class CKvFont;
struct DictView;

// A style packed from the tops of the ten style stacks:
//   bit 0 bold, 1 italic, 2 underline, 3-5 family (index in "DISRQT"), 6-9 size (low four bits
//   of the size digit, "4" the base size), 10-11 vertical position (index in "0EI"), 12-16 text
//   colour and 17-21 background colour (indices in the colour table), 22-23 word class (low two
//   bits of the "l" character), 24-25 selection grouping (index in "1AM"), 26-27 phrase number
//   modulo 4 (word items only). The low ten bits are the font key.
using StyleCode = std::uint32_t;

inline constexpr StyleCode kStyleBold = 0x1;
inline constexpr StyleCode kStyleItalic = 0x2;
inline constexpr StyleCode kStyleUnderline = 0x4;
inline constexpr unsigned kStyleFamilyShift = 3;
inline constexpr unsigned kStyleSizeShift = 6;
inline constexpr unsigned kStylePositionShift = 10;
inline constexpr unsigned kStyleTextColourShift = 12;
inline constexpr unsigned kStyleBackColourShift = 17;
inline constexpr unsigned kStyleClassShift = 22;
inline constexpr unsigned kStyleGroupingShift = 24;
inline constexpr unsigned kStylePhraseShift = 26;
inline constexpr StyleCode kStyleFontKeyMask = 0x3FF;
inline constexpr StyleCode kStylePhraseMask = 3u << kStylePhraseShift;

// Flags of LayoutEntry. Every pass without kLayoutFirstPass draws; kLayoutNewText and
// kLayoutMeasured only mark, for the entry record, a new and a measured text.
inline constexpr std::uint32_t kLayoutNewText = 0x01;
inline constexpr std::uint32_t kLayoutMeasured = 0x02;
inline constexpr std::uint32_t kLayoutRecordItems = 0x04;
inline constexpr std::uint32_t kLayoutStopAtShortForm = 0x08;
inline constexpr std::uint32_t kLayoutFirstPass = 0x10;
inline constexpr std::uint32_t kLayoutMeasuringLine = 0x20;

// Flags of LayoutHitTest.
inline constexpr std::uint32_t kHitObjectsOnly = 0x01;
inline constexpr std::uint32_t kHitSingleWord = 0x04;

// Results of LayoutHitTest, and the kinds of object items.
inline constexpr int kHitNothing = 0;
inline constexpr int kHitWordOfClass1 = 5;
inline constexpr int kHitWord = 6;
inline constexpr int kObjectPronunciation = 21;
inline constexpr int kObjectMorphology = 22;
inline constexpr int kObjectLink = 23;

// Kinds of embedded objects ("|D"), and the kind of an icon drawn for "|A".
inline constexpr int kEmbedApplication = 1;
inline constexpr int kEmbedSymbol = 2;
inline constexpr int kEmbedData = 3;
inline constexpr int kEmbedHelp = 4;
inline constexpr int kEmbedPicture = 5;
inline constexpr int kEmbedPictureByNumber = 6;
inline constexpr int kEmbedIcon = 1;

// Drawing modes of a run.
inline constexpr int kRunNormal = 0;
inline constexpr int kRunInBackground = 1;
inline constexpr int kRunPhonetic = 2;
inline constexpr int kRunSelected = 4;
inline constexpr int kRunUnselected = 5;
inline constexpr int kRunHighlighted = 6;

// Text flags: phonetic text is written as Unicode IPA characters rather than font bytes.
inline constexpr std::uint16_t kTextUnicodeIpa = 0x02;
// Drawing flags: text is aligned on its baseline.
inline constexpr std::uint16_t kDrawBaseline = 0x02;

// The capacities the entry record asks for.
inline constexpr std::int32_t kEntryRestartCapacity = 2048;
inline constexpr std::int32_t kEntryWordCapacity = 32000;
inline constexpr std::int32_t kEntryObjectCapacity = 200;
inline constexpr std::int32_t kEntryHighlightCapacity = 64;

// Fixed tables of one state.
inline constexpr int kLayoutFontsMax = 32;
inline constexpr int kLayoutColoursMax = 32;
inline constexpr int kLayoutStylesMax = 32;
inline constexpr int kLayoutTabStopsMax = 11;
inline constexpr int kLayoutStackDepth = 4;
inline constexpr int kLayoutStyleStacks = 10;
inline constexpr int kLayoutTablesMax = 32;
inline constexpr int kLayoutBlocksMax = 32;
inline constexpr int kLayoutNestingMax = 8;
inline constexpr int kLayoutTableColumnsMax = 32;
inline constexpr int kLayoutEntryNameBytes = 128;
inline constexpr int kLayoutViewNameMax = 31;
inline constexpr int kLayoutHitWordUnits = 256;

// A colour as the make-colour callback gives it (the real callbacks: the packed RGB value).
using LayoutColour = std::uint32_t;

// A rectangle in layout coordinates (right and bottom exclusive).
struct LayoutBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The size of a measured run or object; ascent is the height above the baseline.
struct LayoutExtent {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t ascent = 0;
};

struct LayoutWordItem {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    StyleCode style = 0;
    std::int32_t offset = 0;
    std::int32_t length = 0;
    // The baseline below y the word was drawn on.
    std::int32_t baseline = 0;
};

struct LayoutObjectItem {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The text offset of a link's start, or of the icon's code.
    std::uint32_t data = 0;
    std::uint8_t kind = 0;
};

struct LayoutRestartPoint {
    std::int32_t offset = 0;
    std::int32_t y = 0;
    // Where the line after the point begins, and its indentation.
    std::int32_t x = 0;
    std::int32_t indent = 0;
};

struct LayoutHighlightRange {
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

struct LayoutTable;
struct LayoutColumnBlock;

// Fixed arrays of one entry display, made once with their capacities; the layout checks every
// insertion against the capacities carried here. Full arrays take no further items.
struct EntryLayoutBuffers {
    EntryLayoutBuffers(std::int32_t restartCapacity, std::int32_t wordCapacity,
        std::int32_t objectCapacity, std::int32_t highlightCapacity);
    ~EntryLayoutBuffers();
    EntryLayoutBuffers(const EntryLayoutBuffers&) = delete;
    EntryLayoutBuffers& operator=(const EntryLayoutBuffers&) = delete;

    const std::int32_t restartCapacity;
    const std::int32_t wordCapacity;
    const std::int32_t objectCapacity;
    const std::int32_t highlightCapacity;

    std::unique_ptr<LayoutRestartPoint[]> restarts;
    std::unique_ptr<LayoutWordItem[]> words;
    std::unique_ptr<LayoutObjectItem[]> objects;
    std::unique_ptr<LayoutHighlightRange[]> highlights;
    std::int32_t restartCount = 0;
    std::int32_t wordCount = 0;
    std::int32_t objectCount = 0;
    std::int32_t highlightCount = 0;

    // The current selection: first and last selected word item, -1 when none.
    std::int32_t selectionFirst = -1;
    std::int32_t selectionLast = -1;
    // Word items of the line being laid out, not yet in `words`.
    std::int32_t pendingWords = 0;

    // Records of the tables and column blocks, made by the first pass, keyed by text offset.
    std::array<std::unique_ptr<LayoutTable>, kLayoutTablesMax> tables;
    std::array<std::unique_ptr<LayoutColumnBlock>, kLayoutBlocksMax> blocks;
    std::int32_t tableCount = 0;
    std::int32_t blockCount = 0;
};

// The thirteen drawing callbacks, in their order, with the owner they serve (the entry record,
// the GUI utilities, the lookup server's entry window). Each receives the framework's layout
// state of the pass (`LayoutStateOf` gives the entry layout state behind it). Create font and
// draw run have the framework's signatures and are kept in that framework state (its
// `selectFont` and `textOut`), where the GUI utilities replace them for one-line mark-up; the
// table keeps the set that LayoutInitGdiCallbacks installs there.
struct LayoutCallbacks {
    void* owner = nullptr;
    // Font for a style code from the base font (null: none could be made).
    KvLayoutSelectFont createFont = nullptr;
    void (*releaseFont)(KvLayoutState* state, CKvFont* font) = nullptr;
    void (*selectFont)(KvLayoutState* state, CKvFont* font) = nullptr;
    LayoutColour (*makeColour)(KvLayoutState* state, int red, int green, int blue) = nullptr;
    void (*releaseColour)(KvLayoutState* state, LayoutColour colour) = nullptr;
    void (*setTextColour)(KvLayoutState* state, LayoutColour colour) = nullptr;
    void (*setBackColour)(KvLayoutState* state, LayoutColour colour) = nullptr;
    void (*measureRun)(
        KvLayoutState* state, const WCHAR* text, std::int32_t length, LayoutExtent* extent)
        = nullptr;
    // Draws a run at x on the lower of two baselines; the run's box, mode and style are in the
    // entry layout state's `run`.
    KvLayoutTextOut drawRun = nullptr;
    // Measures an object and, unless `flags` has kLayoutFirstPass or kLayoutMeasuringLine,
    // draws it `count` times side by side from box.left, bottom-aligned on box.bottom.
    void (*drawObject)(KvLayoutState* state, const LayoutBox* box, int kind, const char* identifier,
        std::uint32_t flags, int count, LayoutExtent* extent)
        = nullptr;
    void (*frameRect)(KvLayoutState* state, const LayoutBox* box, LayoutColour colour) = nullptr;
    void (*fillRect)(KvLayoutState* state, const LayoutBox* box, LayoutColour colour) = nullptr;
    void (*fillSolid)(KvLayoutState* state, const LayoutBox* box, LayoutColour colour) = nullptr;
};

// The run that draw-run draws: its box in layout coordinates, its mode and its style.
struct LayoutRun {
    LayoutBox box;
    int mode = kRunNormal;
    StyleCode style = 0;
    // Background colour of the run (for mode 0 and 5).
    LayoutColour background = 0;
};

// The image of an embedded object or icon (kind, name), from the owner of the layout: the entry
// record asks the document's entry listener. The bitmap stays the owner's; false when none.
struct LayoutImage {
    HBITMAP bitmap = nullptr;
    SIZE size {0, 0};
    POINT origin {0, 0}; // the picture's corner in the bitmap (a part of a skin image)
    CKvColor* transparent = nullptr; // the colour not drawn; none for an opaque picture
};
using LayoutImageSource = bool (*)(void* owner, int kind, const char* name, LayoutImage* image);

// A phonetic run as codes of the phonetic byte face, appended to `out`.
using LayoutPhoneticCodes = void (*)(const WCHAR* text, std::int32_t length, std::u16string* out);

// Ten stacks of up to four one-letter values: f s b i u c C l k y.
struct LayoutStyleStacks {
    std::array<std::array<char16_t, kLayoutStackDepth>, kLayoutStyleStacks> values {};
    std::array<std::uint8_t, kLayoutStyleStacks> depth {};
};

// One layout state per entry display, reset and reused for every layout. Not copyable: its
// framework state points back at it.
struct EntryLayoutState {
    EntryLayoutState();
    ~EntryLayoutState();
    EntryLayoutState(const EntryLayoutState&) = delete;
    EntryLayoutState& operator=(const EntryLayoutState&) = delete;

    // The framework's part of the pass (x, y, DC, owner, body offset, line width, create-font
    // and draw-run callbacks); its `layout` points at this state.
    KvLayoutState frame;
    // The framework state that the callbacks receive: `frame`, or the GUI utilities' own state
    // whose `layout` holds this pass.
    KvLayoutState* host = nullptr;

    // The layout rectangle.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Scroll offsets: drawing subtracts them; a layout stops once y passes scrollY + height.
    std::int32_t scrollX = 0;
    std::int32_t scrollY = 0;
    std::int32_t marginLeft = 0;
    std::int32_t marginTop = 0;
    // Width and height of "ABCDIKMNXY" in the default style (W and L).
    std::int32_t sampleWidth = 0;
    std::int32_t lineHeight = 0;
    std::uint16_t textFlags = 0;
    std::uint16_t drawFlags = 0;
    std::array<std::int32_t, kLayoutTabStopsMax> tabStops {};
    std::int32_t tabStopCount = 0;
    // y of the first line using text colour "!" and background colour "#" (0 = none).
    std::int32_t accentTextY = 0;
    std::int32_t accentBackY = 0;
    LayoutColour foreground = 0;
    LayoutColour background = 0;
    LayoutColour highlight = 0;
    bool hasDefaultColours = false;
    // Dictionary number of "d=": (n & 127) with the sign in bit 7, in the top byte.
    std::uint32_t dictionary = 0;
    char entryName[kLayoutEntryNameBytes] = {};
    bool wideIcons = false;
    // The arrays, made by the owner with their capacities; LayoutFree frees them.
    std::unique_ptr<EntryLayoutBuffers> buffers;

    // The base font of the entry (null: the callbacks take a default).
    CKvFont* baseFont = nullptr;
    std::array<CKvFont*, kLayoutFontsMax> fonts {};
    std::array<std::uint16_t, kLayoutFontsMax> fontKeys {};
    std::int32_t fontCount = 0;
    std::int32_t selectedFontKey = -1;
    CKvFont* selectedFont = nullptr;

    std::array<LayoutColour, kLayoutColoursMax> colours {};
    char16_t colourLetters[kLayoutColoursMax + 1] = {};
    std::int32_t colourCount = 0;
    std::int32_t textColourIndex = -1;
    std::int32_t backColourIndex = -1;

    std::array<std::string, kLayoutStylesMax> styles;
    std::int32_t styleCount = 0;

    LayoutCallbacks callbacks;
    // Images for the draw-object callback of the device contexts (null: objects take no room).
    LayoutImageSource imageSource = nullptr;
    // Settings of an owner whose entries follow other rules than the main program's:
    // - phonetic runs converted by the owner into the codes of the phonetic byte face (each unit
    //   below 256) instead of the notation of PhoneticToIpa; with text flag kTextUnicodeIpa the
    //   codes are then written as Unicode IPA (PhoneticBytesToIpa);
    LayoutPhoneticCodes phoneticCodes = nullptr;
    // - tab stops that hold their measure alone: the left margin is added neither to the stops
    //   read from the view nor at "|d";
    bool tabStopsWithoutMargin = false;
    // - embedded objects drawn once, whatever their repeat count.
    bool objectsDrawnOnce = false;
    // The base font whose phonetic byte face was looked for last (one-line mark-up).
    CKvFont* phoneticCheckedFor = nullptr;
    // Ascent of the font the select-font callback selected last.
    std::int32_t fontAscent = 0;
    // The text of the last layout, which hit-testing redraws and copies from.
    const WCHAR* text = nullptr;
    std::int32_t textLength = 0;
    LayoutRun run;
    LayoutStyleStacks stacks;
    // The style in which the body began (restart points are taken only in it).
    StyleCode startStyle = 0;
    // The body offset read by LayoutReadEntryHeader.
    std::int32_t body = 0;
};

// The entry layout state behind a framework state (its `layout`), or null.
EntryLayoutState* LayoutStateOf(KvLayoutState* state);

// Drawing callbacks over device contexts: sets the default colours (black and white), installs
// the callbacks and the owner.
void LayoutInitGdiCallbacks(EntryLayoutState* state, void* owner);
// Sets the layout rectangle (a null one gives zeros) and the DC; makes the text background
// transparent and, with drawing flag kDrawBaseline, aligns text on its baseline.
void LayoutBeginPaint(EntryLayoutState* state, const RECT* rect, HDC dc);

// Default style state (f D, s 4, b -, i -, u -, c 0, C 1, l 0, k M, y 0).
void LayoutInitDefaultStyle(EntryLayoutState* state);
// Reads the header items (d, e, v, w), sets the styles of the view and returns the body offset.
std::int32_t LayoutReadEntryHeader(EntryLayoutState* state, const WCHAR* text);
// The offset just after the first short form's end code ("|Ix") at or after `from`, or -1 when
// the text has none; codes and their tags are stepped over whole.
std::int32_t LayoutFindShortFormEnd(const WCHAR* text, std::int32_t from);
// Colours, style records and tab stops of a view (null: the built-in defaults); measures the
// sample width and line height in the default style.
void LayoutInitStyles(EntryLayoutState* state, const DictView* view);
// A measure (digits, "." and a tenth, a unit) of engine text; `base` is the width a "%" refers
// to; `end` (optional) receives the position after it.
std::int32_t LayoutParseMeasure(
    const EntryLayoutState* state, const char* text, std::int32_t base, const char** end);
// The style code of the current stack tops, with a phrase number.
StyleCode LayoutPackStyle(const EntryLayoutState* state, int phrase);

// Lays out the body from `body`, drawing unless kLayoutFirstPass is set and recording with
// kLayoutRecordItems; returns the bottom of the last line.
std::int32_t LayoutEntry(
    EntryLayoutState* state, const WCHAR* text, std::int32_t body, std::uint32_t flags);
// One line without breaking (style codes and "|D" only), from the host's x and y; draws with
// kLayoutDraw unless the flags have kLayoutFirstPass; returns the height and stores the width
// in the host's lineWidth.
std::int32_t LayoutSingleLine(
    const WCHAR* text, std::int32_t length, EntryLayoutState* state, std::uint32_t flags);
// Hit-tests objects, then words (unless kHitObjectsOnly): selects and redraws, copies the
// selected text into `buffer` (of `bufferUnits` units, may be null) and stores an object's data.
int LayoutHitTest(EntryLayoutState* state, std::int32_t x, std::int32_t y, std::uint32_t flags,
    WCHAR* buffer, std::int32_t bufferUnits, std::uint32_t* data);

// Frees the table and column-block records and empties the counts.
void LayoutReset(EntryLayoutState* state);
// Releases every font through the release callback and empties the font table.
void LayoutReleaseFonts(EntryLayoutState* state);
// Both, then frees the buffers.
void LayoutFree(EntryLayoutState* state);

// Phonetic notation into Unicode IPA (text flag kTextUnicodeIpa) or the bytes of an IPA font;
// writes no further than `end`; returns `out` and stores the length written.
WCHAR* PhoneticToIpa(WCHAR* out, const WCHAR* text, std::int32_t textLength, const WCHAR* end,
    std::int32_t* length, std::uint16_t flags);

// Codes of the phonetic byte face as Unicode IPA: a font byte of one of PhoneticToIpa's pairs
// becomes that pair's IPA, every other unit is written as PhoneticToIpa writes it.
std::u16string PhoneticBytesToIpa(std::u16string_view codes);
// A phonetic run as the pass writes it: through the owner's conversion when it has one, else
// PhoneticToIpa, both after the state's text flags.
std::u16string LayoutPhoneticRun(const EntryLayoutState* state, const WCHAR* text, std::int32_t length);

// Installs the layout operations of the framework's GUI utilities (one-line mark-up).
void InstallEntryLayoutOperations();
