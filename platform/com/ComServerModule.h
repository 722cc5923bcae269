#pragma once
// The server side of an in-process server library: one module object per library (its classes,
// lock count and object count) and the class factory it hands out.
//
// A library keeps its module object in a function-local static made on the first call of its
// DllGetClassObject (never from a static initialiser) and forwards its four entry points to it:
//
//   ComServerModule& Module() { static ComServerModule module(kClasses); return module; }
//   PDK_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, void** o)
//   { return Module().GetClassObject(c, i, o); }
//   ... DllCanUnloadNow, DllRegisterServer, DllUnregisterServer likewise.
//
// Each object the library makes counts itself with AddObject and ReleaseObject, so
// DllCanUnloadNow answers S_OK only while no object is alive and no client locks the server. A
// factory is not single-use: each CreateInstance makes a new object; aggregation is refused.

#include "platform/com/Unknown.h"

#include <atomic>
#include <span>

// Declares an entry point of a server library (built with pdk_inproc_server, whose symbols are
// otherwise hidden).
#define PDK_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

class ComServerModule {
public:
    // Makes a new object and answers the interface asked for (the object's reference is the
    // caller's).
    using CreateFunction = HRESULT (*)(REFIID iid, void** object);
    struct ServerClass {
        CLSID clsid;
        const char16_t* progId; // may be null
        const char16_t* description;
        CreateFunction create;
    };

    // The table lives as long as the library (a static array of it).
    explicit ComServerModule(std::span<const ServerClass> classes);
    ComServerModule(const ComServerModule&) = delete;
    ComServerModule& operator=(const ComServerModule&) = delete;

    // CLASS_E_CLASSNOTAVAILABLE for a class the library does not have.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
    // S_OK when nothing is alive or locked, else S_FALSE.
    HRESULT CanUnloadNow() const;
    // Registers every class with the library's own path (the library holding the class table).
    HRESULT RegisterServer() const;
    HRESULT UnregisterServer() const;

    void AddObject() { ++m_objects; }
    void ReleaseObject() { --m_objects; }
    void Lock(bool lock) { m_locks += lock ? 1 : -1; }
    long ObjectCount() const { return m_objects.load(); }
    long LockCount() const { return m_locks.load(); }

private:
    std::span<const ServerClass> m_classes;
    std::atomic<long> m_objects {0};
    std::atomic<long> m_locks {0};
};
