// PNG through libpng's simplified interface, which reports errors as results (no long jumps
// across our frames).
#include "platform/image/Image.h"

#include "platform/gdi/Surface.h"

#include <png.h>

#include <cstring>
#include <fstream>

Expected<DecodedImage, ImageError> DecodePng(std::span<const std::uint8_t> bytes)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return Unexpected(ImageError::Corrupt);
    if (png.width == 0 || png.height == 0 ||
        std::uint64_t(png.width) * std::uint64_t(png.height) > kMaxImagePixels) {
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
    image.hotspot = POINT{image.width / 2, image.height / 2};
    return image;
}

Expected<std::vector<std::uint8_t>, ImageError> EncodePng(const DecodedImage& image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != std::size_t(image.width) * std::size_t(image.height))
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
        surface.ReadSpan(0, y, image.width, image.argb.data() + std::size_t(y) * std::size_t(image.width));
    const Expected<std::vector<std::uint8_t>, ImageError> bytes = EncodePng(image);
    if (!bytes)
        return false;
    std::ofstream file(nativePath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    return bool(file.flush());
}
