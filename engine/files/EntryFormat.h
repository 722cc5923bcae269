#pragma once
// Entry records: the items of a dictionary container numbered below the count at header 144
// (engine/files/LdFormat.h), so they carry no kind byte. Read by engine/files/EntryRecord.h,
// written by tools/entrywriter/. Little-endian.
//
// Record:
//   u16 head       bits 0-11 group count G; bits 12-13 part count P - 1; bit 14 extra byte
//   [u8 extra]     bits 0-2 the entry's extra value
//   P x part       u8 F, then the blocks its bits select:
//                    F&1  head fields:   u8 mask, a field per set bit 0-7  -> texts 0-7
//                    F&2  second fields: u8 mask, a field per set bit 0-6  -> texts 8-14
//                    F&4  third fields:  u8 mask, a field per set bit 0-3  -> texts 15-18
//                    F&8  lists:         u8 L; L&1 id list; L&2 id list; L&4 u32 value
//   G x group      u8 H, then:
//                    H&0x0F  sub-part: laid out as a part whose F is H & 0x0F
//                    H&0x10  sense block, key class      H&0x20  sense block, second class
//                    H&0x40  relation block, key class   H&0x80  relation block, second class
//
// Sense block:  u8 S; S&1 one field read with key string B (header 131 != 0: that many fields);
//               S&2 one field; S&(4 << j), j = 0-5: sub-list j + 1 (its storage kind below).
// Sub-list:     kind 1: u8 count, then fields; kind 2: u8 count, then translation records;
//               kind 3: header-131 fields (no count byte).
// Translation:  u8 T; T&1 u8 count follows (else 1); T&2 field; T&4 field; then count pairs of
//               (field in the key class, field in the second class); five pairs are kept.
// Relation block: u8 R, a field per set bit 0-5 (the six relation texts).
// Id list:      u32 ids, bit 31 set on every id but the last (the bit is not part of the id).
// Field:        packed text (engine/text/PackedText.h) ending with the end code, scrambled:
//
// Scrambling. Key K = key string A, or key string B for a field with flag 0x08 (the bit-0 field
// of a sense block); an absent or empty key string leaves the field as stored. n = strlen(K),
// s = ((item offset - data base) / 16) mod 8. Field flags are 0 in parts and g mod 4 in group g.
// The reader, for byte i = 0, 1, ... of a field and stopping before a stored zero byte:
//   k = K[(s + i) mod n]; flag 0x01: b = P1(b); flag 0x02: b = P2(b); b != k: b ^= k;
//   the field ends after byte i when i mod 3 = 2 and the low six bits of b are 0.
// The writer therefore scrambles the packed bytes before their first zero byte z (in the reverse
// order: b' = (p == k) ? k : p ^ k, then P2, then P1) and stores the bytes from z on as they are.
// Key bytes are never 0 and P1, P2 fix only 0, so a scrambled byte is never 0 and the reader's
// zero-byte stop always falls at z. A field that packs to a zero byte mid-text ("Abc": the
// capital's class code leaves a zero byte) thus keeps its tail plain.
//
// Choices where the format leaves the meaning of a slot open (reader and writer share them):
// - Initial classes: head fields, the sub-part's fields and first-class texts use the key class
//   (header 118); second-class texts use header 119. Second fields (texts 8-14) use the third
//   class and third fields (texts 15-18) the fourth: header 119 when bit 0 (bit 1) of the u32 at
//   header 136 is set, else header 118.
// - A sub-item's name (its first text) is text 0 of its sub-part; its group mask is the sub-part's
//   u32 value; a part's sound numbers are its second id list.
// - Sense blocks: field 0 is the first text of the block ("trans" in the second block), field 1
//   the description ("desc1", "desc2").
// - Sub-list storage kinds: every sub-list of the first block is kind 1; in the second block
//   sub-lists 3-5 (collocations, samples, idioms, read in pairs) are kind 2, the others kind 1.
//   A container whose header 131 is not 0 stores its kind-1 sub-lists as kind 3.
// - The relation block of the key class holds "syns1", "ants1", "hype1", "hypo1", "back1",
//   "link1"; the second block's texts 4 and 5 are "back2", "link2".
// - The entry count of a dictionary is the u32 at header 140 (kLdEntryCountField, LdFormat.h).

