#pragma once
// The morphology ("LM", .pdk) and paradigm ("LB", .mdf) formats. Included by the readers in
// engine/morph and by the morphology builder and the paradigm assembler in tools/. All values are
// little-endian; both files begin with the common DataFileHeader (engine/files/DataFileFormat.h).
//
// Morphology file, header fields beyond the common ones:
//   OFFSET  SIZE  FIELD
//      118     1  alphabet number: the initial class of TextIndexKey / TextPack (0 means 61)
//      128     1  information offset: a node's chain of information cells starts at link + this
//      129     1  kept, not read
//      130     2  morphology options (kOption*)
//      136     4  file offset of table M
//      140     2  number of M0 entries
//      142     2  number of M1 entries
//      144     4  file offset of the cell area
//      148     4  number of cells
//      152, 156   kept, not read
//   256    128  extension block: u16 values X0 ... X126 at their byte offset (kX*)
//   384         block A (T0 T1 T2 T3), block B (u16: W0 W1 W2 W3 W4 W5 W6), E (u16),
//               F (u32), L0 L1 (u32), G0 G1 (bytes), M0 M1 (u32), then the cell area (u32).
//
// Paradigm file, header fields:
//      130     2  number of descriptor slots
//      132     2  number of table records
//      136     4  work-area size in units of 3 bytes
//   256         definition pool, then word pool: each u16 used length U, u16 spare count S
//               (the pool gets 3 * S bytes of spare room in memory), U bytes of statements.

#include <cstddef>
#include <cstdint>

// --- Morphology header -------------------------------------------------------------------------
inline constexpr std::size_t kMorphAlphabetField = 118;
inline constexpr std::size_t kMorphInfoOffsetField = 128;
inline constexpr std::size_t kMorphKeptByteField = 129;
inline constexpr std::size_t kMorphOptionsField = 130;
inline constexpr std::size_t kMorphTableMOffsetField = 136;
inline constexpr std::size_t kMorphM0CountField = 140;
inline constexpr std::size_t kMorphM1CountField = 142;
inline constexpr std::size_t kMorphCellOffsetField = 144;
inline constexpr std::size_t kMorphCellCountField = 148;
inline constexpr std::size_t kMorphKept1Field = 152;
inline constexpr std::size_t kMorphKept2Field = 156;
inline constexpr std::uint16_t kMorphHeaderFlags = 0x0100; // any non-zero high byte is valid

inline constexpr std::uint16_t kOptionInfixRetries = 0x1;
inline constexpr std::uint16_t kOptionInfixRule = 0x2;
inline constexpr std::uint16_t kOptionTagGroups = 0x4;

// --- Extension block ---------------------------------------------------------------------------
inline constexpr std::size_t kExtensionAt = 256;
inline constexpr std::size_t kExtensionSize = 128;
inline constexpr std::size_t kTablesAt = kExtensionAt + kExtensionSize;
inline constexpr std::size_t kXW0Words = 0;
inline constexpr std::size_t kXT0Bytes = 2;
inline constexpr std::size_t kXT1Bytes = 4;
inline constexpr std::size_t kXT2Bytes = 6;
inline constexpr std::size_t kXT3Bytes = 8;
inline constexpr std::size_t kXW1Words = 10; // also the L0 count
inline constexpr std::size_t kXW5Words = 12;
inline constexpr std::size_t kXL1Count = 14;
inline constexpr std::size_t kXW2Words = 16; // W3 has the same length
inline constexpr std::size_t kXW4Words = 18;
inline constexpr std::size_t kXW6Words = 20; // also the E count
inline constexpr std::size_t kXFCount = 22; // u16, like every X value (X24 follows it)
inline constexpr std::size_t kXG0Bytes = 24;
inline constexpr std::size_t kXG1Bytes = 26;
// Offsets into block A of the twelve string lists, in this order.
inline constexpr std::size_t kXStringLists[12] = {32, 34, 36, 38, 40, 42, 48, 50, 52, 54, 56, 58};
inline constexpr std::size_t kListLetters = 0; // X32: the language's letter list, packed text
inline constexpr std::size_t kListPrefixG = 1;
inline constexpr std::size_t kListPrefixN = 2;
inline constexpr std::size_t kListPrefixA = 3;
inline constexpr std::size_t kListPrefixP = 4;
inline constexpr std::size_t kListParticles = 5;
inline constexpr std::size_t kListInfix1 = 8;
inline constexpr std::size_t kListInfix2 = 9;
inline constexpr std::size_t kListSequences = 10;
inline constexpr std::size_t kListCategoryMaps = 11;
inline constexpr std::size_t kXListSets = 64; // six (start, count) pairs
inline constexpr std::size_t kListSetCount = 6;
inline constexpr std::size_t kListSet0Room = 17;
inline constexpr std::size_t kListSetRoom = 16;

