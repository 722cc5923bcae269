#pragma once
// Pictures of one colour, in the bitmap cache under their keys while they live (skin images by
// name for the components), and a count of a colour's pixels in a painted window.

#include "framework/graphics/CKvBufferedImage.h"
#include "platform/headless/Headless.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <cstdint>
#include <memory>

namespace toolkittest {

inline std::unique_ptr<CKvBufferedImage> PlainPicture(
    const WCHAR* key, int width, int height, std::uint32_t rgb)
{
    DibSource dib;
    dib.width = width;
    dib.height = -height;
    dib.bitCount = 24;
    const int padding = (4 - width * 3 % 4) % 4; // rows are stored in whole 32-bit words
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            dib.rows.insert(dib.rows.end(),
                {std::uint8_t(rgb & 0xFF), std::uint8_t((rgb >> 8) & 0xFF),
                    std::uint8_t((rgb >> 16) & 0xFF)});
        dib.rows.insert(dib.rows.end(), static_cast<std::size_t>(padding), 0);
    }
    return CKvBufferedImage::CreateFromMemory(key, BuildBmp(dib));
}

// Paints what is pending, then counts the pixels that pass the test.
template <typename Test> int CountPixelsIf(HWND window, Test test)
{
    headless::Pixel(window, POINT {0, 0});
    const auto surface = headless::Capture(window);
    int count = 0;
    for (int y = 0; surface && y < surface->Height(); ++y)
        for (int x = 0; x < surface->Width(); ++x)
            count += test(surface->Pixel(x, y)) ? 1 : 0;
    return count;
}

inline int CountPixels(HWND window, std::uint32_t rgb)
{
    return CountPixelsIf(window, [rgb](std::uint32_t pixel) { return pixel == rgb; });
}

// Text drawn in black, smoothed or not: every channel below the middle.
inline int CountDarkPixels(HWND window)
{
    return CountPixelsIf(window, [](std::uint32_t pixel) {
        return (pixel & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel >> 16) < 0x80;
    });
}

} // namespace toolkittest
