#pragma once
// The system version the program reports to itself: Windows NT 5.1 unless a test sets another.

#include "platform/base/WinTypes.h"

inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

// FALSE (ERROR_INVALID_PARAMETER) unless dwOSVersionInfoSize is the structure's size.
BOOL GetVersionExW(OSVERSIONINFOW* info);
// What GetVersionExW reports from now on (reset to NT 5.1 between tests).
void SetReportedVersion(DWORD platformId, DWORD major, DWORD minor);
