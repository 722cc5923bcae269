// JPEG through libjpeg-turbo. Its errors arrive by long jump, so the decoding function holds only
// plain data across the jump and owns the image buffer through a pointer it frees itself.
#include "platform/image/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    // Warnings about damaged data are not printed; a fatal one arrives through OnError. A file
    // whose data ends (or meets a marker) before its image does is refused at once: libjpeg
    // would fill in every missing row, and a few hundred bytes may claim sixteen million pixels.
    if (level < 0
        && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Decodes into `pixels` (allocated here with new[], 0xAARRGGBB); false on any error.
bool Decode(
    const std::uint8_t* data, std::size_t size, std::uint32_t*& pixels, int& width, int& height)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    // Volatile: a local changed after setjmp is otherwise indeterminate once the jump returns,
    // and the row buffer would leak or be freed twice.
    std::uint8_t* volatile row = nullptr;
    pixels = nullptr;
    if (setjmp(errors.jump)) {
        delete[] row;
        delete[] pixels;
        pixels = nullptr;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Checked before the decompressor starts: for progressive and multi-scan files it allocates
    // coefficient buffers for the whole image at once (a 123-byte file may claim 240 megapixels).
    if (std::uint64_t(info.image_width) * info.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_components != 3
        || std::uint64_t(info.output_width) * info.output_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = int(info.output_width);
    height = int(info.output_height);
    pixels = new std::uint32_t[std::size_t(width) * std::size_t(height)];
    row = new std::uint8_t[std::size_t(width) * 3];
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        std::uint32_t* out = pixels + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = 0xFF000000u | (std::uint32_t(row[3 * x]) << 16)
                | (std::uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
    }
    const bool complete = info.output_scanline == info.output_height;
    delete[] row;
    row = nullptr;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!complete) {
        delete[] pixels;
        pixels = nullptr;
    }
    return complete;
}

} // namespace

Expected<DecodedImage, ImageError> DecodeJpeg(std::span<const std::uint8_t> bytes)
{
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    if (bytes.empty() || !Decode(bytes.data(), bytes.size(), pixels, width, height))
        return Unexpected(ImageError::Corrupt);
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.argb.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
    delete[] pixels;
    image.hotspot = POINT {width / 2, height / 2};
    return image;
}
