// Orbund, the update center: installs the window backend of the display and runs the tray
// program. Its one command-line word is "/n" (or "-n"): check once, interactively, treating the
// program's folder as an installation medium, then end.

#include "updater/UpdateProgram.h"

#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/x11/DisplayBackend.h"

#include <cstdio>
#include <string>

#ifndef PDK_UPDATE_HOSTS
#define PDK_UPDATE_HOSTS ""
#endif

int main(int argc, char** argv)
{
    std::string error;
    if (!InstallDisplayBackend(&error)) {
        std::fprintf(stderr, "Orbund: %s\n", error.c_str());
        return 1;
    }
    char16_t path[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    orbund::ProgramSetup setup;
    setup.programPath = WideToUtf8(std::u16string_view(path, length));
    setup.word = argc > 1 ? argv[1] : "";
    setup.defaultHosts = PDK_UPDATE_HOSTS;
    setup.journalPath = orbund::DefaultJournalPath();
    return orbund::RunUpdateCenter(setup);
}
