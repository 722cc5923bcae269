// pdk_ldpack FOLDER TARGET: packs a skin folder into one "LD" container. Run at build time, so
// skins and test fixtures are kept as plain files and never committed packed.

#include "platform/base/Utf.h"
#include "tools/ldbuilder/LdFolderPacker.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pdk_ldpack FOLDER TARGET\n");
        return 2;
    }
    const auto packed = LdPackFolderToFile(Utf8ToWide(argv[1]), Utf8ToWide(argv[2]));
    if (!packed) {
        std::fprintf(stderr, "pdk_ldpack: %s\n", packed.error().c_str());
        return 1;
    }
    return 0;
}
