#pragma once
// Modules: LoadLibraryW, GetProcAddress and FreeLibrary over shared objects. A module name is
// first looked up among the built-in modules (system libraries of the Windows family whose calls
// this platform provides itself, such as "psapi.dll"; names compare ignoring ASCII case, and a
// name without an extension gets ".dll"), then loaded as a real shared object (dlopen with
// RTLD_NOW; a path is mapped like every path). Loading one module twice gives the same handle
// and counts; FreeLibrary unloads it after the last.

#include "platform/base/WinTypes.h"

#include <string_view>
#include <vector>

// Any function; callers cast it to the export's own type.
using FARPROC = void (*)();

// ERROR_MOD_NOT_FOUND when the name is neither a built-in module nor a loadable shared object.
HMODULE LoadLibraryW(LPCWSTR fileName);

// ERROR_PROC_NOT_FOUND when the module has no such export, ERROR_INVALID_HANDLE for a handle
// that is not loaded.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

BOOL FreeLibrary(HMODULE module);

struct BuiltinExport {
    const char* name;
    FARPROC address;
};

// Adds a built-in module (its file name, e.g. "psapi.dll") with its exports; a second call for
// the same name replaces the exports. Platform areas call it from a static initialiser.
void ModuleRegisterBuiltin(std::u16string_view name, std::vector<BuiltinExport> exports);

// The address of any function as an export.
template <typename Function> FARPROC AsExport(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}
