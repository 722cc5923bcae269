// BMP, ICO and CUR decoding. Every offset, length and count from the file is checked against the
// bytes present before it is used.
#include "platform/image/Image.h"

#include "platform/gdi/DibFormat.h"
#include "platform/image/BmpFormat.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

Unexpected<ImageError> Corrupt()
{
    return Unexpected(ImageError::Corrupt);
}

// Does no bounds check of its own: the caller must already have established with Has that both
// bytes are present.
std::uint32_t Le16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8);
}

// Needs four bytes already checked by the caller. Each byte is widened to unsigned before
// shifting, because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8)
        | (std::uint32_t(bytes[at + 2]) << 16) | (std::uint32_t(bytes[at + 3]) << 24);
}

// Whether `count` bytes lie at `at` (without overflow).
bool Has(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count)
{
    return at <= bytes.size() && count <= bytes.size() - at;
}

// The various header sizes reduced to one form. ReadDibHeader fills it and settles sign, halving,
// masks and palette size, so the decoding code need not look at the raw header again.
struct DibHeader {
    std::size_t headerSize = 0;
    int width = 0;
    int height = 0; // rows of the colour image (an icon's doubled height already halved)
    bool bottomUp = true;
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::size_t paletteEntries = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t paletteAt = 0; // absolute offset of the colour table
};

