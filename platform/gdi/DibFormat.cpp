/*
 * Converts rows of device-independent bitmaps to and from 32-bit pixels of the form 0xRRGGBB.
 * DescribeDib comes first: it checks the header and fills the layout whose depth, stride and masks
 * UnpackDibRow and PackDibRow then rely on without checking again. Depths up to 8 bits go through
 * a palette, 16 and 32 bits through channel masks, and 24 bits have a fixed byte order. Rows are
 * handled one at a time, so the caller picks the row and must heed bottomUp.
 */
#include "platform/gdi/DibFormat.h"

#include "platform/gdi/Surface.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Largest width or height accepted. It keeps strides small: 65536 pixels of 32 bits take 262144
// bytes.
constexpr int kMaxDibSide = 1 << 16;

// Stretches a masked channel to 0..255, rounding to nearest. With mask 0x7C00 the maximum is 31,
// so 16 becomes (16 * 255 + 15) / 31 = 132 and 31 becomes 255.
std::uint32_t ScaleFromMask(std::uint32_t value, std::uint32_t mask)
{
    // An empty mask would lead to a shift by 32 and a division by zero.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    const std::uint32_t channel = (value & mask) >> shift;
    return (channel * 255 + maximum / 2) / maximum;
}

// The reverse of ScaleFromMask: 132 under a 5-bit mask gives (132 * 31 + 127) / 255 = 16, the
// value it came from.
std::uint32_t ScaleToMask(std::uint32_t channel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    return ((channel * maximum + 127) / 255) << shift;
}

// Finds the palette entry with the smallest squared distance in red, green and blue. On a tie the
// lowest index wins, and an empty palette gives 0.
int Nearest(std::span<const std::uint32_t> palette, std::uint32_t rgb)
{
    int best = 0;
    // A negative distance means that no entry has been looked at yet.
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = long((palette[i] >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        const long dg = long((palette[i] >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        const long db = long(palette[i] & 0xFF) - long(rgb & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
            if (distance == 0)
                break;
        }
    }
    return best;
}

// Joining single bytes works at odd addresses and with either byte order of the host.
std::uint32_t LoadLe16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}

std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

} // namespace

std::size_t DibStride(int width, int bitCount)
{
    if (width <= 0 || width > kMaxDibSide || bitCount <= 0 || bitCount > 32)
        return 0;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // = 4 units make 16 bytes.
    return ((std::size_t(width) * std::size_t(bitCount) + 31) / 32) * 4;
}

// Checks a header and turns it into a layout. When it returns false the layout may be partly
// filled, so it must not be used. The masks are set only for 16 and 32 bits.
bool DescribeDib(const BITMAPINFO& info, DibLayout& layout)
{
    const BITMAPINFOHEADER& header = info.bmiHeader;
    // INT32_MIN is refused because the negation below would overflow.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN)
        return false;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (header.biWidth > kMaxDibSide || height > kMaxDibSide)
        return false;
    const int bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return false;
    layout.width = header.biWidth;
    layout.height = height;
    // A positive height means that the bottom row is stored first, a negative one the top row.
    layout.bottomUp = header.biHeight > 0;
    layout.bitCount = bitCount;
    layout.stride = DibStride(layout.width, bitCount);
    if (header.biCompression == BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32)
            return false;
        // The masks follow a 40-byte header (the caller's BITMAPINFO holds them as colours).
        std::uint32_t masks[3];
        // This reads 12 bytes, so the caller must provide three colour entries, not just the one
        // that BITMAPINFO declares.
        std::memcpy(masks, info.bmiColors, sizeof(masks));
        layout.redMask = masks[0];
        layout.greenMask = masks[1];
        layout.blueMask = masks[2];
        if (layout.redMask == 0 || layout.greenMask == 0 || layout.blueMask == 0)
            return false;
        for (std::uint32_t mask : masks) {
            // Each mask must be one run of bits, so the scaling above is exact.
            const std::uint32_t shifted = mask >> std::countr_zero(mask);
            // Adding 1 to an unbroken run of ones clears it: 0x1F & 0x20 is 0, but a mask with a
            // gap such as 5 gives 5 & 6 = 4 and is refused. A 16-bit pixel also cannot hold mask
            // bits above 0xFFFF.
            if ((shifted & (shifted + 1)) != 0 || (bitCount == 16 && mask > 0xFFFF))
                return false;
        }
        return true;
    }
    if (header.biCompression != BI_RGB)
        return false;
    if (bitCount == 16) {
        // Without explicit masks, 16-bit pixels have five bits per channel and the top bit is
        // ignored.
        layout.redMask = 0x7C00;
        layout.greenMask = 0x03E0;
        layout.blueMask = 0x001F;
    } else if (bitCount == 32) {
        layout.redMask = 0xFF0000;
        layout.greenMask = 0x00FF00;
        layout.blueMask = 0x0000FF;
    }
    return true;
}

