#pragma once
// The "LD" container: a read-only data file of numbered items with a word index. Read by
// engine/files/LdContainer.h, written by tools/ldbuilder/. Little-endian throughout.
//
// File order:
//   0     DataFileHeader (engine/files/DataFileFormat.h), type "LD", container fields below
//   256   extra block, E bytes (sub-blocks and key strings at offsets given in the header)
//         attribute table, A u32 values
//         direct table, 64 * 2^b u32 values: first item number of each key group, 0 = none
//   C     index cells, (O - C) / 4 u32 values
//   O     u32 offset table (N32 values), then u16 offset table (N16 values)
//   D     item data; item offsets count from D
//
// Header fields of the container:
//   OFFSET  SIZE  FIELD
//       86     2  flags; bit 12 = small pages (other check rules)
//       92     4  kept, read by nothing (unread bytes)
//      118     1  initial class of index keys (0 = plain letters)
//      119     1  second class: initial class of the entry reader's translation texts
//      128     1  terminal offset T: a node's terminals begin T cells after its base
//      129     1  kept, read by nothing (unread bytes)
//      130     1  default kind of items numbered below the count at 144
//      131     1  fixed list length: fields of a sense block's fixed lists (0 = counted lists)
//      132     1  b: bits of the second key code used by the direct table (0-6)
//      133     1  page shift p: non-zero = paged offsets, 2^p items a page (at most 30)
//      134     1  headword read cap / 16; enters check byte B
//      135     1  second cap / 16; enters check byte B of small-page files
//      136     4  class flags: bits 0 and 1 give the entry reader's third and fourth classes
//                 the second class (else the key class); a full-text index keeps its classes
//      140     4  entry count (the builder stores the item count; capped by the reader)
//      144     4  number of items without a kind byte; enters check byte A
//      148     2  E, size of the extra block
//      150     2  A, number of attribute table entries
//      152     4  N32, u32 offset-table values (page bases when paged, item offsets when not)
//      156     4  N16, u16 offset-table values (paged only)
//      160     4  C, file offset of the index cells
//      164     4  O, file offset of the offset tables (end of the cells); scrambled with key A
//      168     4  D, data base; scrambled with key A
//      192     2  offset of sub-block 1 in the extra block (0 = none)
//      194     2  offset of sub-block 2 in the extra block (0 = none)
//      196     2  posting widths of a full-text index (engine/files/FtxFormat.h)
//      198     1  check byte A = u32 at 144 mod 197 (mod 113 in small-page files)
//      199     1  check byte B = (low byte of O + byte 134) mod 256
//                 (small pages: low byte of D + byte 135)
//      200     2  offset of key string A in the extra block (0 = none)
//      202     2  offset of key string B in the extra block (0 = none)
//
// Scrambling: with key string A, w = its bytes 1 and 2 as u16, K = w * 65537; the stored values
// at 164 and 168 are the plain values XOR K. Key strings end with a zero inside the block; key
// string A has at least 3 bytes.
//
// IndexCell (u32): inner cell (bit 31 clear): bits 0-5 the node's key code, bits 6-26 the base of
// its children (child with code c at base + c). Terminal cell (bit 31 set): bits 0-5 sequence
// number in the node's run, bits 6-11 attribute index, bits 12-30 item number minus the key's
// group (direct-table value). Cells 0-63 are the roots: cell c is the node of first code c.
//
// Item offsets: unpaged, u32[n] = offset of item n from D, u32[N] the end; a value with bit 31
// set is an alias: its low 30 bits name the item whose data it shares. Paged (page size P =
// 2^p), offset(n) = u32[n / P] + 4 * u16[n], with u16[N] the end. Items numbered at or above the
// count at 144 begin with one kind byte (counted in their length). Kind 11: bytes XOR 0xAA.
// Kind 13: packed text (engine/text/PackedText.h).
//
// Choices where the layout leaves room:
// - An alias is as long as the item it names (up to the next non-alias value after the target,
//   not after the alias), so it never takes in the data of the items behind its target; the
//   builder places aliases right behind their target, where both readings agree.
// - A nearest lookup searches the children of the deepest node from code 1, also when some of
//   the node's terminals were passed over, so no headword below the node is skipped.
// - The builder writes b = 0 (one key group per first code): a terminal's group then never
//   depends on the path that reached it. It stores the item count at 140, and no sub-blocks.
// - LdFindEntry writes at most 64 items, the most one terminal run can hold.

#include <cstddef>
#include <cstdint>

