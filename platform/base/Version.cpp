/*
 * Fills in a version structure from g_version, which starts as 5.1 and is replaced by
 * SetReportedVersion. Both functions take the mutex to reach it, and the registered reset sets 5.1
 * again.
 */
#include "platform/base/Version.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"

#include <mutex>

namespace {

struct ReportedVersion {
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD major = 5;
    DWORD minor = 1;
};

std::mutex g_mutex;
ReportedVersion g_version;

const bool kResetRegistered = [] {
    PlatformRegisterReset([] { SetReportedVersion(VER_PLATFORM_WIN32_NT, 5, 1); });
    return true;
}();

} // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ReportedVersion version;
    {
        // Copies all three fields under one lock, so a caller never sees the major number of one
        // setting with the minor of another.
        std::lock_guard lock(g_mutex);
        version = g_version;
    }
    *info = OSVERSIONINFOW {};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    // Stays 2600 whichever version is set.
    info->dwBuildNumber = 2600;
    info->dwPlatformId = version.platformId;
    return TRUE;
}

void SetReportedVersion(DWORD platformId, DWORD major, DWORD minor)
{
    std::lock_guard lock(g_mutex);
    g_version = ReportedVersion {platformId, major, minor};
}
