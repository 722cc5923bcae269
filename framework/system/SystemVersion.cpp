#include "framework/system/SystemVersion.h"

#include "platform/sysinfo/Version.h"

namespace {

OSVERSIONINFOW Version()
{
    OSVERSIONINFOW info {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info))
        info = OSVERSIONINFOW {};
    return info;
}

} // namespace

bool IsWindowsNT()
{
    return Version().dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool IsWindowsXP()
{
    const OSVERSIONINFOW info = Version();
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT
        && (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1));
}

bool IsWindows2000()
{
    const OSVERSIONINFOW info = Version();
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 5
        && info.dwMinorVersion == 0;
}
