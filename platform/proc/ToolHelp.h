#pragma once
// Snapshots of the process table and of one process's modules (the calls of "kernel32.dll" on
// the older Windows family), taken from the process table (platform/proc/ProcessTable.h) when the
// snapshot is made. szExeFile holds the executable's path, or the process's short name when its
// path cannot be read.

#include "platform/base/Handle.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
inline constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;

struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

inline constexpr DWORD MAX_MODULE_NAME32 = 255;

struct MODULEENTRY32W {
    DWORD dwSize;
    DWORD th32ModuleID;
    DWORD th32ProcessID;
    DWORD GlblcntUsage;
    DWORD ProccntUsage;
    BYTE* modBaseAddr;
    DWORD modBaseSize;
    HMODULE hModule;
    WCHAR szModule[MAX_MODULE_NAME32 + 1];
    WCHAR szExePath[MAX_PATH];
};
using LPMODULEENTRY32W = MODULEENTRY32W*;

// TH32CS_SNAPPROCESS: every process; TH32CS_SNAPMODULE: the modules of processId (0: this
// process). INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER for a process that does not exist
// or flags that ask for neither.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);

// The first and the next entry of a snapshot; FALSE with ERROR_NO_MORE_FILES after the last, and
// ERROR_INVALID_PARAMETER when dwSize is not the size of the entry. Paths longer than the entry's
// fields are cut and terminated.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Module32FirstW(HANDLE snapshot, LPMODULEENTRY32W entry);
BOOL Module32NextW(HANDLE snapshot, LPMODULEENTRY32W entry);
