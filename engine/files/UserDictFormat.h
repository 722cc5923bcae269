#pragma once
// The user dictionary file ("UD", ".udx") and the user relations file ("UT", ".uth"): the one
// format the engine writes itself. All numbers are little-endian.
//
//   OFFSET  SIZE  FIELD
//        0    32  title, zero-padded: "Kelvor user dictionary" / "Kelvor user relations"
//       32     2  type code: "UD" or "UT", the two letters in file order
//       34     2  version, 1
//       36     4  number of item records in the index
//       40     4  file offset of the item index
//       44     4  length of the item index in bytes
//       48    32  zero
//       80     .  data area: the data of every item, one after another
//    index     .  item index, one record per item in sorted headword order, without padding:
//                   u32  offset of the item's data from the data area
//                   u16  flag word: bits 0-13 the data length
//                     .  the headword as packed text (engine/text/PackedText.h), then one zero
//                        byte; the packed text itself may hold zero bytes ("spa" does)
//
// Item data: a flag byte (bit n set: fixed field n of kUserFieldLetters is present), the packed
// texts of the present fixed fields in bit order, then extra packed texts to the end of the data.
// An extra text whose first character is "#" or "?" is followed by its value, a second text.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kUserHeaderSize = 80;
inline constexpr std::size_t kUserTitleField = 0;
inline constexpr std::size_t kUserTitleSize = 32;
inline constexpr std::size_t kUserTypeField = 32;
inline constexpr std::size_t kUserVersionField = 34;
inline constexpr std::size_t kUserCountField = 36;
inline constexpr std::size_t kUserIndexOffsetField = 40;
inline constexpr std::size_t kUserIndexLengthField = 44;

inline constexpr std::uint16_t kUserTypeDictionary = 0x4455; // "UD"
inline constexpr std::uint16_t kUserTypeRelations = 0x5455; // "UT"
inline constexpr std::uint16_t kUserVersion = 1;
inline constexpr char kUserTitleDictionary[] = "Kelvor user dictionary";
inline constexpr char kUserTitleRelations[] = "Kelvor user relations";

inline constexpr std::size_t kUserRecordFixedSize = 6; // data offset and flag word

// The item flag word. Bits 14 and 15 live only in memory and are never stored.
inline constexpr std::uint16_t kUserItemLengthMask = 0x3FFF;
inline constexpr std::uint16_t kUserItemInMemory = 0x4000;
inline constexpr std::uint16_t kUserItemDeleted = 0x8000;
inline constexpr std::size_t kUserItemDataMax = kUserItemLengthMask;

// A headword's packed form, with its end code and zero byte, is bounded to this many bytes.
inline constexpr std::size_t kUserHeadwordPackedMax = 128;

// The fixed fields by bit.
inline constexpr char kUserFieldLetters[] = "efvmospi";
inline constexpr int kUserFieldCount = 8;