// --- Cells -------------------------------------------------------------------------------------
inline constexpr std::uint32_t kCellCodeMask = 0x3F;
inline constexpr unsigned kCellLinkShift = 6;
inline constexpr std::uint32_t kCellLinkMask = 0xFFFFF; // 20 bits
inline constexpr std::uint32_t kCellInfoBit = 0x80000000u;
inline constexpr unsigned kCellClassShift = 6;
inline constexpr std::uint32_t kCellClassMask = 0x3FF; // 10 bits
inline constexpr unsigned kCellNumberShift = 16;
inline constexpr std::uint32_t kCellNumberMask = 0x7FF; // 11 bits
inline constexpr std::uint32_t kCompoundListCell = 34; // K + 34 holds the second-part list link
inline constexpr std::size_t kCellsPerPage = 2048;
inline constexpr std::size_t kCellPageBytes = kCellsPerPage * 4;
inline constexpr std::size_t kCellPageSlots = 10;
inline constexpr std::uint16_t kPageNotLoaded = 9999;

// --- Class flags (M0) --------------------------------------------------------------------------
inline constexpr std::uint32_t kClassSetsMask = 0x7F; // admit the restriction sets
inline constexpr std::uint32_t kClassCapitalised = 0x100;
inline constexpr std::uint32_t kClassCapitalsEmptyEnding = 0x200;
inline constexpr std::uint32_t kClassSecondPartOnly = 0x400;
inline constexpr std::uint32_t kClassCompound = 0x10000;
inline constexpr std::uint32_t kClassExtraCell = 0x20000;
inline constexpr std::uint32_t kClassExclusive = 0x80000;

// --- List set 0 roles --------------------------------------------------------------------------
inline constexpr int kRoleFlag20Only = 0;
inline constexpr int kRoleAfterQuoteSplit = 1;
inline constexpr int kRoleNeedsPrefixG = 2;
inline constexpr int kRoleFlag4Only = 3;
inline constexpr int kRoleFlag8Only = 4;
inline constexpr int kRoleFlag10Only = 5;
inline constexpr int kRoleFlag1Only = 6;
inline constexpr int kRoleFlag2Only = 7;
inline constexpr int kRoleFlag10NoInfix = 8;
inline constexpr int kRoleFlag40Only = 9;
inline constexpr int kRoleFlag10Or20 = 10;
inline constexpr int kRoleQuoteSplit = 11;
inline constexpr int kRoleOpenEndSplit = 12;
inline constexpr int kRoleInfix1 = 13;
inline constexpr int kRoleInfix2 = 14;
inline constexpr int kRoleNotFlag2 = 16;

// List-set entries.
inline constexpr std::uint16_t kSetAll = 0xFFF;
inline constexpr std::uint16_t kSetValueMask = 0xFFF;
inline constexpr std::uint16_t kSetKindMask = 0xC000;
inline constexpr std::uint16_t kSetRange = 0x4000;

// --- Endings and rule lists --------------------------------------------------------------------
inline constexpr std::uint16_t kW2OffsetMask = 0x3FFF; // offset of the ending string in T3
inline constexpr std::uint16_t kW2Trailing = 0x8000;
inline constexpr std::uint8_t kAttrValueA = 0x40;
inline constexpr std::uint8_t kAttrValueB = 0x80;
inline constexpr std::uint8_t kAttrSkipped = 0xC0;
inline constexpr std::uint16_t kRuleNumberMask = 0xFFF;
inline constexpr std::uint16_t kRuleEndingLevel = 0x2000;
inline constexpr std::uint16_t kRuleMarkMask = 0xC000;
inline constexpr std::uint16_t kRuleAlternative = 0x0000;
inline constexpr std::uint16_t kRuleSequenceStep = 0x4000;
inline constexpr std::uint16_t kRuleSkipped = 0x8000;
inline constexpr std::uint16_t kRuleLastAlternative = 0xC000;

// --- Tags --------------------------------------------------------------------------------------
inline constexpr std::uint32_t kTagKindMask = 0xC0000000u;
inline constexpr std::uint32_t kTagHead = 0x00000000u; // word class in bits 0-3
inline constexpr std::uint32_t kTagCategory = 0x40000000u; // category fields of tag word 1
inline constexpr std::uint32_t kTagWordClassMask = 0xF;
inline constexpr unsigned kTagStepShift = 6;
inline constexpr unsigned kTagValueAShift = 8;
// F begins with citation-filter pairs of 8 bytes: u32 tag, u16 value, two kept bytes.
inline constexpr std::size_t kCitationPairWords = 2;

