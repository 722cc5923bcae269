// GIF (the first frame) through giflib, read from memory.
#include "platform/image/Image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The read position handed to giflib. The offset grows only by what ReadBytes actually copied, so
// it cannot pass the end of the bytes.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

// The callback giflib pulls its input through; UserData is the Reader given to DGifOpen. Near the
// end it copies what is left and returns the smaller count, which giflib treats as a failed read,
// so a truncated file ends in an error.
int ReadBytes(GifFileType* gif, GifByteType* out, int wanted)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    if (wanted <= 0)
        return 0;
    const std::size_t available = reader->bytes.size() - reader->offset;
    const std::size_t count = std::min(available, std::size_t(wanted));
    std::memcpy(out, reader->bytes.data() + reader->offset, count);
    reader->offset += count;
    return int(count);
}

// Lets unique_ptr close the giflib handle on every return path. A close error is dropped because
// the result is already settled by then.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // Lists the target row of each line in file order. For height 10 the passes give 0, 8, then 4,
    // then 2, 6, then 1, 3, 5, 7, 9, so each row appears once.
    constexpr int kStarts[] = {0, 4, 2, 1};
    constexpr int kSteps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStarts[pass]; y < height; y += kSteps[pass])
            order.push_back(y);
    return order;
}

} // namespace

Expected<DecodedImage, ImageError> DecodeGif(std::span<const std::uint8_t> bytes)
{
    // Must be declared before gif: giflib keeps a pointer to it, and locals are destroyed in
    // reverse order, so it outlives the handle.
    Reader reader{bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
    if (!gif)
        return Unexpected(ImageError::Corrupt);
    const int screenWidth = gif->SWidth;
    const int screenHeight = gif->SHeight;
    if (screenWidth <= 0 || screenHeight <= 0)
        return Unexpected(ImageError::Corrupt);
    // Tested in 64 bits before the canvas is allocated, since the file's header alone decides this
    // size.
    if (std::uint64_t(screenWidth) * std::uint64_t(screenHeight) > kMaxImagePixels)
        return Unexpected(ImageError::TooLarge);
    // Pixel indices start at 0, so -1 matches none and means no transparent colour.
    int transparent = -1;
    // Each record consumes file bytes, so the walk ends with the data.
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return Unexpected(ImageError::Corrupt);
        if (record == TERMINATE_RECORD_TYPE)
            return Unexpected(ImageError::Corrupt); // no image at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return Unexpected(ImageError::Corrupt);
            // block[0] is the length of the data after it, so at least 4 makes block[4], the
            // transparent index, readable. The lowest flag bit says whether that index is in use.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
                transparent = block[4];
            // The remaining sub-blocks have to be consumed before the next record can be read;
            // giflib sets block to null at the end.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return Unexpected(ImageError::Corrupt);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return Unexpected(ImageError::Corrupt);
        const GifImageDesc& frame = gif->Image;
        // A frame's own colour table takes precedence over the global one.
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        // The frame has its own size, independent of the canvas, and it determines the line buffer
        // and row list, so it is limited separately.
        if (!colours || frame.Width <= 0 || frame.Height <= 0 ||
            std::uint64_t(frame.Width) * std::uint64_t(frame.Height) > kMaxImagePixels)
            return Unexpected(ImageError::Corrupt);
        DecodedImage image;
        image.width = screenWidth;
        image.height = screenHeight;
        // The canvas starts fully transparent, and whatever the frame does not cover stays that
        // way.
        image.argb.assign(std::size_t(screenWidth) * std::size_t(screenHeight), 0);
        std::vector<GifPixelType> line(std::size_t(frame.Width));
        for (int row : RowOrder(frame.Height, frame.Interlace)) {
            // Decoded even when the row turns out to lie outside the canvas, because the
            // compressed data is sequential and later lines depend on it.
            if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                return Unexpected(ImageError::Corrupt);
            const int y = frame.Top + row;
            if (y < 0 || y >= screenHeight)
                continue;
            for (int x = 0; x < frame.Width; ++x) {
                const int column = frame.Left + x;
                const int index = line[std::size_t(x)];
                // Clips columns to the canvas and leaves transparent pixels at 0. An index past
                // the colour table, such as 5 with 4 colours, is skipped likewise instead of being
                // looked up.
                if (column < 0 || column >= screenWidth || index == transparent ||
                    index >= colours->ColorCount)
                    continue;
                const GifColorType& colour = colours->Colors[index];
                image.argb[std::size_t(y) * std::size_t(screenWidth) + std::size_t(column)] =
                    0xFF000000u | (std::uint32_t(colour.Red) << 16) |
                    (std::uint32_t(colour.Green) << 8) | colour.Blue;
            }
        }
        image.hasAlpha = std::any_of(image.argb.begin(), image.argb.end(),
                                     [](std::uint32_t pixel) { return (pixel >> 24) != 0xFF; });
        image.hotspot = POINT{screenWidth / 2, screenHeight / 2};
        // Returning inside the loop is what limits decoding to the first frame; later records are
        // not read.
        return image;
    }
}
