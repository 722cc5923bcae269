#pragma once
// The Windows version this platform reports: the NT family, 5.1, unless a test sets another, so
// that code choosing between the Windows families can be run down either way.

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
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

// FALSE with ERROR_INVALID_PARAMETER when dwOSVersionInfoSize is not the structure's size.
BOOL GetVersionExW(LPOSVERSIONINFOW info);

// Sets the reported family and version; the test reset restores NT 5.1.
void SystemVersionSet(DWORD platformId, DWORD major, DWORD minor);