// Parses the header at `at` and returns nothing for a layout it does not support. For icons the
// stored height covers colour rows and mask together, and alpha defaults differ, hence the isIcon
// flag.
std::optional<DibHeader> ReadDibHeader(
    std::span<const std::uint8_t> bytes, std::size_t at, bool isIcon)
{
    if (!Has(bytes, at, 4))
        return std::nullopt;
    DibHeader header;
    header.headerSize = Le32(bytes, at);
    // Covers the whole declared header, so once the size has matched a known layout the fixed
    // field reads below stay in bounds.
    if (!Has(bytes, at, header.headerSize))
        return std::nullopt;
    // 64-bit, so that negating the lowest 32-bit height below cannot overflow.
    long long width = 0;
    long long height = 0;
    if (header.headerSize == kBmpCoreHeaderSize) {
        width = Le16(bytes, at + kBmpCoreWidthField);
        height = Le16(bytes, at + kBmpCoreHeightField);
        header.bitCount = int(Le16(bytes, at + kBmpCoreBitCountField));
        // A core header has no colour count. paletteEntries stays 0 here and the bit-count switch
        // turns it into a full table.
        header.paletteEntrySize = 3;
    } else if (header.headerSize == kBmpInfoHeaderSize || header.headerSize == 52
        || header.headerSize == 56 || header.headerSize == 108 || header.headerSize == 124) {
        width = std::int32_t(Le32(bytes, at + kBmpWidthField));
        height = std::int32_t(Le32(bytes, at + kBmpHeightField));
        header.bitCount = int(Le16(bytes, at + kBmpBitCountField));
        header.compression = Le32(bytes, at + kBmpCompressionField);
        header.paletteEntries = Le32(bytes, at + kBmpColoursUsedField);
    } else {
        return std::nullopt;
    }
    // The sign must be read before the height is made positive; a negative height means the rows
    // are stored top-down.
    header.bottomUp = height > 0;
    if (height < 0)
        height = -height;
    // A 32-row icon stores 64. A stored height of 1 becomes 0 and is rejected by the next check.
    if (isIcon)
        height /= 2;
    // After this both sides fit an int, and their product fits easily in 64 bits.
    if (width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20))
        return std::nullopt;
    header.width = int(width);
    header.height = int(height);
    std::size_t masksAt = 0;
    switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
        // Zero means a full table, and a count too large for the depth is cut to one: 4 bits gives
        // 16 entries, 8 bits gives 256. This also keeps the palette byte count small enough not to
        // overflow.
        if (header.paletteEntries == 0
            || header.paletteEntries > (std::size_t {1} << header.bitCount))
            header.paletteEntries = std::size_t {1} << header.bitCount;
        break;
    case 16:
        // The default 16-bit layout is five bits per channel with the top bit unused. BI_BITFIELDS
        // replaces these masks below.
        header.masks[0] = 0x7C00;
        header.masks[1] = 0x03E0;
        header.masks[2] = 0x001F;
        header.paletteEntries = 0;
        break;
    case 24:
        header.paletteEntries = 0;
        break;
    case 32:
        header.masks[0] = 0xFF0000;
        header.masks[1] = 0x00FF00;
        header.masks[2] = 0x0000FF;
        // Icons keep their alpha in the fourth byte; plain BMPs leave it unused.
        header.masks[3] = isIcon ? 0xFF000000 : 0;
        header.paletteEntries = 0;
        break;
    default:
        return std::nullopt;
    }
    header.paletteAt = at + header.headerSize;
    if (header.compression == BI_BITFIELDS) {
        if (header.bitCount != 16 && header.bitCount != 32)
            return std::nullopt;
        // The masks live inside longer headers, or follow a 40-byte one.
        masksAt = at + kBmpMasksField;
        // A 40-byte header has its three masks right after it, outside the range already checked,
        // so they need their own check and push the colour table back by 12 bytes. Longer headers
        // hold the masks inside.
        if (header.headerSize == kBmpInfoHeaderSize) {
            if (!Has(bytes, masksAt, 12))
                return std::nullopt;
            header.paletteAt = masksAt + 12;
        }
        for (int i = 0; i < 3; ++i)
            header.masks[i] = Le32(bytes, masksAt + 4 * std::size_t(i));
        // Only headers longer than 52 bytes have room for an alpha mask. With a 40 or 52-byte
        // header it becomes 0, which also drops the icon default set above, so such an icon takes
        // its transparency from the AND mask.
        header.masks[3]
            = header.headerSize > kBmpAlphaMaskField ? Le32(bytes, at + kBmpAlphaMaskField) : 0;
        for (std::uint32_t mask : header.masks) {
            if (mask == 0)
                continue;
            // Accepts only masks whose set bits are adjacent, as Channel needs. 0x07E0 shifts down
            // to 0x3F, and 0x3F & 0x40 is 0, so it passes; 0x0A shifts down to 5, and 5 & 6 is 4,
            // so it fails.
            const std::uint32_t run = mask >> std::countr_zero(mask);
            if ((run & (run + 1)) != 0)
                return std::nullopt;
        }
        if (header.masks[0] == 0 || header.masks[1] == 0 || header.masks[2] == 0)
            return std::nullopt;
    } else if (header.compression == BI_RLE8) {
        // Run-length data is accepted only bottom-up, since DecodeRle counts its rows from the
        // bottom.
        if (header.bitCount != 8 || !header.bottomUp)
            return std::nullopt;
    } else if (header.compression == BI_RLE4) {
        if (header.bitCount != 4 || !header.bottomUp)
            return std::nullopt;
    } else if (header.compression != BI_RGB) {
        return std::nullopt;
    }
    // Bounds the pixel count before a caller allocates the image; two sides that are each
    // acceptable can still multiply to too much.
    if (std::uint64_t(header.width) * std::uint64_t(header.height) > kMaxImagePixels)
        return std::nullopt;
    return header;
}

// Extracts one masked field and scales it to 0..255, rounding to nearest. With the five-bit mask
// 0x1F, 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255. A zero mask returns early because
// counting its trailing zeros would give a shift of 32.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    return (((value & mask) >> shift) * 255 + maximum / 2) / maximum;
}

// Returns entries as 0x00RRGGBB; the fourth byte of a 4-byte entry is ignored and Lookup supplies
// the opacity. An empty palette is a valid result for 16, 24 and 32-bit images, while nothing is
// returned when the table runs past the data.
std::optional<std::vector<std::uint32_t>> ReadPalette(
    std::span<const std::uint8_t> bytes, const DibHeader& header)
{
    std::vector<std::uint32_t> palette;
    if (header.paletteEntries == 0)
        return palette;
    if (!Has(bytes, header.paletteAt, header.paletteEntries * header.paletteEntrySize))
        return std::nullopt;
    for (std::size_t i = 0; i < header.paletteEntries; ++i) {
        const std::size_t at = header.paletteAt + i * header.paletteEntrySize;
        palette.push_back(std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8)
            | (std::uint32_t(bytes[at + 2]) << 16));
    }
    return palette;
}

