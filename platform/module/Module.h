#pragma once
// Modules: LoadLibraryW, GetProcAddress and FreeLibrary over shared objects. A module name is
// first looked up among the built-in modules (system libraries of the Windows family whose calls
// this platform provides itself, such as "psapi.dll"; names compare ignoring ASCII case, and a
// name without an extension gets ".dll"), then loaded as a real shared object by the name as
// given (no ".dll" to ".so" mapping; dlopen with RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE; a path is
// mapped like every path). Loading one module twice gives the same handle and counts;
// FreeLibrary forgets the handle after the last, but a shared object is never unmapped: a
// library's window procedures, timers and static objects may outlive its last object.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Any function; callers cast it to the export's own type.
using FARPROC = void (*)();

// ERROR_MOD_NOT_FOUND when the name is neither a built-in module nor a loadable shared object.
HMODULE LoadLibraryW(LPCWSTR fileName);

// The same for a name in the ANSI code page (CP_ACP), converted as the file calls' A forms do.
HMODULE LoadLibraryA(LPCSTR fileName);

// ERROR_PROC_NOT_FOUND when the module has no such export, ERROR_INVALID_HANDLE for a handle
// that is not loaded. A `procName` whose value is below 0x10000 is an ordinal (MAKEORDINAL):
// looked up in the built-in module's ordinals, or in the table a shared object exports under
// the name "PdkModuleOrdinals" (PdkModuleOrdinal pairs ended by ordinal 0).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// One export by number; a table of them ends with ordinal 0.
struct PdkModuleOrdinal {
    std::uintptr_t ordinal;
    FARPROC address;
};
// The name a shared object exports its ordinal table under (extern "C").
inline constexpr char kModuleOrdinalTable[] = "PdkModuleOrdinals";
// An ordinal as GetProcAddress takes it.
inline LPCSTR MAKEORDINAL(unsigned ordinal)
{
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(ordinal & 0xFFFF));
}

BOOL FreeLibrary(HMODULE module);

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// Only GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS (`name` is then any address): the handle of the
// shared object the address lies in, the one LoadLibraryW gave when it loaded it, else a new
// handle for it. Counts a reference unless UNCHANGED_REFCOUNT is given. ERROR_MOD_NOT_FOUND for
// an address in no module.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);

// The native path a loaded shared object was opened from; none for built-in modules and unknown
// handles. GetModuleFileNameW answers it for such a handle.
std::optional<std::string> ModuleNativePath(HMODULE module);

// The loader's reason (dlerror's text) for the calling thread's last failed load; empty after a
// success.
std::string ModuleLastLoadError();
struct BuiltinExport {
    const char* name;
    FARPROC address;
};

// Adds exports to a built-in module (its file name, e.g. "psapi.dll"), made when first named; an
// export already there under the same name is replaced. Several areas may add to one module
// ("USER32.DLL"), each from the file that implements the functions (see
// ModuleRegisterBuiltinSource).
void ModuleRegisterBuiltin(std::u16string_view name, std::vector<BuiltinExport> exports);
// Adds exports by ordinal to a built-in module; an ordinal already there is replaced.
void ModuleRegisterBuiltinOrdinals(std::u16string_view name, std::vector<PdkModuleOrdinal> exports);
// Registers a function that adds built-in modules (with the two calls above), for the static
// initialiser of an area that provides some: the functions run once each, in the order
// registered, before the first module is loaded or added, so a program that binds nothing by
// name makes no table at start.
void ModuleRegisterBuiltinSource(void (*add)());

// The address of any function as an export.
template <typename Function> FARPROC AsExport(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// An export back as a function of its known type.
template <typename Function> Function* FromFarProc(FARPROC function)
{
    return reinterpret_cast<Function*>(function);
}
