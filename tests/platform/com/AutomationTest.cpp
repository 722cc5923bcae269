// Counted strings, variants and the dispatch helper, called through the test server's table.

#include "platform/com/Automation.h"
#include "platform/com/Com.h"
#include "platform/com/Dispatch.h"
#include "platform/module/Module.h"
#include "tests/platform/com/servers/TestServerIds.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

// A BSTR carries its length in front of the text, so the length functions read a stored byte count
// and do not search for a NUL. That count leaves out the terminator: four units are 8 bytes.
TEST(Bstr, LengthsEmbeddedNulsAndRefusedSizes)
{
    const BSTR text = SysAllocString(u"word");
    EXPECT_EQ(SysStringLen(text), 4u);
    EXPECT_EQ(SysStringByteLen(text), 8u);
    EXPECT_EQ(text[4], u'\0');
    SysFreeString(text);

    const char16_t withNul[] = {u'a', u'\0', u'b'};
    // The length comes from the argument, so the NUL in the middle is kept as data and 'b' stays
    // at index 2.
    const BSTR embedded = SysAllocStringLen(withNul, 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    EXPECT_EQ(embedded[2], u'b');
    // Reallocation may put the string elsewhere and updates the pointer it is given. From then on
    // only replaced may be read or freed, not embedded.
    BSTR replaced = embedded;
    EXPECT_TRUE(SysReAllocStringLen(&replaced, u"xy", 2));
    EXPECT_EQ(std::u16string(replaced), u"xy");
    SysFreeString(replaced);

    const BSTR zeros = SysAllocStringLen(nullptr, 10);
    EXPECT_EQ(SysStringLen(zeros), 10u);
    EXPECT_EQ(zeros[0], u'\0');
    SysFreeString(zeros);
    // The byte form accepts an odd length. Three bytes make 3 / 2 = 1 whole unit, so the two
    // length functions disagree on purpose.
    const BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);

    // A null BSTR is the empty string; overflowing lengths are refused, never wrapped.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocStringLen(nullptr, std::numeric_limits<UINT>::max()), nullptr);
    // 0x80000000 units are 2^32 bytes, which would wrap to 0 in a 32-bit size and yield a tiny
    // block that claims a huge length.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, std::numeric_limits<UINT>::max()), nullptr);
}

