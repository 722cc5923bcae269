// Vistrel: installs and removes the product's integrations as its command line and the
// description file beside it say, one report line per item on standard output.

#include "installer/vistrel/Installer.h"

#include "platform/fs/FileApi.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    vistrel::Options options;
    char16_t own[4096] = {};
    const DWORD size = GetModuleFileNameW(nullptr, own, 4096);
    options.programPath.assign(own, size);
    return vistrel::RunVistrel(arguments, options, std::cout);
}
