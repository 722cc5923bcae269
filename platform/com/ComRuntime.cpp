/*
 * Turns a class identifier into a live object and keeps the process-wide tables this needs.
 * CoCreateInstance asks CoGetClassObject for a factory, which tries the registered objects, then
 * the built-in factories, then ServerClassObject, which reads the registry and loads a library. A
 * thread must have called CoInitializeEx first, since the count is kept per thread. The tables are
 * shared by all threads under one mutex, which is let go before calls into class objects,
 * factories or libraries, because these may call back into the runtime.
 */
#include "platform/com/Com.h"

#include "platform/base/Platform.h"
#include "platform/base/Utf.h"
#include "platform/fs/NativePath.h"
#include "platform/module/Module.h"
#include "platform/reg/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

struct ThreadState {
    int count = 0;
    DWORD model = 0;
};

// One copy for each thread, so it is used without the mutex, and a thread that initialises itself
// does nothing for another.
thread_local ThreadState t_thread;

struct RegisteredClass {
    CLSID clsid;
    IUnknown* object; // a reference held until revoked
    DWORD cookie;
};

// The mutex guards the other fields. It is not recursive, so a thread holding it must not call a
// function here that locks it again.
struct RuntimeState {
    std::mutex mutex;
    // Newest first: CoGetClassObject takes the first match.
    std::vector<RegisteredClass> registered;
    DWORD nextCookie = 1;
    std::vector<std::pair<CLSID, BuiltinClassFactory>> builtins;
    // Entries are added and not removed, so a handle copied out under the lock can be used after
    // it is released.
    std::map<std::u16string, HMODULE> servers; // native path -> loaded library
};

RuntimeState& State()
{
    static RuntimeState* state = new RuntimeState; // outlives every static object using it
    return *state;
}

std::string GuidText(REFGUID guid)
{
    OLECHAR text[39];
    StringFromGUID2(guid, text, 39);
    return WideToUtf8(text);
}

void Diagnose(REFCLSID clsid, const std::string& reason)
{
    std::fprintf(stderr, "cannot create class %s: %s\n", GuidText(clsid).c_str(), reason.c_str());
}

// A string value of HKEY_CLASSES_ROOT; none when missing or not text.
std::optional<std::u16string> ReadClassesText(const std::u16string& keyPath, LPCWSTR valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::u16string> text;
    // The first query gives only type and size. The buffer gets one character more than the size
    // needs, so a value stored without its NUL fits too.
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS
        && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::u16string buffer(size / sizeof(char16_t) + 1, u'\0');
        DWORD bytes = DWORD(buffer.size() * sizeof(char16_t));
        if (RegQueryValueExW(key, valueName, nullptr, &type,
                reinterpret_cast<BYTE*>(buffer.data()), &bytes)
            == ERROR_SUCCESS) {
            // Cuts the buffer to what was read and drops trailing NULs. "ab" stored with its NUL
            // has 6 bytes: the buffer starts at 4 characters, is cut to 3 and ends as 2.
            buffer.resize(std::min<std::size_t>(buffer.size(), bytes / sizeof(char16_t)));
            while (!buffer.empty() && buffer.back() == u'\0')
                buffer.pop_back();
            text = std::move(buffer);
        }
    }
    RegCloseKey(key);
    return text;
}

std::u16string ClassKey(REFCLSID clsid)
{
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    return std::u16string(u"CLSID\\") + text;
}

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFunction = HRESULT (*)();

