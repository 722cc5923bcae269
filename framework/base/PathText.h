#pragma once
// Paths as text. '/' counts as a separator like '\\'; what is appended is '\\'. New texts are
// allocated as KvAlloc.h says and freed by the caller (KvFree).

#include "platform/base/WinTypes.h"

bool AppendBackslashW(WCHAR* path); // in place; the buffer must hold one more unit
bool AppendBackslashA(char* path);
WCHAR* GetParentFolderW(const WCHAR* path); // new copy cut before the last separator
char* GetParentFolderA(const char* path);
// For a path that begins with two separators ("\\server\share\folder\name" or the native
// "//server/share/folder/name"): server, share, folder and name, each written into its buffer of
// size units (nullptr to skip it), cut to fit. Other paths leave all untouched.
void SplitUncPathW(
    const WCHAR* path, WCHAR* server, WCHAR* share, WCHAR* folder, WCHAR* name, INT size);
void SplitUncPathA(const char* path, char* server, char* share, char* folder, char* name, INT size);
WCHAR* EscapeColons(const WCHAR* text); // new copy with '\\' before every ':'
WCHAR* DoubleBackslashes(const WCHAR* text); // new copy with every '\\' doubled
void UndoubleBackslashes(WCHAR* text); // in place, each "\\\\" becomes one '\\'
