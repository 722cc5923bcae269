#pragma once
// The language-string file ("LL", extension ".lng"; help files ".hlp" have the same form): the
// 256-byte data-file header, then a data block with the language's title and four tables.
// Included by the reader in engine/files and the writer in tools/langfiles.
//
// Header fields of this type (little-endian):
//   OFFSET  SIZE  FIELD
//       84     2  type code "LL" (first letter in the low byte)
//      128     4  size of the data block that follows the header
//      132     2  unused
//      134     2  entries of table 1
//      136     2  entries of table 2
//      138     2  entries of table 3
//      140     2  entries of table 4
//
// Data block:
//   title            packed text
//   table 1 entries  u16 group, u16 number, packed text          (main texts)
//   table 2 entries  u16 number, u16 second value, packed text   (extra texts)
//   table 3 entries  u16 number, packed text                     ("part 1|part 2", variants)
//   table 4 entries  u16 number, u16 length, length + 2 raw bytes (help pages)

#include "engine/files/DataFileFormat.h"

#include <cstddef>
#include <cstdint>

// The type code is kTypeLanguage and the header kDataFileHeaderSize bytes (DataFileFormat.h).
inline constexpr std::size_t kLanguageDataSizeField = 128;
inline constexpr std::size_t kLanguageCountFields[4] = {134, 136, 138, 140};
inline constexpr std::size_t kLanguageRawExtraBytes = 2; // the raw bytes' terminator

inline constexpr int kLanguageTables = 4;
