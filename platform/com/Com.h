#pragma once
// The component runtime: per-thread initialisation, activation of classes by CLSID or ProgID and
// the task allocator.
//
// Activation looks, in order, at the class objects registered in this process
// (CoRegisterClassObject: tests put doubles there, so they win), at the built-in classes (the
// shell link, and those other areas add with CoSetBuiltinClass), then at
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32, whose default value is the library's path
// (Windows or native form). The library is loaded through LoadLibraryW, never unmapped, and its
// DllGetClassObject gives the class factory. Only in-process servers are served. Each failure has
// its own code and writes its reason once to the diagnostic output:
//   REGDB_E_CLASSNOTREG  no such class (no key, no InprocServer32 path, another context)
//   CO_E_DLLNOTFOUND     the library file does not exist
//   CO_E_ERRORINDLL      the file cannot be loaded as a library (the loader's reason is written)
//   HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)  the library has no DllGetClassObject
//   what the factory answered, when it refuses
// Objects are apartment-threaded: used on the thread that made them, nothing is marshalled.

#include "platform/com/Unknown.h"

#include <cstddef>

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;

inline constexpr DWORD RPC_C_AUTHN_LEVEL_DEFAULT = 0;
inline constexpr DWORD RPC_C_AUTHN_LEVEL_NONE = 1;
inline constexpr DWORD RPC_C_IMP_LEVEL_IDENTIFY = 2;
inline constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
inline constexpr DWORD EOAC_NONE = 0;

// A per-thread count with the thread's model: S_OK the first time, S_FALSE after (each needs its
// CoUninitialize), RPC_E_CHANGED_MODE when the model differs (the count is not raised).
HRESULT CoInitializeEx(void* reserved, DWORD model);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// The apartment-threaded forms.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// There is no cross-process security to set: S_OK, nothing done.
HRESULT CoInitializeSecurity(void* securityDescriptor, LONG authServiceCount, void* authServices,
    void* reserved1, DWORD authenticationLevel, DWORD impersonationLevel, void* authList,
    DWORD capabilities, void* reserved3);

// HKEY_CLASSES_ROOT\<progId>\CLSID; CO_E_CLASSSTRING for an unknown ProgID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// HKEY_CLASSES_ROOT\CLSID\{...}\ProgID into a block freed with CoTaskMemFree;
// REGDB_E_CLASSNOTREG without one.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// `*object` is null on every failure. CO_E_NOTINITIALIZED on a thread without CoInitializeEx.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
HRESULT CoCreateInstance(
    REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// A class object of this process, found before every other (held until revoked).
HRESULT CoRegisterClassObject(
    REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// Asks every loaded server library's DllCanUnloadNow and does nothing more: libraries are never
// unmapped (platform/module/Module.h), so windows and timers of theirs keep working.
void CoFreeUnusedLibraries();

// One allocator for blocks handed between components (the C allocator).
void* CoTaskMemAlloc(std::size_t size);
void* CoTaskMemRealloc(void* block, std::size_t size);
void CoTaskMemFree(void* block);

// A built-in class: makes its class factory on request.
using BuiltinClassFactory = HRESULT (*)(REFIID iid, void** object);
// Adds or replaces a built-in class; a null factory removes it (tests use both).
void CoSetBuiltinClass(REFCLSID clsid, BuiltinClassFactory factory);
