#include "platform/image/Image.h"

#include <algorithm>

Expected<DecodedImage, ImageError> DecodeImage(std::span<const std::uint8_t> bytes)
{
    const auto startsWith = [&](std::initializer_list<std::uint8_t> signature) {
        return bytes.size() >= signature.size() &&
               std::equal(signature.begin(), signature.end(), bytes.begin());
    };
    if (startsWith({'B', 'M'}))
        return DecodeBmp(bytes);
    if (startsWith({0, 0, 1, 0}) || startsWith({0, 0, 2, 0}))
        return DecodeIco(bytes);
    if (startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        return DecodePng(bytes);
    if (startsWith({0xFF, 0xD8, 0xFF}))
        return DecodeJpeg(bytes);
    if (startsWith({'G', 'I', 'F', '8'}))
        return DecodeGif(bytes);
    return Unexpected(ImageError::UnknownFormat);
}
