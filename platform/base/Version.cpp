#include "platform/base/Version.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"

#include <atomic>

namespace {

struct ReportedVersion {
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD major = 5;
    DWORD minor = 1;
};

std::atomic<ReportedVersion> g_version {ReportedVersion {}};

const bool kResetRegistered = [] {
    PlatformRegisterReset([] { g_version = ReportedVersion {}; });
    return true;
}();

} // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ReportedVersion version = g_version;
    *info = OSVERSIONINFOW {};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = version.platformId;
    return TRUE;
}

void SetReportedVersion(DWORD platformId, DWORD major, DWORD minor)
{
    g_version = ReportedVersion {platformId, major, minor};
}
