/*
 * Keeps one reported version behind a mutex, which SystemVersionSet replaces and GetVersionExW
 * copies out. The build number is a constant and doesn't follow the version set.
 */
#include "platform/sysinfo/Version.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"

#include <mutex>

namespace {

struct ReportedVersion {
    DWORD platformId;
    DWORD major;
    DWORD minor;
};

constexpr ReportedVersion kDefault {VER_PLATFORM_WIN32_NT, 5, 1};
constexpr DWORD kBuildNumber = 2600;

std::mutex g_mutex;
ReportedVersion g_version = kDefault;

// Initialising this constant registers the reset during start-up, without a call from elsewhere;
// the value itself is not read here.
const bool g_registered = [] {
    PlatformRegisterReset(
        [] { SystemVersionSet(kDefault.platformId, kDefault.major, kDefault.minor); });
    return true;
}();

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ReportedVersion version {};
    {
        // Copying the whole structure under the lock keeps the family and both numbers from the
        // same SystemVersionSet call.
        const std::lock_guard lock(g_mutex);
        version = g_version;
    }
    *info = OSVERSIONINFOW {};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = kBuildNumber;
    info->dwPlatformId = version.platformId;
    return TRUE;
}

void SystemVersionSet(DWORD platformId, DWORD major, DWORD minor)
{
    const std::lock_guard lock(g_mutex);
    g_version = ReportedVersion {platformId, major, minor};
}
