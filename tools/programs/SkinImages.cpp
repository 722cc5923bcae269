// pdk_skinimages FOLDER: draws the images of the sample skin as PNG files into the skin folder
// FOLDER (its images/ folder created beforehand by the build), so no picture of the skin is
// committed. pdk_skinimages --icons FOLDER: draws the dictionary icons (".icx", PNG inside) into
// the program folder's skin/ folder FOLDER.

#include "tools/skinimages/SkinImages.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const bool icons = argc == 3 && std::string(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: pdk_skinimages [--icons] FOLDER\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    for (const SkinImage& drawn : icons ? DrawDictionaryIcons() : DrawSampleSkinImages()) {
        const auto bytes = EncodePng(drawn.image);
        if (!bytes) {
            std::fprintf(stderr, "pdk_skinimages: cannot encode %s\n", drawn.name.c_str());
            return 1;
        }
        const std::string path = std::string(folder) + "/" + drawn.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.value().data()), std::streamsize(bytes.value().size()));
        if (!out) {
            std::fprintf(stderr, "pdk_skinimages: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
