#pragma once
// Writers of BMP files and of icon and cursor files holding one image, for the decoders' fixtures.
// They lay out exactly the fields platform/image/BmpFormat.h describes and the decoder checks.

#include <cstdint>
#include <functional>
#include <vector>

struct DibSource {
    int width = 0;
    int height = 0; // negative: rows top-down; an icon image's height counts colour and mask rows
    int bitCount = 0;
    std::uint32_t compression = 0; // BI_RGB, BI_RLE8, BI_RLE4 or BI_BITFIELDS
    std::vector<std::uint32_t> palette; // 0x00RRGGBB entries; their count is written as used
    std::vector<std::uint32_t> masks; // BI_BITFIELDS: red, green and blue, after the header
    std::vector<std::uint8_t> rows; // the pixel data exactly as stored
};

// A 24-bit top-down image whose pixel (x, y) has the colour (0x00RRGGBB) the function gives, rows
// padded to four bytes.
DibSource RgbDib(int width, int height, const std::function<std::uint32_t(int x, int y)>& colourAt);

// A 40-byte info header, the masks, the colour table and the rows: the image of an icon entry.
std::vector<std::uint8_t> BuildDib(const DibSource& dib);
// A BMP file: the file header, whose pixel offset points just past the colour table, then the DIB.
std::vector<std::uint8_t> BuildBmp(const DibSource& dib);

struct IconFileSource {
    std::uint16_t type = 1; // 1 icon, 2 cursor
    int width = 0; // as the directory entry states it (256 is written as 0)
    int height = 0;
    std::uint16_t planesOrHotspotX = 0; // a cursor's hotspot, an icon's planes
    std::uint16_t bitCountOrHotspotY = 0;
    std::vector<std::uint8_t> image; // BuildDib's output, or a PNG stream
};

// An icon or cursor file with one directory entry and its image right after the directory.
std::vector<std::uint8_t> BuildIconFile(const IconFileSource& icon);