// Returns a variant that owns nothing, so callers can copy it freely and need not clear it.
VARIANT Long(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Each row converts a source into a fresh result, so a source is never changed in place. The
// by-reference rows all read the same 70000, which is too large for a short but fine as text.
TEST(Variant, ChangeTypeBetweenTheFourTypes)
{
    LONG referenced = 70000;
    BSTR number = SysAllocString(u" -12 ");
    BSTR word = SysAllocString(u"twelve");
    BSTR truth = SysAllocString(u"True");
    // The braces fill a variant in member order: the type, three reserved words, then the union
    // member that matches the type. The strings stay owned by the test, so rows only borrow them
    // and must not clear their source. Arrays are refused as source and as target.
    const struct {
        const char* what;
        VARIANT source;
        VARTYPE to;
        HRESULT expected;
        LONG number; // for numeric results
        const char16_t* text; // for text results
    } cases[] = {
        {"long to short", Long(12), VT_I2, S_OK, 12, nullptr},
        {"long too big for a short", Long(40000), VT_I2, DISP_E_OVERFLOW, 0, nullptr},
        {"long to text", Long(-345), VT_BSTR, S_OK, 0, u"-345"},
        {"long to bool", Long(2), VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {"text to long", VARIANT {VT_BSTR, 0, 0, 0, {.bstrVal = number}}, VT_I4, S_OK, -12, nullptr},
        {"text that is no number", VARIANT {VT_BSTR, 0, 0, 0, {.bstrVal = word}}, VT_I4,
            DISP_E_TYPEMISMATCH, 0, nullptr},
        {"True to bool", VARIANT {VT_BSTR, 0, 0, 0, {.bstrVal = truth}}, VT_BOOL, S_OK, VARIANT_TRUE,
            nullptr},
        {"by-reference long to short", VARIANT {VT_BYREF | VT_I4, 0, 0, 0, {.plVal = &referenced}},
            VT_I2, DISP_E_OVERFLOW, 0, nullptr},
        {"by-reference long to text", VARIANT {VT_BYREF | VT_I4, 0, 0, 0, {.plVal = &referenced}},
            VT_BSTR, S_OK, 0, u"70000"},
        {"bool to text", VARIANT {VT_BOOL, 0, 0, 0, {.boolVal = VARIANT_FALSE}}, VT_BSTR, S_OK, 0,
            u"False"},
        {"an array", VARIANT {VT_ARRAY | VT_I4, 0, 0, 0, {.byref = nullptr}}, VT_I4,
            DISP_E_BADVARTYPE, 0, nullptr},
        {"to an array", Long(1), VT_ARRAY | VT_I4, DISP_E_BADVARTYPE, 0, nullptr},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(VariantChangeType(&result, &entry.source, 0, entry.to), entry.expected);
        // Refused conversions end here, since the rest reads a union member that only a successful
        // conversion sets.
        if (entry.expected != S_OK)
            continue;
        EXPECT_EQ(result.vt, entry.to);
        // The target type decides which union member is valid. The last branch is for bools, where
        // true is VARIANT_TRUE, -1, so the long 2 must not come through as 2.
        if (entry.text)
            EXPECT_EQ(std::u16string(result.bstrVal, SysStringLen(result.bstrVal)), entry.text);
        else if (entry.to == VT_I2)
            EXPECT_EQ(result.iVal, entry.number);
        else if (entry.to == VT_I4)
            EXPECT_EQ(result.lVal, entry.number);
        else
            EXPECT_EQ(result.boolVal, entry.number);
        // Text results are new strings owned by the result, so leaving this out would leak one for
        // each text row.
        VariantClear(&result);
    }
    SysFreeString(number);
    SysFreeString(word);
    SysFreeString(truth);
}

// Only counts references and does not delete itself at zero. It can therefore live on the stack,
// and its count can still be read after the last Release. The count starts at 1 for the reference
// that the first holder takes over.
class CountedUnknown final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    ULONG count = 1;
};

TEST(Variant, ClearFreesWhatItOwnsAndLeavesReferencesAlone)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"owned"); // the sanitizer reports a leak if not freed
    EXPECT_EQ(VariantClear(&text), S_OK);
    EXPECT_EQ(text.vt, VT_EMPTY);

    CountedUnknown object;
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_UNKNOWN;
    // The variant takes over the object's initial reference, so no AddRef belongs here. The copy
    // adds the second one, and clearing both variants brings the count from 2 to 0.
    held.punkVal = &object;
    VARIANT copy;
    VariantInit(&copy);
    EXPECT_EQ(VariantCopy(&copy, &held), S_OK);
    EXPECT_EQ(object.count, 2u);
    VariantClear(&copy);
    VariantClear(&held);
    EXPECT_EQ(object.count, 0u);

    BSTR callers = SysAllocString(u"caller's");
    VARIANT reference;
    VariantInit(&reference);
    // With VT_BYREF the variant points at the caller's variable and owns neither it nor the
    // string. Clearing must leave the string readable, and the test frees it once at the end.
    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &callers;
    VariantClear(&reference);
    EXPECT_EQ(std::u16string(callers), u"caller's");
    SysFreeString(callers);
}

