#pragma once
// Relation lists: the items of a relations container (an "LD" container, engine/files/LdFormat.h)
// that link an entry to lists of other entries, and the word items those lists name. Read by
// engine/files/RelationNode.h, written by tools/relwriter/. Little-endian.
//
// Relation item:
//   u16 flags     then an id list for each set bit, in the order 0, 1, 4, 5, 6, 7, 8, 9, 10
//   id list       u32 ids, bit 31 set on every id but the last (the bit is not part of the id)
//                 bits 7, 8, 9: bit 30 of the first id marks a reference, its low 24 bits the
//                 item whose list of the same bit is meant
// Word item:
//   u16 flags     bit 0: u8 kind value; bit 1: packed text in the key class (header 118), the
//                 word; bit 2: packed text in the second class (header 119), its translation;
//                 bit 10: an id list
// Items are read through LdReadEntry, so each item either lies below the count at header 144
// with a non-zero default kind (header 130) or carries a kind byte of its own.

#include <cstddef>
#include <cstdint>

inline constexpr int kRelationListCount = 9;
inline constexpr unsigned kRelationListBits[kRelationListCount] = {0, 1, 4, 5, 6, 7, 8, 9, 10};
inline constexpr int kRelationFirstReferenceSlot = 5; // bits 7, 8, 9
inline constexpr int kRelationLastReferenceSlot = 7;
inline constexpr int kRelationWordSlot = 8; // bit 10: the word items
inline constexpr std::uint32_t kRelationReference = 0x40000000u;
inline constexpr std::uint32_t kRelationItemMask = 0xFFFFFF;
inline constexpr std::size_t kRelationMaxIds = 2048;
inline constexpr std::size_t kRelationMaxWordItems = 10;

inline constexpr std::uint16_t kWordItemHasKind = 0x0001;
inline constexpr std::uint16_t kWordItemHasWord = 0x0002;
inline constexpr std::uint16_t kWordItemHasTranslation = 0x0004;
inline constexpr std::uint16_t kWordItemHasIds = 0x0400;
inline constexpr std::size_t kWordItemTextSize = 150; // with the terminating zero
