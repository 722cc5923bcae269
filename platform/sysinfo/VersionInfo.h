#pragma once
// Version information of a file: our programs carry their four version numbers in an ELF note
// (written by the build from the project's version); other files have none. The version block
// that GetFileVersionInfoW fills holds the fixed file information, which VerQueryValueW finds
// under "\".

#include "platform/base/WinTypes.h"

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS; // major << 16 | minor
    DWORD dwFileVersionLS; // build << 16 | revision
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The size of the file's version block; 0 (ERROR_RESOURCE_TYPE_NOT_FOUND, 1813) when the file
// has no version information, or the file error when it cannot be read. `handle` is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);

// Fills the version block (size at least GetFileVersionInfoSizeW's answer).
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);

// "\" gives the block's VS_FIXEDFILEINFO; other names are not found (FALSE).
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
