/*
 * Keeps one locked table with two kinds of module. RegisterBuiltinExport fills the builtins;
 * LoadLibraryW looks there first and turns to dlopen only for a name not among them. A handle is
 * the address of a LoadedModule, so a module keeps one handle while it stays loaded, and
 * FreeLibrary and GetProcAddress look the handle up in the table before they use it. The loads
 * field counts the LoadLibraryW calls not yet undone.
 */
#include "platform/base/Module.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct LoadedModule {
    // Exports of one of the program's own modules; empty for a shared object.
    std::map<std::string, FARPROC, std::less<>> exports;
    void* sharedObject = nullptr;
    bool builtin = false;
    int loads = 0;
};

struct ModuleTable {
    std::mutex mutex;
    // Own modules by upper-case file name; they live for the whole run.
    std::map<std::u16string, std::unique_ptr<LoadedModule>, std::less<>> builtins;
    std::map<HMODULE, std::unique_ptr<LoadedModule>> sharedObjects;
};

ModuleTable& Table()
{
    // Made on first use, since static initialisers in other files may register before this file's
    // own have run, and never deleted, so it is still there for code that runs at exit.
    static ModuleTable* table = new ModuleTable;
    return *table;
}

std::u16string BuiltinKey(std::u16string_view name)
{
    const std::size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos)
        name = name.substr(slash + 1);
    std::u16string key(name);
    for (char16_t& c : key)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    if (key.find(u'.') == std::u16string::npos)
        key += u".DLL";
    return key;
}

HMODULE HandleOf(LoadedModule* module)
{
    return reinterpret_cast<HMODULE>(module);
}

// The handle is only compared, so an unknown value is not dereferenced. A builtin whose count is 0
// is refused: its entry stays in the table, but the handle works again only after another load.
LoadedModule* FindLoaded(ModuleTable& table, HMODULE handle)
{
    for (auto& [name, module] : table.builtins)
        if (HandleOf(module.get()) == handle)
            return module->loads > 0 ? module.get() : nullptr;
    const auto found = table.sharedObjects.find(handle);
    return found == table.sharedObjects.end() ? nullptr : found->second.get();
}

} // namespace

HMODULE LoadLibraryW(const WCHAR* fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto builtin = table.builtins.find(BuiltinKey(fileName));
    if (builtin != table.builtins.end()) {
        ++builtin->second->loads;
        return HandleOf(builtin->second.get());
    }
    void* sharedObject = dlopen(WideToUtf8(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!sharedObject) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // dlopen returns the same pointer for an object already open, so one opened under two names
    // still has a single entry.
    for (auto& [handle, module] : table.sharedObjects)
        if (module->sharedObject == sharedObject) {
            dlclose(sharedObject); // dlopen counted it; our count stands for it
            ++module->loads;
            return handle;
        }
    auto module = std::make_unique<LoadedModule>();
    module->sharedObject = sharedObject;
    module->loads = 1;
    // Taken before the move below empties module; the object itself stays at this address.
    const HMODULE handle = HandleOf(module.get());
    table.sharedObjects.emplace(handle, std::move(module));
    return handle;
}

BOOL FreeLibrary(HMODULE handle)
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    LoadedModule* module = FindLoaded(table, handle);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--module->loads > 0 || module->builtin)
        return TRUE;
    // Must come before the erase, which destroys the module that holds the pointer.
    dlclose(module->sharedObject);
    table.sharedObjects.erase(handle);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, const char* name)
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    LoadedModule* module = FindLoaded(table, handle);
    if (!module || !name) {
        SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (module->builtin) {
        const auto found = module->exports.find(std::string_view(name));
        if (found != module->exports.end())
            return found->second;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(module->sharedObject, name);
    if (!symbol)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

void RegisterBuiltinExport(std::u16string_view moduleName, std::string_view name, FARPROC function)
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    std::unique_ptr<LoadedModule>& module = table.builtins[BuiltinKey(moduleName)];
    if (!module) {
        module = std::make_unique<LoadedModule>();
        module->builtin = true;
    }
    module->exports[std::string(name)] = function;
}
