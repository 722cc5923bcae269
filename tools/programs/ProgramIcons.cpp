// pdk_programicons FOLDER: draws the program icon into FOLDER (made beforehand by the build):
// 128.ico, the big icon the main frame loads as its icon number 128 (16, 32, 48 and 128 pixels),
// and pandrik-48.png and pandrik-128.png, the desktop's icons that the install rules put under
// share/icons/hicolor.

#include "tools/skinimages/SkinImages.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "pdk_programicons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pdk_programicons FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<DecodedImage> sizes;
    for (int size : {16, 32, 48, 128})
        sizes.push_back(DrawProgramIcon(size));
    const auto icon = EncodeIco(sizes);
    if (!icon) {
        std::fprintf(stderr, "pdk_programicons: cannot encode the icon file\n");
        return 1;
    }
    if (!WriteFile(folder + "/128.ico", icon.value()))
        return 1;
    for (int size : {48, 128}) {
        const auto png = EncodePng(DrawProgramIcon(size));
        if (!png || !WriteFile(folder + "/pandrik-" + std::to_string(size) + ".png", png.value()))
            return 1;
    }
    return 0;
}