// The class factory of a registered in-process server.
HRESULT ServerClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // A null value name reads the key's default value, where ComRegisterClass puts the library
    // path.
    const std::optional<std::u16string> path
        = ReadClassesText(ClassKey(clsid) + u"\\InprocServer32", nullptr);
    if (!path || path->empty()) {
        Diagnose(clsid, "not registered (no InprocServer32 path)");
        return REGDB_E_CLASSNOTREG;
    }
    const std::optional<std::string> native = NativePath(*path);
    struct stat status {};
    // The file is looked for before loading, so that a missing library and one that fails to load
    // get different codes. A path with no native form counts as missing.
    if (!native || ::stat(native->c_str(), &status) != 0) {
        Diagnose(clsid, "library " + WideToUtf8(*path) + " not found");
        return CO_E_DLLNOTFOUND;
    }
    RuntimeState& state = State();
    HMODULE library = nullptr;
    {
        const std::lock_guard lock(state.mutex);
        // The key is the native path, so classes registered with the same library share one handle
        // even when their registered spellings differ but map to one path.
        const auto known = state.servers.find(Utf8ToWide(*native));
        if (known != state.servers.end())
            library = known->second;
    }
    if (!library) {
        // Loaded without the lock, because the library's own initialisers run here and may call
        // the runtime.
        library = LoadLibraryW(path->c_str());
        if (!library) {
            Diagnose(clsid, "library " + WideToUtf8(*path) + " cannot be loaded: "
                    + ModuleLastLoadError());
            return CO_E_ERRORINDLL;
        }
        const std::lock_guard lock(state.mutex);
        // If another thread stored the same path in the meantime, emplace keeps that entry; this
        // call goes on with its own handle.
        state.servers.emplace(Utf8ToWide(*native), library);
    }
    const auto getClassObject
        = FromFarProc<HRESULT(REFCLSID, REFIID, void**)>(GetProcAddress(library, "DllGetClassObject"));
    if (!getClassObject) {
        Diagnose(clsid, "library " + WideToUtf8(*path) + " has no DllGetClassObject");
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    const HRESULT result = getClassObject(clsid, iid, object);
    if (FAILED(result)) {
        // CoGetClassObject promises a null `*object` on failure, so whatever a refusing library
        // left there is dropped.
        if (*object)
            *object = nullptr;
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(result));
        Diagnose(clsid, "library " + WideToUtf8(*path) + " refused the class (" + code + ")");
    }
    return result;
}

// Releases the registered class objects and clears the state of the calling thread only. Built-in
// classes, loaded libraries and the cookie counter stay; as the counter goes on, a cookie from
// before the reset does not match the next registrations.
void ResetRuntime()
{
    RuntimeState& state = State();
    std::vector<IUnknown*> released;
    {
        const std::lock_guard lock(state.mutex);
        for (const RegisteredClass& entry : state.registered)
            released.push_back(entry.object);
        state.registered.clear();
    }
    // Released after the lock is gone, since a last Release runs a destructor that may call back
    // into the runtime.
    for (IUnknown* object : released)
        object->Release();
    t_thread = ThreadState {};
}

// Initialising this constant hands ResetRuntime to PlatformRegisterReset; the comma expression
// then gives the value true.
[[maybe_unused]] const bool kResetRegistered = (PlatformRegisterReset(&ResetRuntime), true);

} // namespace

HRESULT CoInitializeEx(void*, DWORD model)
{
    // Only the apartment bit is compared, so other flags cause no conflict: 0x2 and 0x2 | 0x4 =
    // 0x6 both give 0x2, while COINIT_MULTITHREADED gives 0 and answers RPC_E_CHANGED_MODE after
    // either.
    const DWORD threading = model & COINIT_APARTMENTTHREADED;
    if (t_thread.count > 0) {
        if (t_thread.model != threading)
            return RPC_E_CHANGED_MODE;
        ++t_thread.count;
        return S_FALSE;
    }
    t_thread.count = 1;
    t_thread.model = threading;
    return S_OK;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    // A call without a matching CoInitializeEx does nothing, so the count cannot fall below zero
    // and the next initialisation still answers S_OK.
    if (t_thread.count > 0)
        --t_thread.count;
}

HRESULT OleInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void OleUninitialize()
{
    CoUninitialize();
}

