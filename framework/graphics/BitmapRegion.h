#pragma once
// The region of a bitmap's pixels that differ from a key colour, read from the bitmap's rows as a
// DIB: one rectangle per run of such pixels in a row.

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <span>

// info: the DIB's header (8, 16, 24 or 32 bits per pixel; 8 with its colour table, 16 as 5-5-5
// or with BI_BITFIELDS masks) followed by its colours or masks; bits: its rows. The key compares
// with each 8-bit pixel's palette colour, each 16-bit pixel's packed value (the key converted to
// the format) and the low 24 bits of wider pixels. Null when the DIB is not one of these or its
// rows are shorter than the header says.
HRGN RegionFromDib(const BITMAPINFO& info, std::span<const std::uint8_t> bits, COLORREF key);
