// Pandrik, the dictionary program: installs the window backend of the display, makes the
// application's process-wide objects in their order and runs the application until its main
// frame closes. Its folder is the program folder (the skin, the dictionaries, the language packs
// and the icons beside it).

#include "app/shell/Application.h"
#include "platform/x11/DisplayBackend.h"

#include <cstdio>
#include <memory>
#include <string>

int main()
{
    std::string error;
    if (!InstallDisplayBackend(&error)) {
        std::fprintf(stderr, "Pandrik: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<CPdkApplication> application = CreateApplication();
    return RunApplication(*application);
}