// The u32 at 92 and the byte at 129 are kept in the handle as they stand (`unreadHeaderBytes`);
// no reader uses them.
inline constexpr std::size_t kLdUnreadWordField = 92;
inline constexpr std::size_t kLdKeyClassField = 118;
inline constexpr std::size_t kLdSecondClassField = 119;
inline constexpr std::size_t kLdTerminalOffsetField = 128;
inline constexpr std::size_t kLdUnreadByteField = 129;
inline constexpr std::size_t kLdDefaultKindField = 130;
inline constexpr std::size_t kLdFixedListLengthField = 131;
inline constexpr std::size_t kLdDirectBitsField = 132;
inline constexpr std::size_t kLdPageShiftField = 133;
inline constexpr std::size_t kLdHeadwordCapField = 134;
inline constexpr std::size_t kLdSecondCapField = 135;
inline constexpr std::size_t kLdClassFlagsField = 136;
inline constexpr std::size_t kLdEntryCountField = 140;
inline constexpr std::size_t kLdItemsWithoutKindField = 144;
inline constexpr std::size_t kLdExtraSizeField = 148;
inline constexpr std::size_t kLdAttributeCountField = 150;
inline constexpr std::size_t kLdU32CountField = 152;
inline constexpr std::size_t kLdU16CountField = 156;
inline constexpr std::size_t kLdCellsOffsetField = 160;
inline constexpr std::size_t kLdTablesOffsetField = 164;
inline constexpr std::size_t kLdDataBaseField = 168;
inline constexpr std::size_t kLdSubBlock1Field = 192;
inline constexpr std::size_t kLdSubBlock2Field = 194;
inline constexpr std::size_t kLdPostingWidthsField = 196;
inline constexpr std::size_t kLdCheckAField = 198;
inline constexpr std::size_t kLdCheckBField = 199;
inline constexpr std::size_t kLdKeyStringAField = 200;
inline constexpr std::size_t kLdKeyStringBField = 202;

inline constexpr std::uint32_t kLdCheckAModulus = 197;
inline constexpr std::uint32_t kLdCheckASmallPagesModulus = 113;
inline constexpr std::size_t kLdMinKeyStringA = 3; // bytes before its zero
inline constexpr unsigned kLdMaxDirectBits = 6;
inline constexpr unsigned kLdMaxPageShift = 30;
inline constexpr std::size_t kLdRootCount = 64;
inline constexpr unsigned kLdCapUnit = 16; // bytes 134 and 135 count in units of 16

inline constexpr std::uint32_t kCellTerminal = 0x80000000u;
inline constexpr std::uint32_t kCellCodeMask = 63;
inline constexpr unsigned kCellBaseShift = 6;
inline constexpr std::uint32_t kCellBaseMask = 0x1FFFFF; // 21 bits
inline constexpr unsigned kCellAttributeShift = 6;
inline constexpr std::uint32_t kCellAttributeMask = 63;
inline constexpr unsigned kCellItemShift = 12;
inline constexpr std::uint32_t kCellItemMask = 0x7FFFF; // 19 bits
inline constexpr std::size_t kLdMaxTerminalRun = 64; // sequence numbers are 6 bits

inline constexpr std::uint32_t kOffsetAlias = 0x80000000u;
inline constexpr std::uint32_t kOffsetAliasTargetMask = 0x3FFFFFFF;
inline constexpr unsigned kPagedOffsetUnit = 4;

inline constexpr std::uint8_t kItemKindScrambled = 11;
inline constexpr std::uint8_t kItemKindPackedText = 13;
inline constexpr std::uint8_t kItemScrambleByte = 0xAA;

// Attribute bits of index terminals.
inline constexpr std::uint32_t kAttributeCapitals = 0x01;
inline constexpr std::uint32_t kAttributeMatchedBits = 0x1E; // bits 1-4 need the same search bit
inline constexpr std::uint32_t kAttributeMatched1 = 0x02;
inline constexpr std::uint32_t kAttributeMatched2 = 0x04;
inline constexpr std::uint32_t kAttributePhonetic = 0x10; // a headword the phonetic find admits
inline constexpr std::uint32_t kAttributeExclusive = 0x40; // counts only with search bit 6
inline constexpr std::uint32_t kAttributeNearestAllowed = 0x0D; // bits 0, 2, 3

// Open flags.
inline constexpr std::uint32_t kLdOpenDirectTable = 0x1000;
inline constexpr std::uint32_t kLdOpenCellsInMemory = 0x2000;
inline constexpr std::uint32_t kLdOpenOffsetsInMemory = 0x4000;
inline constexpr std::uint32_t kLdOpenSmallPages = 0x8000;
inline constexpr std::uint32_t kLdOpenPaged = 0x10000; // added by LdOpen

inline std::uint32_t LdScrambleKey(std::uint16_t w)
{
    return static_cast<std::uint32_t>(w) * 65537u;
}
