// An exception thrown by a program's callback, through platform/, caught by the program again, in
// a build where each image carries its own C++ runtime and the unwinder is loaded by the first
// throw: the unwinder is not mapped before the throw, the exception arrives whole after it, and
// a second throw goes through the unwinder already loaded. Exit status 0 when all holds; the
// fault on the error output otherwise.

#include "platform/base/WinError.h"
#include "platform/reg/ComputedValues.h"
#include "platform/reg/Registry.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

struct ProbeError {
    int code = 0;
};

bool UnwinderMapped()
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    bool found = false;
    char line[512];
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, "libgcc_s") != nullptr;
    std::fclose(maps);
    return found;
}

// The value's computation throws; the registry call (platform/) is between it and the catch.
int ThrownCode(HKEY key)
{
    try {
        DWORD type = 0;
        BYTE data[64];
        DWORD size = sizeof data;
        RegQueryValueExW(key, u"Thrower", nullptr, &type, data, &size);
    } catch (const ProbeError& error) {
        return error.code;
    }
    return 0;
}

} // namespace

int main()
{
    if (UnwinderMapped()) {
        std::fprintf(stderr, "the unwinder is mapped before any throw\n");
        return 1;
    }
    static int next = 41;
    RegistryAddComputedValue(HKEY_CURRENT_USER, u"Software\\Unwinder Probe", u"Thrower",
        []() -> std::optional<RegComputedData> { throw ProbeError {++next}; });
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Unwinder Probe", 0, KEY_READ, &key)
        != ERROR_SUCCESS) {
        std::fprintf(stderr, "the probe's key does not open\n");
        return 1;
    }
    const int first = ThrownCode(key);
    const int second = ThrownCode(key);
    RegCloseKey(key);
    if (first != 42 || second != 43) {
        std::fprintf(stderr, "caught %d and %d, not 42 and 43\n", first, second);
        return 1;
    }
    if (!UnwinderMapped()) {
        std::fprintf(stderr, "the exceptions were caught without the shared unwinder\n");
        return 1;
    }
    return 0;
}
