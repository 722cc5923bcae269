// PNG through libpng's simplified interface, which reports errors as results (no long jumps
// across our frames).
#include "platform/image/Image.h"

#include "platform/fs/NativeFile.h"
#include "platform/gdi/Surface.h"

#include <png.h>

#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrameBytes = 12; // length, type, CRC
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu; // the format's own bound

std::uint32_t LoadBe32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}

// Walks the chunks up to IEND before libpng sees them: a chunk whose stated length runs past the
// bytes that remain would have libpng allocate that length first (a 300-byte file can claim a
// 1 GB text chunk), and an IHDR beyond the pixel limit is refused before any row is sized. The
// simplified reader gives no handle to libpng's own limits, so they are kept here.
// The error the chunks show, or nothing when they fit.
std::optional<ImageError> CheckChunks(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kSignatureBytes)
        return ImageError::Corrupt;
    std::size_t at = kSignatureBytes;
    while (bytes.size() - at >= kChunkFrameBytes) {
        const std::uint32_t length = LoadBe32(bytes.data() + at);
        if (length > kMaxChunkLength || length > bytes.size() - at - kChunkFrameBytes)
            return ImageError::Corrupt;
        const std::uint8_t* type = bytes.data() + at + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 8) {
            const std::uint64_t width = LoadBe32(type + 4);
            const std::uint64_t height = LoadBe32(type + 8);
            if (width * height > kMaxImagePixels)
                return ImageError::TooLarge;
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            return std::nullopt;
        at += kChunkFrameBytes + length;
    }
    return std::nullopt; // a file cut between chunks: libpng reports it
}

} // namespace

Expected<DecodedImage, ImageError> DecodePng(std::span<const std::uint8_t> bytes)
{
    if (const std::optional<ImageError> error = CheckChunks(bytes))
        return Unexpected(*error);
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return Unexpected(ImageError::Corrupt);
    if (png.width == 0 || png.height == 0
        || std::uint64_t(png.width) * std::uint64_t(png.height) > kMaxImagePixels) {
        png_image_free(&png);
        return Unexpected(ImageError::TooLarge);
    }
    png.format = PNG_FORMAT_BGRA;
    DecodedImage image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.argb.resize(std::size_t(png.width) * std::size_t(png.height));
    // BGRA bytes in memory are 0xAARRGGBB words on this little-endian machine.
    if (!png_image_finish_read(&png, nullptr, image.argb.data(), 0, nullptr)) {
        png_image_free(&png);
        return Unexpected(ImageError::Corrupt);
    }
    for (std::uint32_t pixel : image.argb) {
        if ((pixel >> 24) != 0xFF) {
            image.hasAlpha = true;
            break;
        }
    }
    image.hotspot = POINT {image.width / 2, image.height / 2};
    return image;
}

Expected<std::vector<std::uint8_t>, ImageError> EncodePng(const DecodedImage& image)
{
    if (image.width <= 0 || image.height <= 0
        || image.argb.size() != std::size_t(image.width) * std::size_t(image.height))
        return Unexpected(ImageError::Corrupt);
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels = image.argb;
    if (!image.hasAlpha)
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return Unexpected(ImageError::Corrupt);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return Unexpected(ImageError::Corrupt);
    bytes.resize(size);
    return bytes;
}

bool WritePngFile(const Surface& surface, const std::string& nativePath)
{
    DecodedImage image;
    image.width = surface.Width();
    image.height = surface.Height();
    image.argb.resize(std::size_t(image.width) * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        surface.ReadSpan(
            0, y, image.width, image.argb.data() + std::size_t(y) * std::size_t(image.width));
    const Expected<std::vector<std::uint8_t>, ImageError> bytes = EncodePng(image);
    if (!bytes)
        return false;
    return WriteNativeFile(nativePath,
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}
