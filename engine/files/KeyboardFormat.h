#pragma once
// The keyboard-layout file ("LK", extension ".kbd"): the 256-byte data-file header, then a data
// block of layouts. Included by the reader in engine/files and the writer in tools/langfiles.
//
// Header fields of this type (little-endian):
//   OFFSET  SIZE  FIELD
//       84     2  type code "LK" (first letter in the low byte)
//      128     4  size of the data block that follows the header
//      132     2  number of layouts
//      134     2  number of keys per table
//
// Data block, per layout:
//   name             packed text, at most 7 characters
//   dead-key marks   packed text, at most 7 accent marks; the i-th mark is dead key i (1-7)
//   u8               table count
//   per table:       u8 (shift state << 4 | dead key), then keys x u16 UTF-16 characters

#include "engine/files/DataFileFormat.h"

#include <cstddef>
#include <cstdint>

// The type code is kTypeKeyboard and the header kDataFileHeaderSize bytes (DataFileFormat.h).
inline constexpr std::size_t kKeyboardDataSizeField = 128;
inline constexpr std::size_t kKeyboardLayoutCountField = 132;
inline constexpr std::size_t kKeyboardKeyCountField = 134;

inline constexpr int kKeyboardMaxLayouts = 16;
inline constexpr int kKeyboardMaxKeys = 54;
inline constexpr int kKeyboardShiftStates = 4;
inline constexpr int kKeyboardDeadKeys = 8; // 0 (none) and dead keys 1-7
inline constexpr std::size_t kKeyboardNameChars = 7;
inline constexpr std::size_t kKeyboardMaxMarks = 7;
inline constexpr unsigned kKeyboardShiftShift = 4;
inline constexpr unsigned kKeyboardDeadKeyMask = 0x0F;
