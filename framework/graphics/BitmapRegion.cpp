/*
 * Turns the rows of a DIB into a GDI region that leaves out the pixels of a key colour. The header
 * is checked first and fixes the row length, then the key is brought into a form comparable with
 * the pixels. Each row is scanned for runs of differing pixels, and the resulting rectangles are
 * packed behind a region header for ExtCreateRegion.
 */
#include "framework/graphics/BitmapRegion.h"

#include "platform/gdi/Gdi.h"

#include <cstring>
#include <vector>

namespace {

// Rectangles are added 40 at a time once the first room (one per row) is full.
constexpr std::size_t kGrowth = 40;

// The position of the lowest set bit, 5 for 0x03E0. A zero mask gives 0 instead of looping for
// ever.
int MaskShift(DWORD mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int MaskBits(DWORD mask)
{
    mask >>= MaskShift(mask);
    int bits = 0;
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

// Keeps the channel's top bits and moves them under the mask: 255 with 0x7C00 becomes 31, shifted
// by 10. Widths above 8 count as 8, which keeps the right shift from going negative.
DWORD PackChannel(BYTE value, DWORD mask)
{
    const int bits = MaskBits(mask);
    if (bits == 0)
        return 0;
    return (DWORD(value) >> (8 - (bits > 8 ? 8 : bits))) << MaskShift(mask);
}

// With BI_BITFIELDS the masks stand where the colour table would otherwise begin, four bytes each.
DWORD ReadMask(const BITMAPINFO& info, int index)
{
    DWORD mask = 0;
    std::memcpy(&mask, reinterpret_cast<const std::uint8_t*>(info.bmiColors) + 4 * index, 4);
    return mask;
}

} // namespace

HRGN RegionFromDib(const BITMAPINFO& info, std::span<const std::uint8_t> bits, COLORREF key)
{
    const BITMAPINFOHEADER& header = info.bmiHeader;
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int depth = header.biBitCount;
    if (width <= 0 || height <= 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return nullptr;
    // DIB rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, so the
    // stride is 16.
    const std::size_t stride = ((std::size_t(width) * std::size_t(depth) + 31) / 32) * 4;
    // Dividing avoids the overflow that multiplying stride by height could cause.
    if (bits.size() / stride < std::size_t(height))
        return nullptr;

    DWORD packedKey = key & 0xFFFFFF;
    if (depth == 16) {
        DWORD red = 0x7C00;
        DWORD green = 0x03E0;
        DWORD blue = 0x001F;
        if (header.biCompression == BI_BITFIELDS) {
            red = ReadMask(info, 0);
            green = ReadMask(info, 1);
            blue = ReadMask(info, 2);
        }
        packedKey = PackChannel(GetRValue(key), red) | PackChannel(GetGValue(key), green)
            | PackChannel(GetBValue(key), blue);
    }
    const auto differs = [&](const std::uint8_t* row, int x) {
        switch (depth) {
        case 8: {
            RGBQUAD colour {};
            std::memcpy(&colour,
                reinterpret_cast<const std::uint8_t*>(info.bmiColors) + 4 * std::size_t(row[x]),
                sizeof(colour));
            return RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue) != (key & 0xFFFFFF);
        }
        case 16:
            return DWORD(row[2 * x] | (row[2 * x + 1] << 8)) != packedKey;
        // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
        default: {
            const std::uint8_t* pixel = row + std::size_t(x) * std::size_t(depth / 8);
            return RGB(pixel[2], pixel[1], pixel[0]) != (key & 0xFFFFFF);
        }
        }
    };

    std::vector<RECT> rects;
    rects.reserve(std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first, so row 0 of the picture is then
        // the last one in memory.
        const int stored = header.biHeight < 0 ? y : height - 1 - y;
        const std::uint8_t* row = bits.data() + std::size_t(stored) * stride;
        int runStart = -1;
        // The extra step at x == width closes a run that reaches the right edge, without reading a
        // pixel there. In a row 4 wide, differing pixels 1 to 3 give left 1 and right 4, the right
        // edge being exclusive.
        for (int x = 0; x <= width; ++x) {
            const bool inside = x < width && differs(row, x);
            if (inside && runStart < 0)
                runStart = x;
            if (!inside && runStart >= 0) {
                if (rects.size() == rects.capacity())
                    rects.reserve(rects.size() + kGrowth);
                rects.push_back(RECT {runStart, y, x, y + 1});
                runStart = -1;
            }
        }
    }
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER regionHeader {};
    regionHeader.dwSize = sizeof(RGNDATAHEADER);
    regionHeader.iType = RDH_RECTANGLES;
    regionHeader.nCount = DWORD(rects.size());
    regionHeader.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    // The bounds are the whole bitmap, not the tightest box around the rectangles.
    regionHeader.rcBound = RECT {0, 0, width, height};
    std::memcpy(data.data(), &regionHeader, sizeof(regionHeader));
    // With no differing pixels only the header is passed, with a count of 0.
    if (!rects.empty())
        std::memcpy(data.data() + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(
        nullptr, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}