// --- L0 / L1 -----------------------------------------------------------------------------------
inline constexpr char kAlternationWildcard = '!';
inline constexpr std::uint8_t kAlternationWildcardCode = 63; // '!' as a code in G0 patterns
// Each number's G0 list: NUL-terminated patterns (the empty one included), ended by this byte.
inline constexpr std::uint8_t kPatternListEnd = 0xFF;

// Codes that end a word: the separators and the empty codes (the end code 0 too).
inline constexpr std::uint8_t kWordEndCodeFirst = 32;
inline constexpr std::uint8_t kWordEndCodeLast = 39;

// --- Limits of the format and of the reader ----------------------------------------------------
inline constexpr std::size_t kMaxMatchesPerWalk = 64;
inline constexpr std::size_t kMaxWordCodes = 127;
inline constexpr std::size_t kMaxRuleDepth = 10;
inline constexpr std::size_t kMaxCategoryValues = 16;
inline constexpr std::size_t kMaxTagsWithTerminator = 48;

// --- Paradigm file -----------------------------------------------------------------------------
inline constexpr std::size_t kParadigmSlotCountField = 130;
inline constexpr std::size_t kParadigmTableCountField = 132;
inline constexpr std::size_t kParadigmWorkUnitsField = 136;
inline constexpr std::size_t kPoolsAt = 256;
inline constexpr std::size_t kWorkUnitBytes = 3;
inline constexpr std::size_t kSpareUnitBytes = 3;
// A file asking for more work area than this is damaged: no paradigm needs megabytes of text.
inline constexpr std::uint64_t kMaxWorkAreaBytes = 16u * 1024 * 1024;

// Statement byte codes.
inline constexpr std::uint8_t kStmtDefine = 'e';
inline constexpr std::uint8_t kStmtEnd = 'n';
inline constexpr std::uint8_t kStmtNothing = 'd';
inline constexpr std::uint8_t kStmtDefault = '{';
inline constexpr std::uint8_t kStmtBreak = '|';
inline constexpr std::uint8_t kStmtBreakBlock = '}';
inline constexpr std::uint8_t kStmtIf = 'x';
inline constexpr std::uint8_t kStmtElse = '~';
inline constexpr std::uint8_t kStmtSwitch = 'y';
inline constexpr std::uint8_t kStmtCase = 'z';
inline constexpr std::uint8_t kStmtBlockOpen = 'l';
inline constexpr std::uint8_t kStmtBlockClose = 'm';
inline constexpr std::uint8_t kStmtVariable = 0x82;
inline constexpr std::uint8_t kStmtString = 0x8C;
inline constexpr std::uint8_t kStmtNumber = 0x8E;
inline constexpr std::uint8_t kOpList = 'j';
inline constexpr std::uint8_t kOpTable = 'k';
inline constexpr std::uint8_t kOpFields = 'f';
inline constexpr std::uint8_t kOpGroup = 'g';
inline constexpr std::uint8_t kOpInstance = 'h';
inline constexpr std::uint8_t kOpForms = 'i';
inline constexpr std::size_t kMaxOperands = 16;
inline constexpr std::size_t kMaxStatementDepth = 32;
inline constexpr std::uint8_t kCompareTrue = 0;
inline constexpr std::uint8_t kCompareFalse = 1;
inline constexpr std::uint8_t kCompareEqual = 2;
inline constexpr std::uint8_t kCompareNotEqual = 3;

// Statement value kinds.
inline constexpr std::uint32_t kValueNone = 0;
inline constexpr std::uint32_t kValueList = 140;
inline constexpr std::uint32_t kValueNumber = 142;
inline constexpr std::uint32_t kValueTable = 143;

// Table records and label rows.
inline constexpr std::size_t kTableRows = 4;
inline constexpr std::size_t kTableColumns = 8;
inline constexpr std::size_t kLabelRows = 9;
inline constexpr std::size_t kLabelRowStrings = 16;
inline constexpr std::size_t kCategoryFields = 14;
inline constexpr std::size_t kFirstCandidateVariable = 9;
inline constexpr std::size_t kLastCandidateVariable = 17;

// Category fields: (tag word, bit position, width) of field 0 ... 13.
struct CategoryField {
    std::uint8_t word;
    std::uint8_t position;
    std::uint8_t width;
};
inline constexpr CategoryField kCategoryFieldLayout[kCategoryFields] = {
    {0, 0, 4},
    {0, 8, 4},
    {1, 8, 2},
    {1, 0, 4},
    {1, 10, 2},
    {1, 4, 3},
    {1, 10, 3},
    {1, 4, 2},
    {1, 13, 3},
    {1, 0, 4},
    {1, 16, 3},
    {1, 10, 2},
    {1, 16, 1},
    {1, 18, 3},
};
