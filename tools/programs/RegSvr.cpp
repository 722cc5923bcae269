// pdkregsvr: registers a library, as "regsvr32.exe" does for the programs that ask for it. It
// loads the library and calls its registration export ("DllRegisterServer", or with /u
// "DllUnregisterServer"); the exit code tells the caller how that went: 0 done, 1 bad arguments,
// 3 the library does not load, 4 it has no such export, 5 the export reported a failure. With /s
// nothing is written to the diagnostic output.

#include "platform/base/Utf.h"
#include "platform/base/WinTypes.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using RegistrationExport = HRESULT (*)();

int Fail(bool silent, int code, const char* message, const std::string& library)
{
    if (!silent)
        std::fprintf(stderr, "pdkregsvr: %s: %s\n", library.c_str(), message);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    bool silent = false;
    bool unregister = false;
    std::string library;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "/s") == 0 || std::strcmp(argv[index], "-s") == 0)
            silent = true;
        else if (std::strcmp(argv[index], "/u") == 0 || std::strcmp(argv[index], "-u") == 0)
            unregister = true;
        else if (library.empty())
            library = argv[index];
        else
            return Fail(silent, 1, "more than one library named", argv[index]);
    }
    if (library.empty())
        return Fail(silent, 1, "no library named", "");
    const std::u16string wide = Utf8ToWide(library);
    const HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) {
        const std::string reason = "cannot be loaded (" + ModuleLastLoadError() + ")";
        return Fail(silent, 3, reason.c_str(), library);
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto registration = reinterpret_cast<RegistrationExport>(GetProcAddress(module, name));
    if (!registration) {
        FreeLibrary(module);
        return Fail(silent, 4, "has no registration export", library);
    }
    const HRESULT result = registration();
    FreeLibrary(module);
    if (result < 0)
        return Fail(silent, 5, "its registration failed", library);
    return 0;
}
