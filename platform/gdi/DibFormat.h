#pragma once
// Rows of device-independent bitmaps (1, 4, 8, 16, 24 and 32 bits per pixel) to and from
// 0x00RRGGBB words, for GetDIBits, SetDIBits, StretchDIBits and the picture decoders.

#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct DibLayout {
    int width = 0;
    int height = 0; // rows, always positive
    bool bottomUp = true;
    int bitCount = 0;
    std::size_t stride = 0; // bytes per row, 4-byte aligned
    // 16 and 32 bpp channel masks (BI_RGB: 5-5-5 and 8-8-8).
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};

// Checks a header (and, for BI_BITFIELDS, the masks after it) and works out the layout; false for
// anything this layer cannot read or write. Compressed formats are not row formats.
bool DescribeDib(const BITMAPINFO& info, DibLayout& layout);
// Bytes per row of a DIB, 4-byte aligned; 0 when the width is out of range.
std::size_t DibStride(int width, int bitCount);

// Unpacks a row; `palette` holds 0x00RRGGBB entries for <= 8 bpp (indices past it read black).
void UnpackDibRow(const DibLayout& layout, const std::uint8_t* row,
                  std::span<const std::uint32_t> palette, std::uint32_t* out);
// Packs a row; for <= 8 bpp each pixel takes the nearest palette entry.
void PackDibRow(const DibLayout& layout, const std::uint32_t* pixels,
                std::span<const std::uint32_t> palette, std::uint8_t* row);

// The colour table GetDIBits reports for <= 8 bpp: black and white for 1 bpp, the 16 VGA colours
// for 4 bpp, a 6x6x6 colour cube followed by a grey ramp for 8 bpp.
std::span<const std::uint32_t> StandardPalette(int bitCount);