#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t kEntryGroupCountMask = 0x0FFF;
inline constexpr unsigned kEntryPartCountShift = 12;
inline constexpr std::uint16_t kEntryPartCountMask = 3;
inline constexpr std::uint16_t kEntryHasExtra = 0x4000;
inline constexpr std::uint8_t kEntryExtraMask = 7;
inline constexpr int kEntryMaxParts = 4;

// Part flag byte F (and the low four bits of a group's H).
inline constexpr std::uint8_t kPartHeadFields = 0x01;
inline constexpr std::uint8_t kPartSecondFields = 0x02;
inline constexpr std::uint8_t kPartThirdFields = 0x04;
inline constexpr std::uint8_t kPartLists = 0x08;
inline constexpr std::uint8_t kPartListFirstIds = 0x01;
inline constexpr std::uint8_t kPartListSecondIds = 0x02;
inline constexpr std::uint8_t kPartListValue = 0x04;

// Text slots of a part: head 0-7, second 8-14, third 15-18.
inline constexpr int kHeadFieldCount = 8;
inline constexpr int kSecondFieldCount = 7;
inline constexpr int kThirdFieldCount = 4;
inline constexpr int kSecondFieldFirst = kHeadFieldCount;
inline constexpr int kThirdFieldFirst = kSecondFieldFirst + kSecondFieldCount;
inline constexpr int kPartTextCount = kThirdFieldFirst + kThirdFieldCount; // 19

// Group flag byte H.
inline constexpr std::uint8_t kGroupSubPartMask = 0x0F;
inline constexpr std::uint8_t kGroupSenseFirst = 0x10;
inline constexpr std::uint8_t kGroupSenseSecond = 0x20;
inline constexpr std::uint8_t kGroupRelationFirst = 0x40;
inline constexpr std::uint8_t kGroupRelationSecond = 0x80;

// Sense block flag byte S.
inline constexpr std::uint8_t kSenseFirstField = 0x01;
inline constexpr std::uint8_t kSenseSecondField = 0x02;
inline constexpr unsigned kSenseSubListShift = 2;
inline constexpr int kSubListCount = 6;
inline constexpr int kSenseFieldCount = 2;

inline constexpr int kSubListCounted = 1; // count byte + fields
inline constexpr int kSubListTranslations = 2; // count byte + translation records
inline constexpr int kSubListFixed = 3; // header-131 fields

// Storage kind of sub-list k (0-5) of the first (second = false) or second sense block.
constexpr int EntrySubListKind(bool second, int k, std::uint8_t fixedListLength)
{
    if (second && k >= 2 && k <= 4)
        return kSubListTranslations;
    return fixedListLength != 0 ? kSubListFixed : kSubListCounted;
}

// Translation record flag byte T.
inline constexpr std::uint8_t kTranslationHasCount = 0x01;
inline constexpr std::uint8_t kTranslationFirstField = 0x02;
inline constexpr std::uint8_t kTranslationSecondField = 0x04;
inline constexpr int kTranslationMaxPairs = 5;

inline constexpr int kRelationTextCount = 6;

inline constexpr std::uint32_t kIdListMore = 0x80000000u;

// Field flags of the scrambler.
inline constexpr unsigned kFieldFlagPermute1 = 0x01;
inline constexpr unsigned kFieldFlagPermute2 = 0x02;
inline constexpr unsigned kFieldFlagKeyB = 0x08;
inline constexpr unsigned kFieldGroupFlagMask = 3; // group g: g mod 4
inline constexpr unsigned kKeyStartUnit = 16;
inline constexpr unsigned kKeyStartCount = 8;
inline constexpr unsigned kFieldEndGroup = 3; // bytes of a group of four codes
inline constexpr std::uint8_t kFieldEndCodeMask = 63;

// Swaps bit pairs 0-1 with 2-3 and 4-5 with 6-7; its own inverse.
constexpr std::uint8_t EntryPermute1(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b << 2) ^ (((b >> 2) ^ (b << 2)) & 0x33));
}

// Swaps bits 0, 2, 3 with bits 4, 6, 7; its own inverse.
constexpr std::uint8_t EntryPermute2(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b & 0x22) | ((b & 0x0D) << 4) | ((b >> 4) & 0x0D));
}

constexpr unsigned EntryKeyStart(std::uint32_t offsetFromDataBase)
{
    return (offsetFromDataBase / kKeyStartUnit) % kKeyStartCount;
}