HRESULT CoInitializeSecurity(
    void*, LONG, void*, void*, DWORD, DWORD, void*, DWORD, void*)
{
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    *clsid = GUID_NULL;
    const std::optional<std::u16string> text
        = ReadClassesText(std::u16string(progId) + u"\\CLSID", nullptr);
    // Only a missing or non-text value gives CO_E_CLASSSTRING; text that is present but malformed
    // gets the answer of CLSIDFromString.
    if (!text)
        return CO_E_CLASSSTRING;
    return CLSIDFromString(text->c_str(), clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    const std::optional<std::u16string> text = ReadClassesText(ClassKey(clsid) + u"\\ProgID", nullptr);
    if (!text || text->empty())
        return REGDB_E_CLASSNOTREG;
    // The size includes the NUL, which c_str() supplies to the copy below.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text->size() + 1) * sizeof(OLECHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, text->c_str(), (text->size() + 1) * sizeof(OLECHAR));
    *progId = copy;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (t_thread.count == 0) {
        Diagnose(clsid, "the thread did not initialise the component runtime");
        return CO_E_NOTINITIALIZED;
    }
    // The in-process bit is enough, whatever else is asked for: CLSCTX_ALL is 0x17 and passes,
    // CLSCTX_LOCAL_SERVER alone is 0x4 and is refused.
    if ((context & CLSCTX_INPROC_SERVER) == 0) {
        Diagnose(clsid, "only in-process servers are served");
        return REGDB_E_CLASSNOTREG;
    }
    RuntimeState& state = State();
    IUnknown* registered = nullptr;
    BuiltinClassFactory builtin = nullptr;
    {
        const std::lock_guard lock(state.mutex);
        for (const RegisteredClass& entry : state.registered) {
            if (entry.clsid == clsid) {
                registered = entry.object;
                // This reference is taken under the lock, so a CoRevokeClassObject on another
                // thread cannot destroy the object before QueryInterface below has run.
                registered->AddRef();
                break;
            }
        }
        // No break is needed: CoSetBuiltinClass keeps at most one entry for a class. A registered
        // object leaves `builtin` null.
        for (const auto& [id, factory] : state.builtins) {
            if (!registered && id == clsid)
                builtin = factory;
        }
    }
    if (registered) {
        const HRESULT result = registered->QueryInterface(iid, object);
        registered->Release();
        return result;
    }
    if (builtin)
        return builtin(iid, object);
    return ServerClassObject(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT result
        = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result))
        return result;
    result = factory->CreateInstance(outer, iid, object);
    // The factory is needed for this one object only, so its reference goes back whether or not
    // CreateInstance succeeded.
    factory->Release();
    if (FAILED(result)) {
        *object = nullptr;
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(result));
        Diagnose(clsid, std::string("the class factory refused (") + code + ")");
    }
    return result;
}

// The context and flags are ignored, so a registration serves any number of requests. If a class
// is registered with cookie 1 and again with cookie 2, the second object answers; revoking 2 lets
// the first answer again.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD, LPDWORD cookie)
{
    if (!classObject || !cookie)
        return E_INVALIDARG;
    RuntimeState& state = State();
    classObject->AddRef();
    const std::lock_guard lock(state.mutex);
    *cookie = state.nextCookie++;
    // The newest registration of a class answers first.
    state.registered.insert(state.registered.begin(), RegisteredClass {clsid, classObject, *cookie});
    return S_OK;
}

// Takes the entry out under the lock and releases its object afterwards, as ResetRuntime does. An
// unknown or already revoked cookie answers E_INVALIDARG.
HRESULT CoRevokeClassObject(DWORD cookie)
{
    RuntimeState& state = State();
    IUnknown* released = nullptr;
    {
        const std::lock_guard lock(state.mutex);
        for (auto entry = state.registered.begin(); entry != state.registered.end(); ++entry) {
            if (entry->cookie == cookie) {
                released = entry->object;
                state.registered.erase(entry);
                break;
            }
        }
    }
    if (!released)
        return E_INVALIDARG;
    released->Release();
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    std::vector<HMODULE> libraries;
    {
        RuntimeState& state = State();
        const std::lock_guard lock(state.mutex);
        // The handles are copied so that each DllCanUnloadNow runs without the lock.
        for (const auto& [path, library] : state.servers)
            libraries.push_back(library);
    }
    for (const HMODULE library : libraries) {
        if (const auto canUnload
            = FromFarProc<HRESULT()>(GetProcAddress(library, "DllCanUnloadNow")))
            static_cast<void>(canUnload()); // asked, answered, and the library stays mapped
    }
}

void* CoTaskMemAlloc(std::size_t size)
{
    // malloc(0) may return null, which callers would take for lack of memory, so one byte is asked
    // for instead.
    return std::malloc(size == 0 ? 1 : size);
}

void* CoTaskMemRealloc(void* block, std::size_t size)
{
    // A size of 0 could make realloc free the block; one byte keeps it valid. A null block acts as
    // a new allocation, and on failure the old block stays the caller's.
    return std::realloc(block, size == 0 ? 1 : size);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

void CoSetBuiltinClass(REFCLSID clsid, BuiltinClassFactory factory)
{
    RuntimeState& state = State();
    const std::lock_guard lock(state.mutex);
    // Removing the old entry first makes replacing and removing one path and keeps classes unique
    // in the list.
    std::erase_if(state.builtins, [&](const auto& entry) { return entry.first == clsid; });
    if (factory)
        state.builtins.emplace_back(clsid, factory);
}
