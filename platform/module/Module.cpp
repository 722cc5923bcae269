#include "platform/module/Module.h"

#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <dlfcn.h>

namespace {

struct LoadedModule {
    const std::vector<BuiltinExport>* builtin = nullptr; // borrowed from the built-in table
    void* library = nullptr; // a dlopen handle
    int count = 0;
};

struct ModuleState {
    std::mutex mutex;
    std::map<std::u16string, std::vector<BuiltinExport>> builtins; // keys upper case
    std::map<std::uintptr_t, LoadedModule> loaded; // by handle value
    std::map<std::u16string, std::uintptr_t> byName; // built-in names and native paths
    std::uintptr_t nextHandle = 1;
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

std::u16string BuiltinKey(std::u16string_view name)
{
    std::u16string key = AsciiUpperCopy(PathFileName(name));
    if (key.find(u'.') == std::u16string::npos)
        key += u".DLL";
    return key;
}

HMODULE HandleOf(std::uintptr_t value)
{
    return reinterpret_cast<HMODULE>(value * 16);
}

std::uintptr_t ValueOf(HMODULE module)
{
    return reinterpret_cast<std::uintptr_t>(module) / 16;
}

// Finds or adds the loaded module under `name`; `load` makes a new one.
template <typename Load> HMODULE Acquire(ModuleState& state, const std::u16string& name, Load load)
{
    const auto known = state.byName.find(name);
    if (known != state.byName.end()) {
        ++state.loaded[known->second].count;
        return HandleOf(known->second);
    }
    LoadedModule module = load();
    if (!module.builtin && !module.library)
        return nullptr;
    module.count = 1;
    const std::uintptr_t value = state.nextHandle++;
    state.loaded.emplace(value, module);
    state.byName.emplace(name, value);
    return HandleOf(value);
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    const std::u16string_view name(fileName);
    const std::u16string key = BuiltinKey(name);
    const auto builtin = state.builtins.find(key);
    if (builtin != state.builtins.end()) {
        return Acquire(state, key, [&] { return LoadedModule {&builtin->second, nullptr, 0}; });
    }
    const bool hasFolder = name.find_first_of(u"\\/:") != std::u16string_view::npos;
    std::string native = WideToUtf8(name);
    if (hasFolder) {
        const std::optional<std::string> mapped = NativePath(name);
        if (!mapped) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        native = *mapped;
    }
    const HMODULE module = Acquire(state, Utf8ToWide(native), [&] {
        return LoadedModule {nullptr, ::dlopen(native.c_str(), RTLD_NOW), 0};
    });
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    const auto found = state.loaded.find(ValueOf(module));
    if (found == state.loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (procName) {
        if (found->second.builtin) {
            for (const BuiltinExport& entry : *found->second.builtin) {
                if (std::strcmp(entry.name, procName) == 0)
                    return entry.address;
            }
        } else if (void* symbol = ::dlsym(found->second.library, procName)) {
            return reinterpret_cast<FARPROC>(symbol);
        }
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    const std::uintptr_t value = ValueOf(module);
    const auto found = state.loaded.find(value);
    if (found == state.loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--found->second.count > 0)
        return TRUE;
    if (found->second.library)
        ::dlclose(found->second.library);
    state.loaded.erase(found);
    std::erase_if(state.byName, [value](const auto& entry) { return entry.second == value; });
    return TRUE;
}

void ModuleRegisterBuiltin(std::u16string_view name, std::vector<BuiltinExport> exports)
{
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    state.builtins[BuiltinKey(name)] = std::move(exports);
}