// An index beyond the table gives opaque black, so a file with a short palette still decodes and
// no read leaves the vector.
std::uint32_t Lookup(const std::vector<std::uint32_t>& palette, std::size_t index)
{
    return 0xFF000000u | (index < palette.size() ? palette[index] : 0);
}

// Run-length rows (always bottom-up); pixels the stream skips keep palette entry 0.
bool DecodeRle(std::span<const std::uint8_t> bytes, std::size_t at, const DibHeader& header,
    const std::vector<std::uint32_t>& palette, DecodedImage& image)
{
    const bool four = header.compression == BI_RLE4;
    std::fill(image.argb.begin(), image.argb.end(), Lookup(palette, 0));
    int x = 0;
    int row = 0; // counted from the bottom
    // Pixels outside the image are dropped but x still advances. Without the width test, a run
    // past the right edge would spill into the neighbouring row of the buffer.
    const auto put = [&](std::size_t index) {
        if (x < header.width && row < header.height)
            image.argb[std::size_t(header.height - 1 - row) * std::size_t(header.width)
                + std::size_t(x)]
                = Lookup(palette, index);
        ++x;
    };
    // Each step consumes at least two bytes, so the walk ends.
    while (Has(bytes, at, 2)) {
        const std::uint8_t count = bytes[at];
        const std::uint8_t value = bytes[at + 1];
        at += 2;
        // An encoded run repeats one value. For RLE4 the two nibbles alternate, high first: count
        // 5 with value 0x12 writes 1, 2, 1, 2, 1.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        switch (value) {
        // End of line: go back to the left edge, one row up.
        case 0:
            x = 0;
            ++row;
            break;
        case 1:
            return true;
        // A delta moves right and up by the next two bytes; the pixels jumped over keep the fill
        // colour.
        case 2:
            if (!Has(bytes, at, 2))
                return false;
            x += bytes[at];
            row += bytes[at + 1];
            at += 2;
            break;
        default: {
            // Values of 3 and up announce that many literal pixels, padded to an even number of
            // bytes. In RLE4, 5 pixels take 3 bytes and occupy 4, and skipping the pad keeps the
            // next code aligned.
            const std::size_t dataBytes = four ? (std::size_t(value) + 1) / 2 : value;
            const std::size_t padded = (dataBytes + 1) & ~std::size_t {1};
            if (!Has(bytes, at, padded))
                return false;
            for (int i = 0; i < value; ++i) {
                const std::uint8_t byte = bytes[at + (four ? std::size_t(i) / 2 : std::size_t(i))];
                put(four ? ((i & 1) ? (byte & 0xF) : (byte >> 4)) : byte);
            }
            at += padded;
            break;
        }
        }
        // An end-of-line after the top row leaves row equal to the height, and the end-of-bitmap
        // code is still expected then. Once row is past that, nothing more could be drawn, so the
        // image counts as complete.
        if (row > header.height)
            return true;
    }
    return false; // the stream must end with its end-of-bitmap code
}

