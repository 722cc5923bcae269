#pragma once
// What the control tests share: pictures made in code and put in the bitmap cache under a name
// (so a component loading that skin image finds them), and listeners that log what they hear.

#include "framework/graphics/CKvBufferedImage.h"
#include "tests/toolkit/ComponentFixture.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace toolkittest {

// A picture of one colour (0xRRGGBB) in the bitmap cache under key; it stays there while the
// returned image lives.
inline std::unique_ptr<CKvBufferedImage> SolidPicture(
    const WCHAR* key, int width, int height, std::uint32_t colour)
{
    DibSource dib;
    dib.width = width;
    dib.height = -height;
    dib.bitCount = 24;
    const auto blue = std::uint8_t(colour & 0xFF);
    const auto green = std::uint8_t((colour >> 8) & 0xFF);
    const auto red = std::uint8_t((colour >> 16) & 0xFF);
    const int padding = (4 - (width * 3) % 4) % 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            dib.rows.insert(dib.rows.end(), {blue, green, red});
        dib.rows.insert(dib.rows.end(), std::size_t(padding), 0);
    }
    return CKvBufferedImage::CreateFromMemory(key, BuildBmp(dib));
}

// A log of "what id" lines.
struct CallLog {
    std::vector<std::string> lines;
    void Add(const char* what, INT id)
    {
        lines.push_back(std::string(what) + " " + std::to_string(id));
    }
};

} // namespace toolkittest
