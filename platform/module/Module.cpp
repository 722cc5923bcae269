#include "platform/module/Module.h"

#include "platform/base/CodePage.h"
#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/NativePath.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace {

// Names below this value are ordinals.
constexpr std::uintptr_t kOrdinalLimit = 0x10000;

struct BuiltinModule {
    std::vector<BuiltinExport> exports;
    std::vector<PdkModuleOrdinal> ordinals;
};

struct LoadedModule {
    const BuiltinModule* builtin = nullptr; // borrowed from the built-in table
    void* library = nullptr; // a dlopen handle, never closed (RTLD_NODELETE)
    int count = 0;
    std::string nativePath; // what dlopen was given
};

// Every shared object stays mapped once loaded: a window procedure, timer or static object of it
// may outlive the library's last reference, and an unmapped procedure is a crash.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

thread_local std::string t_lastLoadError;

struct ModuleState {
    std::mutex mutex;
    std::map<std::u16string, BuiltinModule> builtins; // keys upper case
    std::map<std::uintptr_t, LoadedModule> loaded; // by handle value
    std::map<std::u16string, std::uintptr_t> byName; // built-in names and native paths
    std::uintptr_t nextHandle = 1;
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

// The functions that add built-in modules, registered by static initialisers (so all of this is
// constant-initialised), and how many of them have run; under the mutex.
constexpr int kMaxBuiltinSources = 16;
std::mutex g_builtinSourcesMutex;
void (*g_builtinSources[kMaxBuiltinSources])() = {};
int g_builtinSourceCount = 0;
int g_builtinSourcesRun = 0;

// Runs the sources registered and not run yet, in order. The additions a source makes come back
// here on its thread and find it running.
void RunBuiltinSources()
{
    thread_local bool running = false;
    if (running)
        return;
    const std::lock_guard lock(g_builtinSourcesMutex);
    running = true;
    while (g_builtinSourcesRun < g_builtinSourceCount)
        g_builtinSources[g_builtinSourcesRun++]();
    running = false;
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
    RunBuiltinSources();
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    const std::u16string_view name(fileName);
    const std::u16string key = BuiltinKey(name);
    const auto builtin = state.builtins.find(key);
    if (builtin != state.builtins.end()) {
        return Acquire(state, key, [&] { return LoadedModule {&builtin->second, nullptr, 0, {}}; });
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
        // A library named relative to the current folder is known by its full path, as the
        // module's file name answers it: a server registers where it lies, and a later change of
        // the current folder neither loses it nor loads it twice.
        if (!native.empty() && native.front() != '/') {
            std::string current(4096, '\0');
            if (::getcwd(current.data(), current.size()))
                native = current.c_str() + std::string("/") + native;
        }
    }
    const HMODULE module = Acquire(state, Utf8ToWide(native), [&] {
        void* library = ::dlopen(native.c_str(), kOpenFlags);
        if (!library) {
            const char* reason = ::dlerror();
            t_lastLoadError = reason ? reason : native + ": cannot be loaded";
        }
        return LoadedModule {nullptr, library, 0, native};
    });
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    t_lastLoadError.clear();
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
    const auto ordinal = reinterpret_cast<std::uintptr_t>(procName);
    if (procName && ordinal < kOrdinalLimit) {
        if (found->second.builtin) {
            for (const PdkModuleOrdinal& entry : found->second.builtin->ordinals) {
                if (entry.ordinal == ordinal)
                    return entry.address;
            }
        } else if (const auto* table = static_cast<const PdkModuleOrdinal*>(
                       ::dlsym(found->second.library, kModuleOrdinalTable))) {
            for (; table->ordinal != 0; ++table) {
                if (table->ordinal == ordinal)
                    return table->address;
            }
        }
    } else if (procName) {
        if (found->second.builtin) {
            for (const BuiltinExport& entry : found->second.builtin->exports) {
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
        ::dlclose(found->second.library); // drops the reference; RTLD_NODELETE keeps the mapping
    state.loaded.erase(found);
    std::erase_if(state.byName, [value](const auto& entry) { return entry.second == value; });
    return TRUE;
}

void ModuleRegisterBuiltin(std::u16string_view name, std::vector<BuiltinExport> exports)
{
    RunBuiltinSources();
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    std::vector<BuiltinExport>& module = state.builtins[BuiltinKey(name)].exports;
    for (const BuiltinExport& added : exports) {
        std::erase_if(module,
            [&](const BuiltinExport& entry) { return std::strcmp(entry.name, added.name) == 0; });
        module.push_back(added);
    }
}

void ModuleRegisterBuiltinOrdinals(std::u16string_view name, std::vector<PdkModuleOrdinal> exports)
{
    RunBuiltinSources();
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    std::vector<PdkModuleOrdinal>& module = state.builtins[BuiltinKey(name)].ordinals;
    for (const PdkModuleOrdinal& added : exports) {
        if (added.ordinal == 0 || added.ordinal >= kOrdinalLimit)
            continue;
        std::erase_if(
            module, [&](const PdkModuleOrdinal& entry) { return entry.ordinal == added.ordinal; });
        module.push_back(added);
    }
}

void ModuleRegisterBuiltinSource(void (*add)())
{
    {
        const std::lock_guard lock(g_builtinSourcesMutex);
        if (g_builtinSourceCount < kMaxBuiltinSources) {
            g_builtinSources[g_builtinSourceCount++] = add;
            return;
        }
    }
    // More than foreseen: this one adds now, after those registered before it.
    RunBuiltinSources();
    add();
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int length = static_cast<int>(std::strlen(fileName));
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    const int converted = MultiByteToWideChar(CP_ACP, 0, fileName, length, wide.data(), length);
    if (converted <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    wide.resize(static_cast<std::size_t>(converted));
    return LoadLibraryW(wide.c_str());
}

namespace {

// The loader's record of the shared object an address lies in.
link_map* LinkMapOf(const void* address)
{
    Dl_info info {};
    link_map* map = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return map;
}

link_map* LinkMapOfHandle(void* library)
{
    link_map* map = nullptr;
    if (!library || ::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0)
        return nullptr;
    return map;
}

bool LookUpNativePath(HMODULE module, std::string& nativePath)
{
    const std::optional<std::string> path = ModuleNativePath(module);
    if (!path)
        return false;
    nativePath = *path;
    return true;
}

const bool kPathLookupSet = (SetModulePathLookup(&LookUpNativePath), true);

} // namespace

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module)
{
    if (module)
        *module = nullptr;
    if (!module || (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0 || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    link_map* target = LinkMapOf(name);
    Dl_info info {};
    if (!target || ::dladdr(name, &info) == 0 || !info.dli_fname) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    const bool counts = (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0;
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    for (auto& [value, loaded] : state.loaded) {
        if (loaded.library && LinkMapOfHandle(loaded.library) == target) {
            if (counts)
                ++loaded.count;
            *module = HandleOf(value);
            return TRUE;
        }
    }
    // A shared object loaded otherwise (linked into the program, or the program itself): a new
    // entry over a handle of our own to it.
    const bool isProgram = target == LinkMapOfHandle(::dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD));
    void* library = isProgram ? ::dlopen(nullptr, RTLD_NOW)
                              : ::dlopen(info.dli_fname, kOpenFlags | RTLD_NOLOAD);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    std::string nativePath = info.dli_fname;
    if (isProgram) {
        std::string program(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
        if (length > 0 && std::size_t(length) < program.size())
            nativePath.assign(program.data(), std::size_t(length));
    }
    const std::uintptr_t value = state.nextHandle++;
    state.loaded.emplace(value, LoadedModule {nullptr, library, 1, nativePath});
    state.byName.emplace(Utf8ToWide(nativePath), value);
    *module = HandleOf(value);
    return TRUE;
}

std::optional<std::string> ModuleNativePath(HMODULE module)
{
    ModuleState& state = State();
    const std::lock_guard lock(state.mutex);
    const auto found = state.loaded.find(ValueOf(module));
    if (found == state.loaded.end() || !found->second.library)
        return std::nullopt;
    return found->second.nativePath;
}

std::string ModuleLastLoadError()
{
    return t_lastLoadError;
}