// Decodes the colour rows at `pixelsAt`; for icons also applies the AND mask that follows.
Expected<DecodedImage, ImageError> DecodeDib(
    std::span<const std::uint8_t> bytes, const DibHeader& header, std::size_t pixelsAt, bool isIcon)
{
    const std::optional<std::vector<std::uint32_t>> palette = ReadPalette(bytes, header);
    if (!palette)
        return Corrupt();
    DecodedImage image;
    image.width = header.width;
    image.height = header.height;
    if (header.compression == BI_RLE8 || header.compression == BI_RLE4) {
        image.argb.assign(std::size_t(header.width) * std::size_t(header.height), 0);
        // Run-length icons are refused: the AND mask is located from the fixed size of
        // uncompressed rows, which such a stream does not have.
        if (isIcon || !DecodeRle(bytes, pixelsAt, header, *palette, image))
            return Corrupt();
        return image;
    }
    const std::size_t stride = DibStride(header.width, header.bitCount);
    if (stride == 0 || !Has(bytes, pixelsAt, stride * std::size_t(header.height)))
        return Corrupt(); // checked before anything is allocated for the rows
    image.argb.assign(std::size_t(header.width) * std::size_t(header.height), 0);
    DibLayout layout;
    layout.width = header.width;
    layout.height = header.height;
    layout.bitCount = header.bitCount;
    layout.stride = stride;
    // The alpha mask is not passed on. Alpha is read separately below and combined with the
    // unpacked colour, which relies on the top byte of each rgb value being clear.
    layout.redMask = header.masks[0];
    layout.greenMask = header.masks[1];
    layout.blueMask = header.masks[2];
    std::vector<std::uint32_t> rgb(std::size_t(header.width));
    bool anyAlpha = false;
    for (int fileRow = 0; fileRow < header.height; ++fileRow) {
        // For a bottom-up image of 10 rows, file row 0 lands on y 9.
        const int y = header.bottomUp ? header.height - 1 - fileRow : fileRow;
        const std::uint8_t* row = bytes.data() + pixelsAt + std::size_t(fileRow) * stride;
        UnpackDibRow(layout, row, *palette, rgb.data());
        std::uint32_t* out = image.argb.data() + std::size_t(y) * std::size_t(header.width);
        for (int x = 0; x < header.width; ++x) {
            std::uint32_t alpha = 0xFF;
            // Just 16 and 32-bit formats can have an alpha mask, so anything that is not 32-bit
            // here is a two-byte pixel. The row check above covers these reads.
            if (header.masks[3] != 0) {
                const std::uint32_t value = header.bitCount == 32
                    ? Le32(bytes, pixelsAt + std::size_t(fileRow) * stride + 4 * std::size_t(x))
                    : Le16(bytes, pixelsAt + std::size_t(fileRow) * stride + 2 * std::size_t(x));
                alpha = Channel(value, header.masks[3]);
                anyAlpha = anyAlpha || alpha != 0;
            }
            out[x] = (alpha << 24) | rgb[std::size_t(x)];
        }
    }
    // An alpha channel that is zero everywhere is an unused one.
    if (header.masks[3] != 0 && !anyAlpha)
        for (std::uint32_t& pixel : image.argb)
            pixel |= 0xFF000000u;
    // Real alpha in an icon takes precedence over its AND mask, which may then even be absent.
    // Otherwise the mask is required and decides which pixels are transparent.
    if (isIcon && !(header.masks[3] != 0 && anyAlpha)) {
        const std::size_t maskAt = pixelsAt + stride * std::size_t(header.height);
        const std::size_t maskStride = DibStride(header.width, 1);
        if (!Has(bytes, maskAt, maskStride * std::size_t(header.height)))
            return Corrupt();
        for (int fileRow = 0; fileRow < header.height; ++fileRow) {
            const int y = header.bottomUp ? header.height - 1 - fileRow : fileRow;
            const std::uint8_t* row = bytes.data() + maskAt + std::size_t(fileRow) * maskStride;
            // Mask bits run from the high bit down: x 10 is in byte 1, shifted by 5. A set bit
            // clears the whole pixel, colour included.
            for (int x = 0; x < header.width; ++x)
                if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                    image.argb[std::size_t(y) * std::size_t(header.width) + std::size_t(x)] = 0;
        }
    }
    // Judged from the finished pixels, not the header, so an image whose alpha is 255 throughout
    // reports none.
    image.hasAlpha = std::any_of(image.argb.begin(), image.argb.end(),
        [](std::uint32_t pixel) { return (pixel >> 24) != 0xFF; });
    return image;
}

} // namespace

Expected<DecodedImage, ImageError> DecodeBmp(std::span<const std::uint8_t> bytes)
{
    // The length test comes first so that the signature bytes, and later the pixel offset field,
    // can be read.
    if (!Has(bytes, 0, kBmpFileHeaderSize) || bytes[0] != 'B' || bytes[1] != 'M')
        return Corrupt();
    const std::optional<DibHeader> header = ReadDibHeader(bytes, kBmpFileHeaderSize, false);
    if (!header)
        return Corrupt();
    // The rows are found through the offset in the file header, so a gap after the colour table
    // does no harm. DecodeDib checks that offset against the data.
    return DecodeDib(bytes, *header, Le32(bytes, kBmpPixelOffsetField), false);
}

