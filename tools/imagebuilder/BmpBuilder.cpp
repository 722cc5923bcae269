/*
 * Builds bitmap, icon and cursor images in memory by filling zeroed headers at fixed offsets and
 * appending the variable parts behind them. BuildDib turns a DibSource into the bare image,
 * BuildBmp puts a file header in front of that, and BuildIconFile wraps image bytes the caller has
 * already built. RgbDib makes a DibSource from a colour function. Dimensions, bit count and rows
 * are written as the caller gives them, without being compared with each other.
 */
#include "tools/imagebuilder/BmpBuilder.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/image/BmpFormat.h"

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

// Grows `bytes` and copies `tail` behind it (an insert at the end of a header-sized vector
// trips a false out-of-bounds warning of the optimiser).
void AppendBytes(Bytes& bytes, const Bytes& tail)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + tail.size());
    std::copy(tail.begin(), tail.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Low byte first, into bytes that must already exist: 2835 (0x0B13) is stored as 13 0B. Higher
// bits of the value are dropped.
void Store16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = std::uint8_t(value);
    bytes[at + 1] = std::uint8_t(value >> 8);
}

void Store32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    Store16(bytes, at, value & 0xFFFF);
    Store16(bytes, at + 2, value >> 16);
}

void Append32(Bytes& bytes, std::uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    Store32(bytes, bytes.size() - 4, value);
}

} // namespace

Bytes BuildDib(const DibSource& dib)
{
    Bytes bytes(kBmpInfoHeaderSize, 0);
    Store32(bytes, 0, std::uint32_t(kBmpInfoHeaderSize));
    Store32(bytes, kBmpWidthField, std::uint32_t(dib.width));
    // A negative height is stored as its two's complement, so -2 becomes 0xFFFFFFFE and reads back
    // as a top-down image.
    Store32(bytes, kBmpHeightField, std::uint32_t(dib.height));
    Store16(bytes, kBmpPlanesField, 1);
    Store16(bytes, kBmpBitCountField, std::uint32_t(dib.bitCount));
    Store32(bytes, kBmpCompressionField, dib.compression);
    Store32(bytes, kBmpImageSizeField, std::uint32_t(dib.rows.size()));
    Store32(bytes, kBmpResolutionField, kPixelsPerMetre);
    Store32(bytes, kBmpResolutionField + 4, kPixelsPerMetre);
    Store32(bytes, kBmpColoursUsedField, std::uint32_t(dib.palette.size()));
    // Masks go directly behind the header and before the palette; with another compression they
    // are ignored even when filled.
    if (dib.compression == BI_BITFIELDS)
        for (std::uint32_t mask : dib.masks)
            Append32(bytes, mask);
    for (std::uint32_t colour : dib.palette)
        Append32(bytes, colour); // B, G, R and a zero byte
    bytes.insert(bytes.end(), dib.rows.begin(), dib.rows.end());
    return bytes;
}

Bytes BuildBmp(const DibSource& dib)
{
    const Bytes image = BuildDib(dib);
    Bytes bytes(kBmpFileHeaderSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Store32(bytes, kBmpFileSizeField, std::uint32_t(kBmpFileHeaderSize + image.size()));
    // The pixels start where everything but the rows ends. A 2 by 2 image of 24 bits has 40 + 16
    // bytes of DIB, so the offset is 14 + 56 - 16 = 54.
    Store32(bytes, kBmpPixelOffsetField,
        std::uint32_t(kBmpFileHeaderSize + image.size() - dib.rows.size()));
    AppendBytes(bytes, image);
    return bytes;
}

Bytes BuildIconFile(const IconFileSource& icon)
{
    Bytes bytes(kIcoHeaderSize + kIcoEntrySize, 0);
    Store16(bytes, kIcoTypeField, icon.type);
    Store16(bytes, kIcoCountField, 1);
    const std::size_t entry = kIcoHeaderSize;
    // The cast keeps the low byte, which turns 256 into 0.
    bytes[entry + kIcoEntryWidthField] = std::uint8_t(icon.width);
    bytes[entry + kIcoEntryHeightField] = std::uint8_t(icon.height);
    Store16(bytes, entry + kIcoEntryHotspotXField, icon.planesOrHotspotX);
    Store16(bytes, entry + kIcoEntryBitCountField, icon.bitCountOrHotspotY);
    Store32(bytes, entry + kIcoEntrySizeField, std::uint32_t(icon.image.size()));
    // Must be read before the image is appended: here the size is still that of the directory,
    // which is where the image will begin.
    Store32(bytes, entry + kIcoEntryOffsetField, std::uint32_t(bytes.size()));
    AppendBytes(bytes, icon.image);
    return bytes;
}

DibSource RgbDib(int width, int height, const std::function<std::uint32_t(int x, int y)>& colourAt)
{
    DibSource dib;
    dib.width = width;
    // The loop below stores row 0 first, so the height is negated to mark the rows as top-down.
    dib.height = -height;
    dib.bitCount = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = colourAt(x, y);
            dib.rows.insert(dib.rows.end(),
                {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16)});
        }
        // Three pixels take 9 bytes, so (4 - 1) % 4 = 3 are added; four take 12, and the outer % 4
        // turns the 4 into 0.
        dib.rows.resize(dib.rows.size() + std::size_t((4 - width * 3 % 4) % 4));
    }
    return dib;
}
