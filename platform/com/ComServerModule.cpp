/*
 * Serves the classes of one library from a table. GetClassObject finds the entry and wraps its
 * create function in a ClassFactory, whose CreateInstance calls that function for each object.
 * Factories count as objects of the module, and CanUnloadNow reads that count together with the
 * lock count. Registration walks the same table, so a class added there is both served and
 * registered.
 */
#include "platform/com/ComServerModule.h"

#include "platform/base/RefCounted.h"
#include "platform/com/ComRegistration.h"

namespace {

class ClassFactory final : public RefCounted<ULONG, 1, ClassFactory, IClassFactory> {
public:
    ClassFactory(ComServerModule& module, ComServerModule::CreateFunction create)
        : m_module(module)
        , m_create(create)
    {
        // Paired with ReleaseObject in the destructor: a client that holds only a factory still
        // keeps CanUnloadNow at S_FALSE.
        m_module.AddObject();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_create(iid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        // Locks are counted, so each TRUE needs its own FALSE; any non-zero BOOL counts as a lock.
        m_module.Lock(lock != FALSE);
        return S_OK;
    }

private:
    friend RefCounted;
    // Private, with the base as a friend, so that a factory ends through its reference count and
    // not by a direct delete.
    ~ClassFactory() { m_module.ReleaseObject(); }

    // A plain reference: the module must outlive each factory it hands out.
    ComServerModule& m_module;
    ComServerModule::CreateFunction m_create;
};

} // namespace

ComServerModule::ComServerModule(std::span<const ServerClass> classes) : m_classes(classes) {}

HRESULT ComServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const ServerClass& entry : m_classes) {
        if (entry.clsid != clsid)
            continue;
        auto* factory = new ClassFactory(*this, entry.create);
        const HRESULT result = factory->QueryInterface(iid, object);
        // Gives up the creating reference. After a successful QueryInterface the caller's remains;
        // after a refused one this destroys the factory.
        factory->Release();
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComServerModule::CanUnloadNow() const
{
    return m_objects.load() == 0 && m_locks.load() == 0 ? S_OK : S_FALSE;
}

HRESULT ComServerModule::RegisterServer() const
{
    // The path comes from the address of the class table, so the table must lie in the library
    // itself; a copy on the heap would not lead to it.
    const std::u16string path = ComLibraryPathOf(m_classes.data());
    if (path.empty())
        return SELFREG_E_CLASS;
    for (const ServerClass& entry : m_classes) {
        const HRESULT result = ComRegisterClass(entry.clsid, entry.progId ? entry.progId : u"",
            entry.description ? entry.description : u"", path);
        // Registration stops at the first class that fails, whereas UnregisterServer goes through
        // all classes and answers the last failure.
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

HRESULT ComServerModule::UnregisterServer() const
{
    HRESULT result = S_OK;
    for (const ServerClass& entry : m_classes) {
        const HRESULT removed = ComUnregisterClass(entry.clsid, entry.progId ? entry.progId : u"");
        if (FAILED(removed))
            result = removed;
    }
    return result;
}
