#pragma once
// Running processes and their modules, the search for the process that holds a file, and the
// deleting loop that asks the skin what to do while a file is held. One of two families serves
// the lists, chosen by InitProcessApi from the reported Windows version: on the NT family the
// process list comes from the performance data and module lists from "psapi.dll"; otherwise both
// come from the tool-help snapshots of "kernel32.dll".
//
// Process map: CKvMapStringToString from the process id ("%u") to the executable's file name.
// Module list: CKvPointerArray of owned UTF-16 paths in upper case.

#include "framework/base/CKvMapStringToString.h"
#include "framework/base/CKvPointerArray.h"
#include "platform/base/WinTypes.h"

// Sets up the family (freeing an earlier set-up first). On NT the result is whether the debug
// privilege could be enabled; otherwise true.
bool InitProcessApi();
// Frees the family's library and clears the state; the result is whether the library was freed.
bool FreeProcessApi();
bool EnableDebugPrivilege(HANDLE token);

// Fill the map (emptied first). The perf-data reader checks every offset against the data it got.
void EnumProcessesPerfData(CKvMapStringToString* processes);
bool EnumProcessesToolhelp(CKvMapStringToString* processes);

// Fill the list (emptied first) with the upper-cased module paths of a process (0: this one);
// true when at least one was added.
bool EnumProcessModulesPsapi(DWORD processId, CKvPointerArray* modules);
bool EnumProcessModulesToolhelp(DWORD processId, CKvPointerArray* modules);

// Puts id -> name of each process of `processes` that has `file` loaded into `holders`; true when
// there is at least one. Paths compare by their canonical form, ignoring case.
bool FindProcessesWithModuleW(
    CKvMapStringToString* processes, CKvMapStringToString* holders, const WCHAR* file);
bool FindProcessesWithModuleA(
    CKvMapStringToString* processes, CKvMapStringToString* holders, const char* file);

// The id of the first process holding the file, 0 when none does.
DWORD GetProcessUsingFileW(const WCHAR* file, CKvMapStringToString* processes);
DWORD GetProcessUsingFileA(const char* file, CKvMapStringToString* processes);

// Deletes the file. When the delete is refused (access denied) and another process holds the
// file, the script variables "error" (5) and "processName" are set and the event
// "onSystemFileDeleteError" fired; the delete is tried again until it succeeds, no action handles
// the event, or the script context is 2 (the user gave up). A file held only by this process, or
// by none, ends the loop at once.
void DeleteFileWithEventW(const WCHAR* path);
void DeleteFileWithEventA(const char* path);