// The test server's object, reached through its library without the registry.
class DispatchHelper : public testing::Test {
protected:
    // Goes through the library's own entry point: DllGetClassObject gives the factory, and the
    // factory gives the object. A failed assertion leaves this method early, but TearDown still
    // runs, which is why the object pointer starts as null and is tested there.
    void SetUp() override
    {
        const std::u16string path = Utf8ToWide(PDK_TEST_SERVER);
        m_library = LoadLibraryW(path.c_str());
        ASSERT_NE(m_library, nullptr);
        const auto getClassObject = FromFarProc<HRESULT(REFCLSID, REFIID, void**)>(
            GetProcAddress(m_library, "DllGetClassObject"));
        IClassFactory* factory = nullptr;
        ASSERT_EQ(getClassObject(CLSID_TestServer, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&m_server)), S_OK);
        // The object holds its own reference, so the factory is no longer needed.
        factory->Release();
    }
    // The object must be released before the library, because its Release is code inside that
    // library.
    void TearDown() override
    {
        if (m_server)
            m_server->Release();
        FreeLibrary(m_library);
    }
    // Calls the server directly with arguments already in table order, the last parameter first.
    // The vectors are taken by value because DISPPARAMS wants pointers to non-const elements.
    // Copying a VARIANT this way is shallow: a string inside still belongs to the caller, who
    // clears it once.
    HRESULT Invoke(DISPID id, std::vector<VARIANT> reversed, VARIANT* result, UINT* error = nullptr,
        WORD flags = DISPATCH_METHOD, std::vector<DISPID> named = {})
    {
        DISPPARAMS parameters {reversed.data(), named.empty() ? nullptr : named.data(),
            UINT(reversed.size()), UINT(named.size())};
        return m_server->Invoke(id, IID_NULL, 0, flags, &parameters, result, nullptr, error);
    }

    HMODULE m_library = nullptr;
    IDispatch* m_server = nullptr;
};

TEST_F(DispatchHelper, NamesAreFoundIgnoringCaseAndUnknownOnesAreReported)
{
    // In the last row the member is known but the name after it is not. The call as a whole fails,
    // yet the first id must still be the member's, and the ones after it DISPID_UNKNOWN.
    const struct {
        std::vector<std::u16string> names;
        HRESULT expected;
        DISPID first;
    } cases[] = {
        {{u"EntrFind"}, S_OK, kMemberEntrFind},
        {{u"ENTRFIND"}, S_OK, kMemberEntrFind},
        {{u"wordread"}, S_OK, kMemberWordRead},
        {{u"NoSuchMember"}, DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {{u"EntrFind", u"word"}, DISP_E_UNKNOWNNAME, kMemberEntrFind},
    };
    for (const auto& entry : cases) {
        // GetIDsOfNames takes pointers to writable text, so it gets a copy of the row. The
        // pointers lead into that copy, which must not grow or change afterwards.
        std::vector<std::u16string> names = entry.names;
        std::vector<LPOLESTR> pointers;
        for (std::u16string& name : names)
            pointers.push_back(name.data());
        // The filler 12345 is neither a member nor DISPID_UNKNOWN as expected below, so an id that
        // was not written makes the row fail.
        std::vector<DISPID> ids(names.size(), 12345);
        EXPECT_EQ(m_server->GetIDsOfNames(IID_NULL, pointers.data(), UINT(names.size()), 0, ids.data()),
            entry.expected);
        EXPECT_EQ(ids[0], entry.first);
        for (std::size_t i = 1; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], DISPID_UNKNOWN);
    }
    UINT count = 9;
    EXPECT_EQ(m_server->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m_server->GetTypeInfo(0, 0, nullptr), E_NOTIMPL);
}

