#pragma once
// Modules bound at run time by name. The program's own modules (the system libraries that callers
// name, such as "MSIMG32.DLL" and "USER32.DLL") are tables of platform functions registered by the
// areas that implement them, matched by file name ignoring case and any folder; any other name is
// opened as a shared object. FreeLibrary undoes one LoadLibraryW.

#include "platform/base/WinTypes.h"

#include <string_view>

using FARPROC = void (*)();

HMODULE LoadLibraryW(const WCHAR* fileName);
BOOL FreeLibrary(HMODULE module);
// Null (ERROR_PROC_NOT_FOUND) when the module does not export the name.
FARPROC GetProcAddress(HMODULE module, const char* name);

// Adds an export to one of the program's own modules (made when first named); an area calls it
// from a static initialiser in the file that implements the function.
void RegisterBuiltinExport(std::u16string_view module, std::string_view name, FARPROC function);

// A function of a known type as FARPROC, and back.
template <typename F> FARPROC AsFarProc(F* function)
{
    return reinterpret_cast<FARPROC>(function);
}
template <typename F> F* FromFarProc(FARPROC function)
{
    return reinterpret_cast<F*>(function);
}
