/*
 * Replaces the lookup relay class for a test by registering a class factory with the component
 * runtime. Activating the class reaches Factory, which builds a Relay; LookupText on that object
 * packs its arguments into a RelayCall and hands it to the owner's Record. The list of calls and
 * the made and alive counts live in the owner behind one mutex, so tests can read them while
 * another thread delivers. Factory and Relay hold plain references to the owner, which must
 * therefore outlive them.
 */
#include "tests/browserplugin/FakeLookupRelay.h"

#include "platform/base/RefCounted.h"

#include <chrono>

namespace brisel_test {

class FakeLookupRelay::Relay final
    : public RefCounted<ULONG, 0, Relay, ILookupRelay> {
public:
    explicit Relay(FakeLookupRelay& owner) : m_owner(owner)
    {
        const std::lock_guard lock(m_owner.m_mutex);
        ++m_owner.m_made;
        ++m_owner.m_alive;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // With m_withInterface off the object still answers for IUnknown but refuses ILookupRelay,
        // which plays an incomplete relay.
        if (iid == IID_IUnknown || (m_owner.m_withInterface && iid == IID_ILookupRelay)) {
            *object = static_cast<ILookupRelay*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT LookupText(LPCOLESTR text, LONG characters, LONG value, LONG flags) override
    {
        RelayCall call;
        call.characters = characters;
        call.value = value;
        call.flags = flags;
        // A null text or negative count is recorded without its text. Otherwise the unit just past
        // the count is read as well, so the caller's buffer must hold characters + 1 units.
        if (text && characters >= 0) {
            call.text.assign(text, static_cast<std::size_t>(characters));
            call.terminated = text[characters] == u'\0';
        }
        m_owner.Record(std::move(call));
        return S_OK;
    }
    HRESULT AttachWindow(HWND, LONG) override { return S_OK; }
    HRESULT DetachWindow(HWND) override { return S_OK; }

private:
    friend RefCounted;
    // Private, so that the object ends through its reference count; the alive count then drops
    // exactly when the last reference goes.
    ~Relay()
    {
        const std::lock_guard lock(m_owner.m_mutex);
        --m_owner.m_alive;
    }
    FakeLookupRelay& m_owner;
};

class FakeLookupRelay::Factory final : public RefCounted<ULONG, 0, Factory, IClassFactory> {
public:
    explicit Factory(FakeLookupRelay& owner) : m_owner(owner) {}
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
        auto* relay = new Relay(m_owner);
        // Holds the new object while QueryInterface runs. If the interface is granted, the Release
        // below leaves the caller's reference; if it is refused, that Release destroys the object,
        // so made has grown by one and alive is back where it was.
        relay->AddRef();
        const HRESULT answer = relay->QueryInterface(iid, object);
        relay->Release();
        return answer;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    friend RefCounted;
    ~Factory() = default;
    FakeLookupRelay& m_owner;
};

FakeLookupRelay::FakeLookupRelay(bool withInterface) : m_withInterface(withInterface)
{
    auto* factory = new Factory(*this);
    factory->AddRef();
    CoRegisterClassObject(CLSID_LookupRelay, factory, CLSCTX_INPROC_SERVER,
        REGCLS_MULTIPLEUSE, &m_cookie);
    // The registration keeps its own reference to the factory, so the local one can go at once.
    factory->Release();
}

FakeLookupRelay::~FakeLookupRelay()
{
    // Ends the registration, so that later activations no longer reach a factory that refers to
    // this object.
    CoRevokeClassObject(m_cookie);
}

void FakeLookupRelay::Record(RelayCall call)
{
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Notifies after the lock is released, so a woken waiter doesn't run straight into a held
    // mutex.
    m_changed.notify_all();
}

std::vector<RelayCall> FakeLookupRelay::Calls() const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so a test can examine it while further calls are
    // recorded.
    return m_calls;
}

int FakeLookupRelay::Made() const
{
    const std::lock_guard lock(m_mutex);
    return m_made;
}

int FakeLookupRelay::Alive() const
{
    const std::lock_guard lock(m_mutex);
    return m_alive;
}

bool FakeLookupRelay::WaitForCalls(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before waiting, so calls already recorded return true at once. On
    // timeout the answer is the condition's last value, false if fewer than count have arrived.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return m_calls.size() >= count; });
}

} // namespace brisel_test