// Expands one stored row into layout.width pixels at out; the row must hold at least that many
// packed pixels.
void UnpackDibRow(const DibLayout& layout, const std::uint8_t* row,
                  std::span<const std::uint32_t> palette, std::uint32_t* out)
{
    const auto lookup = [&](std::size_t index) -> std::uint32_t {
        // An index beyond the palette gives black, so a short palette does not cause a read past
        // its end.
        return index < palette.size() ? palette[index] : 0;
    };
    switch (layout.bitCount) {
    case 1:
        // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
        for (int x = 0; x < layout.width; ++x)
            out[x] = lookup((row[x >> 3] >> (7 - (x & 7))) & 1);
        return;
    case 4:
        // Even pixels are in the high half of a byte, odd ones in the low half.
        for (int x = 0; x < layout.width; ++x)
            out[x] = lookup((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
        return;
    case 8:
        for (int x = 0; x < layout.width; ++x)
            out[x] = lookup(row[x]);
        return;
    case 16:
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t value = LoadLe16(row + 2 * std::size_t(x));
            out[x] = (ScaleFromMask(value, layout.redMask) << 16) |
                     (ScaleFromMask(value, layout.greenMask) << 8) |
                     ScaleFromMask(value, layout.blueMask);
        }
        return;
    case 24:
        for (int x = 0; x < layout.width; ++x) {
            const std::uint8_t* p = row + 3 * std::size_t(x);
            // The bytes are stored blue, green, red, so joining them lowest first gives 0xRRGGBB
            // directly.
            out[x] = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
        }
        return;
    case 32:
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t value = LoadLe32(row + 4 * std::size_t(x));
            out[x] = (ScaleFromMask(value, layout.redMask) << 16) |
                     (ScaleFromMask(value, layout.greenMask) << 8) |
                     ScaleFromMask(value, layout.blueMask);
        }
        return;
    default:
        return;
    }
}

// The reverse of UnpackDibRow. Colours missing from the palette become the nearest entry, so
// packing to 8 bits or fewer can lose detail.
void PackDibRow(const DibLayout& layout, const std::uint32_t* pixels,
                std::span<const std::uint32_t> palette, std::uint8_t* row)
{
    // The 1-bit and 4-bit cases only OR bits in, so the row must start at zero. This also clears
    // the padding, and row must therefore have room for the full stride.
    std::memset(row, 0, layout.stride);
    switch (layout.bitCount) {
    case 1:
        for (int x = 0; x < layout.width; ++x)
            if (Nearest(palette, pixels[x]) & 1)
                row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        return;
    case 4:
        for (int x = 0; x < layout.width; ++x)
            row[x >> 1] |= std::uint8_t((Nearest(palette, pixels[x]) & 0xF) << ((x & 1) ? 0 : 4));
        return;
    case 8:
        for (int x = 0; x < layout.width; ++x)
            row[x] = std::uint8_t(Nearest(palette, pixels[x]));
        return;
    case 16:
    case 32:
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t rgb = pixels[x];
            const std::uint32_t value = ScaleToMask((rgb >> 16) & 0xFF, layout.redMask) |
                                        ScaleToMask((rgb >> 8) & 0xFF, layout.greenMask) |
                                        ScaleToMask(rgb & 0xFF, layout.blueMask);
            std::uint8_t* p = row + std::size_t(x) * std::size_t(layout.bitCount / 8);
            // Writes the value lowest byte first, two or four bytes, to match LoadLe16 and
            // LoadLe32.
            for (int byte = 0; byte < layout.bitCount / 8; ++byte)
                p[byte] = std::uint8_t(value >> (8 * byte));
        }
        return;
    case 24:
        for (int x = 0; x < layout.width; ++x) {
            std::uint8_t* p = row + 3 * std::size_t(x);
            p[0] = std::uint8_t(pixels[x]);
            p[1] = std::uint8_t(pixels[x] >> 8);
            p[2] = std::uint8_t(pixels[x] >> 16);
        }
        return;
    default:
        return;
    }
}

// Returns a default palette for 1, 4 or 8 bits and an empty span for other depths. The tables are
// static, so the span stays valid after the call.
std::span<const std::uint32_t> StandardPalette(int bitCount)
{
    static const std::array<std::uint32_t, 2> kMono{0x000000, 0xFFFFFF};
    static const std::array<std::uint32_t, 16> kVga{
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const std::array<std::uint32_t, 256> kCube = [] {
        std::array<std::uint32_t, 256> table{};
        std::size_t next = 0;
        // Six levels per channel, 51 apart, fill entries 0 to 215. The index is red * 36 + green *
        // 6 + blue, so pure red is 180.
        for (std::uint32_t red = 0; red < 6; ++red)
            for (std::uint32_t green = 0; green < 6; ++green)
                for (std::uint32_t blue = 0; blue < 6; ++blue)
                    table[next++] = (red * 51 << 16) | (green * 51 << 8) | (blue * 51);
        // 40 greys between the cube's levels.
        for (std::uint32_t step = 0; next < table.size(); ++step) {
            // The greys run from 6 to 240. The levels 102 and 204 are in the cube as well, and
            // Nearest then picks the cube's entry because it comes first.
            const std::uint32_t level = 6 + step * 6;
            table[next++] = (level << 16) | (level << 8) | level;
        }
        return table;
    }();
    switch (bitCount) {
    case 1:
        return kMono;
    case 4:
        return kVga;
    case 8:
        return kCube;
    default:
        return {};
    }
}
