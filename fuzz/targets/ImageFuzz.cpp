// One image decoder over untrusted bytes; the build makes one target per decoder by defining
// PDK_FUZZ_DECODER (DecodeBmp, DecodeIco, DecodePng, DecodeJpeg, DecodeGif or DecodeImage, which
// picks by the first bytes as every picture of a skin or an entry is read).
#include "platform/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Expected<DecodedImage, ImageError> image = PDK_FUZZ_DECODER({data, size});
    if (image && image->argb.size() != std::size_t(image->width) * std::size_t(image->height))
        __builtin_trap(); // a decoded image always holds its pixels
    return 0;
}
