#pragma once
// The BMP, ICO and CUR layouts read by the decoders (all little-endian).
//
// BMP file header (14 bytes):
//   OFFSET  SIZE  FIELD
//        0     2  "BM"
//        2     4  file size (not trusted)
//       10     4  offset of the pixel rows from the start of the file
// Info header (follows at 14; in icons it starts the image):
//        0     4  header size: 12 (core), 40, 52, 56, 108 or 124
//   core: 4 width (2), 6 height (2), 8 planes (2), 10 bit count (2)
//   else: 4 width (4), 8 height (4, negative = top-down), 12 planes (2), 14 bit count (2),
//         16 compression (4), 20 image size (4), 24 and 28 pixels per metre
//         (4 each), 32 colours used (4),
//         40 red mask, 44 green mask, 48 blue mask, 52 alpha mask (4 each; 52+ headers, or after a
//         40-byte header for BI_BITFIELDS)
// Colour table after the header: 3-byte entries (core) or 4-byte entries (B, G, R, reserved).
//
// ICO/CUR directory:
//        0     2  reserved, 0
//        2     2  type: 1 icon, 2 cursor
//        4     2  image count
//        6    16  per image: width (1, 0 = 256), height (1, 0 = 256), colour count (1),
//                 reserved (1), planes or hotspot x (2), bit count or hotspot y (2),
//                 size in bytes (4), offset from the start of the file (4)
// Each image is a PNG stream or an info header whose height is doubled, its colour table, the
// colour rows, then a 1-bit AND mask (rows 4-byte aligned, 1 = transparent).

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpFileSizeField = 2;
inline constexpr std::size_t kBmpPixelOffsetField = 10;
inline constexpr std::size_t kBmpCoreHeaderSize = 12;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;
inline constexpr std::size_t kBmpWidthField = 4;
inline constexpr std::size_t kBmpHeightField = 8;
inline constexpr std::size_t kBmpPlanesField = 12;
inline constexpr std::size_t kBmpBitCountField = 14;
inline constexpr std::size_t kBmpCompressionField = 16;
inline constexpr std::size_t kBmpImageSizeField = 20;
inline constexpr std::size_t kBmpResolutionField = 24;
inline constexpr std::size_t kBmpColoursUsedField = 32;
inline constexpr std::size_t kBmpMasksField = 40;
inline constexpr std::size_t kBmpAlphaMaskField = 52;
inline constexpr std::size_t kBmpCoreWidthField = 4;
inline constexpr std::size_t kBmpCoreHeightField = 6;
inline constexpr std::size_t kBmpCoreBitCountField = 10;

inline constexpr std::size_t kIcoHeaderSize = 6;
inline constexpr std::size_t kIcoTypeField = 2;
inline constexpr std::size_t kIcoCountField = 4;
inline constexpr std::size_t kIcoEntrySize = 16;
inline constexpr std::size_t kIcoEntryWidthField = 0;
inline constexpr std::size_t kIcoEntryHeightField = 1;
inline constexpr std::size_t kIcoEntryHotspotXField = 4;
inline constexpr std::size_t kIcoEntryHotspotYField = 6;
inline constexpr std::size_t kIcoEntryBitCountField = 6;
inline constexpr std::size_t kIcoEntrySizeField = 8;
inline constexpr std::size_t kIcoEntryOffsetField = 12;
inline constexpr std::uint16_t kIcoTypeIcon = 1;
inline constexpr std::uint16_t kIcoTypeCursor = 2;
