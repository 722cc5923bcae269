#pragma once
// DataFileHeader: the 256-byte typed header at the start of every binary data file of the engine.
// Read by LdOpenFile (engine/files/DataFile.h), written by the data builders in tools/.
//
//   OFFSET  SIZE  FIELD
//        0   100  body covered by check byte 1 (84-99 included); free bytes, e.g. a title
//       84     2  type: two ASCII letters, the first in the low byte ("LD" = 0x444C)
//       86     2  flags: bits 8-15 must not all be 0; bit 12 = small pages (LD containers)
//       88     4  stamp: enters check byte 2
//       90-99     type-specific, still inside check 1
//      116     1  check byte 1 = sum of byte[i] * (i even ? 3 : 5), i = 0..99, mod 256
//      117     1  check byte 2 = ((stamp + 7) * flags, unsigned 32-bit) mod 113
//      118-255    type-specific
// Multi-byte fields are little-endian.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kDataFileHeaderSize = 256;
inline constexpr std::size_t kCheckedBodySize = 100;
inline constexpr std::size_t kHeaderTypeField = 84;
inline constexpr std::size_t kHeaderFlagsField = 86;
inline constexpr std::size_t kHeaderStampField = 88;
inline constexpr std::size_t kHeaderCheck1Field = 116;
inline constexpr std::size_t kHeaderCheck2Field = 117;

inline constexpr std::uint16_t kHeaderFlagsRequiredMask = 0xFF00;
inline constexpr std::uint16_t kHeaderSmallPagesFlag = 0x1000;
inline constexpr std::uint32_t kCheck2Modulus = 113;

constexpr std::uint16_t DataFileType(char first, char second)
{
    return static_cast<std::uint16_t>(
        static_cast<unsigned char>(first) | (static_cast<unsigned char>(second) << 8));
}

inline constexpr std::uint16_t kTypeDictionary = DataFileType('L', 'D'); // also skins, media
inline constexpr std::uint16_t kTypeKeyboard = DataFileType('L', 'K');
inline constexpr std::uint16_t kTypeLanguage = DataFileType('L', 'L');
inline constexpr std::uint16_t kTypeDescription = DataFileType('L', 'E');
inline constexpr std::uint16_t kTypeMorphology = DataFileType('L', 'B');
inline constexpr std::uint16_t kTypeAny = DataFileType('L', 'M'); // callers: accept any type

// Error numbers of LdOpenFile, in the order its checks run.
inline constexpr int kErrorCannotOpen = 120;
inline constexpr int kErrorShortOrWrongType = 121;
inline constexpr int kErrorBadCheck = 122;

inline std::uint16_t LoadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLe16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Check byte 1 over the first 100 bytes of a header.
inline std::uint8_t DataFileCheck1(const std::uint8_t* header)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < kCheckedBodySize; ++i)
        sum += header[i] * ((i % 2 == 0) ? 3u : 5u);
    return static_cast<std::uint8_t>(sum);
}

// Check byte 2 from the stamp and the flags word.
inline std::uint8_t DataFileCheck2(std::uint32_t stamp, std::uint16_t flags)
{
    return static_cast<std::uint8_t>(((stamp + 7u) * flags) % kCheck2Modulus);
}
