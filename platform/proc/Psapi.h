#pragma once
// The module list of a process as "psapi.dll" offers it on the NT family, over the process table
// (platform/proc/ProcessTable.h). A process handle comes from OpenProcess, or is the pseudo
// handle of GetCurrentProcess (platform/proc/Process.h). Module handles name the entries of the
// list read by the last EnumProcessModules of that process handle (1 is its first module).

#include "platform/base/Handle.h"
#include "platform/base/WinTypes.h"

// Fills `modules` with as many module handles as `bytes` holds and sets `bytesNeeded` to the room
// the whole list needs.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD bytesNeeded);

// The path of a module of the list, cut to size - 1 characters and terminated; the characters
// written, 0 on failure (ERROR_INVALID_HANDLE for an unknown module).
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);