// Scores every directory entry, then decodes just the winner. If that one is corrupt the call
// fails; it does not fall back to another entry.
Expected<DecodedImage, ImageError> DecodeIco(std::span<const std::uint8_t> bytes, int preferredWidth)
{
    if (!Has(bytes, 0, kIcoHeaderSize) || Le16(bytes, 0) != 0)
        return Corrupt();
    const std::uint32_t type = Le16(bytes, kIcoTypeField);
    const std::size_t count = Le16(bytes, kIcoCountField);
    // Checking the whole directory here lets the loop below read each entry without further
    // checks.
    if ((type != kIcoTypeIcon && type != kIcoTypeCursor) || count == 0
        || !Has(bytes, kIcoHeaderSize, count * kIcoEntrySize))
        return Corrupt();
    // The largest image, then the deepest; with a preferred width, that width first, then the
    // smallest wider one, then the largest.
    std::size_t best = 0;
    long bestScore = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kIcoHeaderSize + i * kIcoEntrySize;
        const long width
            = bytes[entry + kIcoEntryWidthField] == 0 ? 256 : bytes[entry + kIcoEntryWidthField];
        // In a cursor entry the same two bytes hold the hotspot's y, so they must not count as
        // depth.
        const long depth
            = type == kIcoTypeIcon ? long(Le16(bytes, entry + kIcoEntryBitCountField)) : 0;
        // With 32 preferred, width 32 scores 1024, 48 scores 720, 256 scores 512 and 16 scores 16.
        // Wider entries get at least 512 and narrower ones at most 255, so the groups cannot
        // overlap.
        long fit = width;
        if (preferredWidth > 0)
            fit = width == preferredWidth ? 1024 : width > preferredWidth ? 768 - width : width;
        // Depth is capped at 63, below the step of 64 between widths, so it only breaks ties.
        // 32-bit at width 48 without a preference gives 48 * 64 + 32 = 3104.
        const long score = fit * 64 + std::min(depth, 63L);
        // The strict comparison keeps the earlier of two equal entries. The first entry always
        // beats the initial -1.
        if (score > bestScore) {
            bestScore = score;
            best = entry;
        }
    }
    const std::size_t size = Le32(bytes, best + kIcoEntrySizeField);
    const std::size_t offset = Le32(bytes, best + kIcoEntryOffsetField);
    // The minimum size also guarantees enough bytes for the PNG signature comparison below.
    if (!Has(bytes, offset, size) || size < 8)
        return Corrupt();
    // From here on offsets are relative to this image, and its decoder cannot read into
    // neighbouring entries.
    const std::span<const std::uint8_t> data = bytes.subspan(offset, size);
    Expected<DecodedImage, ImageError> image = Corrupt();
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
    if (std::equal(std::begin(kPngSignature), std::end(kPngSignature), data.begin())) {
        image = DecodePng(data);
    } else {
        const std::optional<DibHeader> header = ReadDibHeader(data, 0, true);
        if (!header)
            return Corrupt();
        // An icon image has no pixel offset field; its rows start directly after the colour table.
        // paletteAt already allows for masks stored behind a 40-byte header.
        const std::size_t pixelsAt
            = header->paletteAt + header->paletteEntries * header->paletteEntrySize;
        image = DecodeDib(data, *header, pixelsAt, true);
    }
    if (!image)
        return image;
    if (type == kIcoTypeCursor) {
        // The hotspot comes from the chosen directory entry, as the image data does not carry it.
        // An icon has none, so its centre is used.
        image->hotspot = POINT {LONG(Le16(bytes, best + kIcoEntryHotspotXField)),
            LONG(Le16(bytes, best + kIcoEntryHotspotYField))};
    } else {
        image->hotspot = POINT {image->width / 2, image->height / 2};
    }
    return image;
}
