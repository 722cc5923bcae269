// pdk_orbundicons: draws the update center's icons at build time and writes them as a C++ source
// of the updater library, so no binary image is committed.
//
//   pdk_orbundicons TARGET
//
// Icon 110 (idle: a blue badge) and icon 112 (a check or an installation runs: an orange one),
// each with a white arrow pointing down, drawn at 16 and 32 pixels. Each icon is one icon file
// holding both sizes as PNG images; `ProgramIconFile` (updater/ProgramIcons.h) answers its bytes.

#include "platform/image/Image.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The badge at `size` pixels: the 16-pixel design scaled by whole pixels.
DecodedImage Draw(bool busy, int size)
{
    DecodedImage image;
    image.width = size;
    image.height = size;
    image.hasAlpha = true;
    image.hotspot = POINT {size / 2, size / 2};
    image.argb.assign(std::size_t(size * size), 0);
    const int k = size / 16;
    const std::uint32_t colour = busy ? 0xFFE07020u : 0xFF2060C0u;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint32_t& pixel = image.argb[std::size_t(y * size + x)];
            const int dx = 2 * x - (size - 1), dy = 2 * y - (size - 1);
            if (dx * dx + dy * dy <= (size - 1) * (size - 1))
                pixel = colour;
            // The arrow in design units (a 16-pixel grid).
            const int u = x / k, v = y / k;
            if ((u == 7 || u == 8) && v >= 3 && v <= 10)
                pixel = 0xFFFFFFFFu;
            if (v >= 9 && v <= 12 && u >= 4 + (v - 9) && u <= 11 - (v - 9))
                pixel = 0xFFFFFFFFu;
        }
    }
    return image;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// An icon file of PNG images, one per size.
bool IconFile(bool busy, std::vector<std::uint8_t>& out)
{
    const int sizes[] = {16, 32};
    std::vector<std::vector<std::uint8_t>> images;
    for (const int size : sizes) {
        auto png = EncodePng(Draw(busy, size));
        if (!png)
            return false;
        images.push_back(std::move(*png));
    }
    Put16(out, 0);
    Put16(out, 1); // an icon
    Put16(out, unsigned(images.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(std::uint8_t(sizes[i]));
        out.push_back(std::uint8_t(sizes[i]));
        out.push_back(0); // colours
        out.push_back(0);
        Put16(out, 1); // planes
        Put16(out, 32); // bits a pixel
        Put32(out, std::uint32_t(images[i].size()));
        Put32(out, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return true;
}

std::string Array(const char* name, const std::vector<std::uint8_t>& bytes)
{
    std::string text = "const std::uint8_t " + std::string(name) + "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            text += "\n    ";
        text += std::to_string(bytes[i]) + ",";
    }
    return text + "\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pdk_orbundicons TARGET\n");
        return 2;
    }
    std::vector<std::uint8_t> idle, busy;
    if (!IconFile(false, idle) || !IconFile(true, busy)) {
        std::fprintf(stderr, "pdk_orbundicons: an icon could not be encoded\n");
        return 1;
    }
    std::string source = "// Made by pdk_orbundicons (tools/programs/OrbundIcons.cpp); do not edit.\n"
                         "#include \"updater/ProgramIcons.h\"\n\nnamespace orbund {\nnamespace {\n\n";
    source += Array("kIdle", idle) + "\n" + Array("kBusy", busy);
    source += "\n} // namespace\n\nstd::span<const std::uint8_t> ProgramIconFile(unsigned id)\n{\n"
              "    if (id == kProgramIconIdle)\n        return kIdle;\n"
              "    if (id == kProgramIconBusy)\n        return kBusy;\n    return {};\n}\n\n"
              "} // namespace orbund\n";
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << source;
    file.close();
    if (!file) {
        std::fprintf(stderr, "pdk_orbundicons: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
