// A small in-process server for the component runtime's tests, built with pdk_inproc_server: one
// automation class with the kinds of members the lookup server has, a window of its own class and
// a string table registered under its own module handle.

#include "tests/platform/com/servers/TestServerIds.h"

#include "platform/base/RefCounted.h"
#include "platform/com/Automation.h"
#include "platform/com/ComServerModule.h"
#include "platform/com/Dispatch.h"
#include "platform/module/Module.h"
#include "platform/win/ResourceTables.h"
#include "platform/win/WinUser.h"

#include <array>
#include <string>

// The same name the test executable defines: inside the library it must answer the library's own.
extern "C" long PdkIsolationProbe()
{
    return kServerProbe;
}

namespace {

// Declared ahead because TestObject's constructor and destructor call it, while its definition
// needs kClasses, which needs CreateTestObject and so the complete class.
ComServerModule& Module();

constexpr std::array<std::u16string_view, 3> kWords = {u"apple", u"pear", u"plum"};

// Only the tests' query gets the fixed answer, so a reply of 4242 shows that the message ran this
// library's procedure.
LRESULT ServerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kServerWindowQuery)
        return kServerWindowAnswer;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Callers reach the members by dispatch alone: a name becomes a number through kMembers, and
// Invoke uses the same table to run a method that reads its arguments from a DispatchCall and
// leaves its answer there. The count starts at 1, a reference that belongs to whoever used new.
class TestObject final : public RefCounted<ULONG, 1, TestObject, IDispatch> {
public:
    TestObject() { Module().AddObject(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Both ids get the same pointer, as COM's identity rule wants. The added reference belongs
        // to the caller.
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
        // Zero means no type information, in line with GetTypeInfo's E_NOTIMPL, so a client has to
        // ask for names.
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispatchGetIDsOfNames(kMembers, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
        VARIANT* result, EXCEPINFO*, UINT* argumentError) override
    {
        return DispatchInvoke(kMembers, this, member, flags, parameters, result, argumentError);
    }

private:
    friend RefCounted;
    ~TestObject() { Module().ReleaseObject(); }

    // Answers twice: the position goes to the caller's long and found or not is the return value.
    // "PEAR" gives 1 and returns 1, "fig" gives -1 and returns 0.
    HRESULT EntrFind(DispatchCall& call)
    {
        const std::u16string_view word = call.Text(0);
        std::int32_t* index = call.LongRef(1);
        *index = -1;
        for (std::size_t i = 0; i < kWords.size(); ++i) {
            // Lengths are compared first because std::equal is given no end for the second word.
            // Setting bit 0x20 folds ASCII capitals: 'P' (0x50) becomes 'p' (0x70).
            if (word.size() == kWords[i].size()
                && std::equal(word.begin(), word.end(), kWords[i].begin(),
                    [](char16_t a, char16_t b) { return (a | 0x20) == (b | 0x20); }))
                *index = std::int32_t(i);
        }
        call.ReturnLong(*index >= 0 ? 1 : 0);
        return S_OK;
    }
    HRESULT WordRead(DispatchCall& call)
    {
        const std::int32_t index = call.Long(1);
        // A bad index is an answer and not a failed call: 3 or -1 returns -1 with S_OK, and the
        // out text is left as it was.
        if (index < 0 || std::size_t(index) >= kWords.size()) {
            call.ReturnShort(-1);
            return S_OK;
        }
        OutText out = call.Out(0);
        call.ReturnShort(std::int16_t(out.Write(kWords[std::size_t(index)])));
        return S_OK;
    }
    HRESULT Version(DispatchCall& call)
    {
        call.ReturnLong(kServerVersion);
        return S_OK;
    }
    HRESULT Probe(DispatchCall& call)
    {
        // The plain call shows which copy the name was bound to: 2 is the library's, 1 would be
        // the executable's.
        call.ReturnLong(PdkIsolationProbe());
        return S_OK;
    }
    HRESULT Concat(DispatchCall& call)
    {
        std::u16string text(call.Text(0));
        const std::string number = std::to_string(call.Short(1));
        // to_string yields only ASCII digits and a minus sign, so each char widens to one UTF-16
        // unit unchanged. The arguments "a", -5 and true give "a|-5|true".
        text += u"|" + std::u16string(number.begin(), number.end());
        text += call.Bool(2) ? u"|true" : u"|false";
        call.ReturnText(text);
        return S_OK;
    }
    HRESULT MakeWindow(DispatchCall& call)
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &ServerWindowProcedure;
        windowClass.lpszClassName = u"PdkTestServerWindow";
        // The result is not looked at, since a repeated call finds the class already there; the
        // window handle alone decides the answer.
        RegisterClassW(&windowClass);
        const HWND window = CreateWindowExW(0, u"PdkTestServerWindow", kServerWindowTitle,
            WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        call.ReturnLong(window ? 1 : 0);
        return S_OK;
    }
    HRESULT RegisterStrings(DispatchCall& call)
    {
        HMODULE self = nullptr;
        // The address of a function in this library picks the library's own module, where a null
        // name would give the executable's. The count is left unchanged, so no FreeLibrary is
        // owed.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ServerWindowProcedure), &self);
        // Static storage keeps the entry valid after the return, whether or not the registration
        // copies it.
        static constexpr StringTableEntry kStrings[] = {{kServerStringId, kServerString}};
        RegisterStringTable(self, kStrings);
        call.ReturnLong(self ? 1 : 0);
        return S_OK;
    }

    // The types stand in the order of the indexes the methods use: EntrFind reads Text(0) and
    // LongRef(1), so its list is a text and then a long by reference. Change a method's arguments
    // and its row together.
    static constexpr DispatchMember kMembers[] = {
        {u"EntrFind", kMemberEntrFind, VT_I4, {VT_BSTR, VT_BYREF | VT_I4},
            &DispatchMethod<TestObject, &TestObject::EntrFind>},
        {u"WordRead", kMemberWordRead, VT_I2, {VT_BYREF | VT_VARIANT, VT_I4},
            &DispatchMethod<TestObject, &TestObject::WordRead>},
        {u"Version", kMemberVersion, VT_I4, {}, &DispatchMethod<TestObject, &TestObject::Version>},
        {u"Probe", kMemberProbe, VT_I4, {}, &DispatchMethod<TestObject, &TestObject::Probe>},
        {u"Concat", kMemberConcat, VT_BSTR, {VT_BSTR, VT_I2, VT_BOOL},
            &DispatchMethod<TestObject, &TestObject::Concat>},
        {u"MakeWindow", kMemberMakeWindow, VT_I4, {},
            &DispatchMethod<TestObject, &TestObject::MakeWindow>},
        {u"RegisterStrings", kMemberRegisterStrings, VT_I4, {},
            &DispatchMethod<TestObject, &TestObject::RegisterStrings>},
    };

};

HRESULT CreateTestObject(REFIID iid, void** object)
{
    auto* created = new TestObject;
    const HRESULT result = created->QueryInterface(iid, object);
    // Drops the starting reference. After a successful query the caller's reference remains; after
    // a refused one the count reaches zero and the object is gone.
    created->Release();
    return result;
}

constexpr ComServerModule::ServerClass kClasses[]
    = {{CLSID_TestServer, kTestServerProgId, u"Test server", &CreateTestObject}};

ComServerModule& Module()
{
    // Made at the first call and then shared by the exports and the objects, so that they work on
    // one object count.
    static ComServerModule module(kClasses);
    return module;
}

} // namespace

PDK_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return Module().GetClassObject(clsid, iid, object);
}

PDK_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return Module().CanUnloadNow();
}

PDK_SERVER_EXPORT HRESULT DllRegisterServer()
{
    return Module().RegisterServer();
}

PDK_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return Module().UnregisterServer();
}