// Each call breaks one rule at a time: count, type, named arguments, member id or kind of call.
// The error index counts in the reversed array, so 0 means the last parameter. It is set to 99
// beforehand to show that the call wrote it.
TEST_F(DispatchHelper, CallsAreCheckedBeforeTheMemberRuns)
{
    LONG index = 0;
    VARIANT word;
    VariantInit(&word);
    word.vt = VT_BSTR;
    word.bstrVal = SysAllocString(u"apple");
    VARIANT indexRef;
    VariantInit(&indexRef);
    indexRef.vt = VT_BYREF | VT_I4;
    indexRef.plVal = &index;
    VARIANT number = Long(7);
    VARIANT result;
    VariantInit(&result);
    UINT error = 99;

    // Arguments arrive reversed: the last one first.
    EXPECT_EQ(Invoke(kMemberEntrFind, {indexRef, word}, &result), S_OK);
    EXPECT_EQ(result.lVal, 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Invoke(kMemberEntrFind, {indexRef, word}, nullptr), S_OK); // no result wanted
    EXPECT_EQ(Invoke(kMemberEntrFind, {word}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(kMemberEntrFind, {word, indexRef}, &result, &error), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(error, 0u); // the long by reference got the text (the reference became text fine)
    error = 99;
    EXPECT_EQ(Invoke(kMemberEntrFind, {number, word}, &result, &error), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(error, 0u); // a long by value is not a long by reference
    EXPECT_EQ(Invoke(kMemberEntrFind, {indexRef, word}, &result, nullptr, DISPATCH_METHOD, {0}),
        DISP_E_NONAMEDARGS);
    EXPECT_EQ(Invoke(999, {}, &result), DISP_E_MEMBERNOTFOUND);
    // Version can be read but not assigned. Callers may set the method and property-get flags
    // together, and that must be accepted as a read.
    EXPECT_EQ(Invoke(kMemberVersion, {}, &result, nullptr, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(kMemberVersion, {}, &result, nullptr, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(result.lVal, kServerVersion);

    // Coercion: a number as text for the short, a long for the bool; reversed order honoured.
    DispatchClient client(m_server);
    // The client takes arguments in natural order, unlike the Invoke helper above.
    EXPECT_EQ(client.Call(u"Concat", {u"x", u"42", std::int32_t(1)}, &result), S_OK);
    EXPECT_EQ(std::u16string(result.bstrVal), u"x|42|true");
    VariantClear(&result);
    UINT position = 99;
    EXPECT_EQ(client.Call(u"Concat", {u"x", u"many", true}, &result, &position), DISP_E_TYPEMISMATCH);
    // Of three arguments the middle one has index 1 from either end, so this alone does not show
    // the counting direction; the earlier checks for index 0 do.
    EXPECT_EQ(position, 1u);
    // A number too large for the short parameter is reported here as a type mismatch, while
    // VariantChangeType itself answers DISP_E_OVERFLOW for such a value.
    EXPECT_EQ(client.Call(u"Concat", {u"x", std::int32_t(70000), true}, &result, &position),
        DISP_E_TYPEMISMATCH);
    // The only release of the "apple" string, which several calls above borrowed.
    VariantClear(&word);
}

TEST_F(DispatchHelper, AnOutStringNeverWritesPastTheCallersBuffer)
{
    DispatchClient client(m_server);
    VARIANT result;
    VariantInit(&result);

    // A buffer of 2 units with a guard pattern after its NUL, in one block we own.
    BSTR small = SysAllocStringLen(u"##", 2);
    // The length of the caller's BSTR is the capacity. "apple" is cut to the 2 units available,
    // the result is the 2 units written, and the NUL behind them stays.
    VARIANT buffer;
    VariantInit(&buffer);
    buffer.vt = VT_BSTR;
    buffer.bstrVal = small;
    EXPECT_EQ(client.Call(u"WordRead", {DispatchArgument::VariantRef(&buffer), std::int32_t(0)}, &result), S_OK);
    EXPECT_EQ(result.iVal, 2);
    EXPECT_EQ(std::u16string(small, 2), u"ap");
    EXPECT_EQ(small[2], u'\0');
    SysFreeString(small);

    // With room for 10 the whole word fits, and reading up to the NUL gives "apple" and not the
    // full length of the buffer.
    VARIANT ten = MakeOutBuffer(10);
    EXPECT_EQ(client.Call(u"WordRead", {DispatchArgument::VariantRef(&ten), std::int32_t(0)}, &result), S_OK);
    EXPECT_EQ(result.iVal, 5);
    EXPECT_EQ(std::u16string(ten.bstrVal), u"apple");
    VariantClear(&ten);

    VARIANT empty;
    VariantInit(&empty);
    VARIANT other = Long(3);
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    // An empty variant, a number and a null string all offer no room. The call still succeeds,
    // reports 0 units, and must not turn the number into something else.
    for (VARIANT* noBuffer : {&empty, &other, &nullText}) {
        EXPECT_EQ(client.Call(u"WordRead", {DispatchArgument::VariantRef(noBuffer), std::int32_t(1)}, &result), S_OK);
        EXPECT_EQ(result.iVal, 0);
    }
    EXPECT_EQ(other.lVal, 3);
    // An index past the word list gives -1, which keeps it apart from the 0 for a missing buffer.
    EXPECT_EQ(client.Call(u"WordRead", {DispatchArgument::VariantRef(&empty), std::int32_t(7)}, &result), S_OK);
    EXPECT_EQ(result.iVal, -1);
}

} // namespace
