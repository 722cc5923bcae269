#pragma once
// Decoded pictures: every format the platform reads (BMP, ICO and CUR of our own; PNG, JPEG and
// GIF through their libraries) becomes one ARGB image. A damaged or truncated file fails with
// ImageError::Corrupt and never reads past its bytes.

#include "platform/base/Expected.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class ImageError {
    UnknownFormat, // the bytes start like no format we read
    Corrupt, // a damaged, truncated or unsupported file of a known format
    TooLarge, // more pixels than the decoder accepts
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    // Straight (not premultiplied) 0xAARRGGBB, rows top-down.
    std::vector<std::uint32_t> argb;
    // Whether some pixel is not fully opaque.
    bool hasAlpha = false;
    // Cursors: the hotspot; icons: the centre.
    POINT hotspot {0, 0};
};

// The largest image decoded: width x height at most this many pixels.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t {1} << 24; // 16 megapixels, 64 MB

Expected<DecodedImage, ImageError> DecodeImage(std::span<const std::uint8_t> bytes);
Expected<DecodedImage, ImageError> DecodeBmp(std::span<const std::uint8_t> bytes);
// An icon or cursor file: its largest image (the deepest colour among equal sizes). With a
// `preferredWidth`, the image of that width, else the smallest wider one, else the largest.
Expected<DecodedImage, ImageError> DecodeIco(
    std::span<const std::uint8_t> bytes, int preferredWidth = 0);
Expected<DecodedImage, ImageError> DecodePng(std::span<const std::uint8_t> bytes);
Expected<DecodedImage, ImageError> DecodeJpeg(std::span<const std::uint8_t> bytes);
// The first frame, composed on the logical screen; the transparent index becomes alpha 0.
Expected<DecodedImage, ImageError> DecodeGif(std::span<const std::uint8_t> bytes);

// PNG bytes of an image (RGBA; every pixel opaque when the image has no alpha).
Expected<std::vector<std::uint8_t>, ImageError> EncodePng(const DecodedImage& image);
// Writes a surface's pixels as a PNG file (native path); false on failure.
class Surface;
bool WritePngFile(const Surface& surface, const std::string& nativePath);
