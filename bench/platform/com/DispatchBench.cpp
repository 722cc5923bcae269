// The dispatch helper's cost per call beside a direct C++ call of the same member, and the cost
// of creating and releasing an object of a class that is already there.

#include "platform/base/RefCounted.h"
#include "platform/com/Com.h"
#include "platform/com/Dispatch.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

// A COM object with one dispatch member, which can be reached through Invoke or by calling Find
// directly. It starts with a reference count of 1, so whoever creates it owes one Release.
class Finder final : public RefCounted<ULONG, 1, Finder, IDispatch> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispatchGetIDsOfNames(kMembers, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
        EXCEPINFO*, UINT* argumentError) override
    {
        return DispatchInvoke(kMembers, this, member, flags, parameters, result, argumentError);
    }

    // The member itself, called directly by the baseline.
    std::int32_t Find(std::u16string_view word, std::int32_t* index)
    {
        *index = std::int32_t(word.size());
        return word.empty() ? 0 : 1;
    }

private:
    // Adapter between the dispatch table and Find: argument 0 is the word, argument 1 the index
    // passed by reference, and the result of Find becomes the return value.
    HRESULT EntrFind(DispatchCall& call)
    {
        call.ReturnLong(Find(call.Text(0), call.LongRef(1)));
        return S_OK;
    }
    // The member has id 1, the number InvokeThroughTheHelper passes to Invoke, and returns a long.
    // The parameter types are listed in declaration order, the word first.
    static constexpr DispatchMember kMembers[] = {{u"EntrFind", 1, VT_I4,
        {VT_BSTR, VT_BYREF | VT_I4}, &DispatchMethod<Finder, &Finder::EntrFind>}};
};

void InvokeThroughTheHelper(benchmark::State& state)
{
    auto* finder = new Finder;
    std::int32_t index = 0;
    // DISPPARAMS holds its arguments last to first, so element 0 is the by-reference index and
    // element 1 the word.
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    arguments[0].vt = VT_BYREF | VT_I4;
    arguments[0].plVal = &index;
    VariantInit(&arguments[1]);
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = SysAllocString(u"headword");
    DISPPARAMS parameters {arguments, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state) {
        // 100,000 calls make up one iteration, so a reported 1 ms means 10 ns per call. DirectCall
        // uses the same count, which makes the two figures comparable.
        for (int call = 0; call < 100'000; ++call) {
            finder->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr);
            benchmark::DoNotOptimize(result.lVal);
        }
    }
    SysFreeString(arguments[1].bstrVal);
    finder->Release();
}
BENCHMARK(InvokeThroughTheHelper)->Unit(benchmark::kMillisecond);

void DirectCall(benchmark::State& state)
{
    auto* finder = new Finder;
    std::int32_t index = 0;
    const std::u16string word = u"headword";
    for (auto _ : state) {
        for (int call = 0; call < 100'000; ++call) {
            benchmark::DoNotOptimize(finder->Find(word, &index));
            // Makes the compiler treat `index` as read, so the store through the pointer is not
            // optimised away.
            benchmark::ClobberMemory();
        }
    }
    finder->Release();
}
BENCHMARK(DirectCall)->Unit(benchmark::kMillisecond);

class FinderFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the factory is a static object: its lifetime does not depend on
    // references, and Release must not delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        auto* finder = new Finder;
        // QueryInterface adds the caller's reference and the Release below drops the one from
        // creation. On success the caller holds the sole reference; for an unsupported interface
        // the object is destroyed here and the error is returned.
        const HRESULT result = finder->QueryInterface(iid, object);
        finder->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

void CreateAndReleaseAnObject(benchmark::State& state)
{
    constexpr CLSID kFinderClass {0x5E1C0DE0, 0x1234, 0x4A5B, {0x9C, 0x0D, 0, 0, 0, 0, 0xB0, 0x01}};
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static FinderFactory factory;
    DWORD cookie = 0;
    // Registered once before the loop, so the timing covers looking up the class, creating the
    // object and releasing it, but not the registration.
    CoRegisterClassObject(kFinderClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    for (auto _ : state) {
        IDispatch* object = nullptr;
        CoCreateInstance(kFinderClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
            reinterpret_cast<void**>(&object));
        object->Release();
    }
    // Revoked before CoUninitialize, while COM is still running on this thread.
    CoRevokeClassObject(cookie);
    CoUninitialize();
}
BENCHMARK(CreateAndReleaseAnObject);

} // namespace
