// Calls a host program makes on the lookup server's automation object, from untrusted bytes: a
// run of Invoke calls, each a member, its flags, its argument count and each argument's type and
// value (the member's own types, or others the server must coerce or refuse), over the sample
// set. An id a lookup answered can be handed back to the next call, so the entry readers are
// reached with real ids as well as arbitrary ones; the entry window is shown beside a host
// window of the headless window system. Handing a word to the main program starts a program and
// is left out.
#include "comserver/server/PdkWord.h"
#include "comserver/server/ServerEngine.h"
#include "comserver/server/TessilIds.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"
#include "platform/win/WinUser.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxCalls = 24;
constexpr std::size_t kMaxTextUnits = 80;

// The bytes of one input, read front to back; zeros once they run out.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool Done() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint32_t Long()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(Byte()) << (8 * i);
        return value;
    }
    std::u16string Text()
    {
        const std::size_t units = Byte() % (kMaxTextUnits + 1);
        std::u16string text;
        for (std::size_t i = 0; i < units && !Done(); ++i)
            text += char16_t(Byte() | (Byte() << 8));
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct WordReleaser {
    void operator()(CPdkWord* word) const { word->Release(); }
};
using WordPtr = std::unique_ptr<CPdkWord, WordReleaser>;

WordPtr MakeWord()
{
    IDispatch* object = nullptr;
    if (CPdkWord::Create(IID_IDispatch, reinterpret_cast<void**>(&object)) != S_OK)
        std::abort();
    return WordPtr(static_cast<CPdkWord*>(object));
}

// A product folder in the scratch folder (the sample set and language files), the server's
// library standing in its "syst", the user's folder inside it; and one object that keeps the set
// open for the process, so each input's objects attach to it instead of reopening it.
struct Product {
    Product()
    {
        setenv("FONTCONFIG_FILE", fuzzsupport::SourceFile("tests/platform/text/fonts.conf").c_str(),
            1);
        setenv("PANDRIK_BACKEND", "headless", 1);
        namespace fs = std::filesystem;
        const std::string folder = fuzzsupport::ScratchFolder() + "/product";
        std::error_code error;
        for (const char* part : {"syst", "user"})
            fs::create_directories(folder + "/" + part, error);
        for (const char* part : {"data", "lang"})
            fs::copy(fuzzsupport::BuildFile(part), folder + "/" + part,
                fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        ServerSetLibraryPath(Utf8ToWide(folder + "/syst/Tessil.dll"));
        RegKeyOwner key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                key.Out(), nullptr)
            == ERROR_SUCCESS) {
            const std::u16string user = Utf8ToWide(folder + "/user/");
            RegSetValueExW(key.Get(), u"DirUsr", 0, REG_SZ, reinterpret_cast<const BYTE*>(user.c_str()),
                DWORD((user.size() + 1) * sizeof(char16_t)));
        }
        keeper = MakeWord();
        keeper->InitData(u"");
        WNDCLASSW hostClass {};
        hostClass.lpfnWndProc = &DefWindowProcW;
        hostClass.lpszClassName = u"FuzzLookupHost";
        RegisterClassW(&hostClass);
        host = CreateWindowExW(0, u"FuzzLookupHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
            100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    WordPtr keeper;
    HWND host = nullptr;
};

// One argument: the member's own type or another, by the input's choice.
VARIANT Argument(
    Reader& in, VARTYPE wanted, std::int32_t& longRef, VARIANT& outBuffer, std::uint32_t found)
{
    VARIANT value;
    VariantInit(&value);
    const std::uint8_t choice = in.Byte();
    VARTYPE type = wanted;
    switch (choice >> 5) {
    case 1:
        type = VT_BSTR;
        break;
    case 2:
        type = VT_I2;
        break;
    case 3:
        type = VT_BOOL;
        break;
    case 4:
        type = VT_EMPTY;
        break;
    case 5:
        type = VT_BYREF | VT_I4;
        break;
    default:
        break;
    }
    value.vt = type;
    switch (type) {
    case VT_I2:
        value.iVal = SHORT(in.Byte() | (in.Byte() << 8));
        break;
    case VT_I4:
        // A found id, one near it, or any number.
        value.lVal = LONG((choice & 3) == 0 ? found
                : (choice & 3) == 1         ? found + (in.Byte() % 9) - 4
                                            : in.Long());
        break;
    case VT_BOOL:
        value.boolVal = in.Byte() & 1 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR: {
        const std::u16string text = (choice & 1) ? Utf8ToWide(std::to_string(found)) : in.Text();
        value.bstrVal = (choice & 2) && text.empty()
            ? nullptr
            : SysAllocStringLen(text.data(), UINT(text.size()));
        break;
    }
    case VT_BYREF | VT_I4:
        value.plVal = reinterpret_cast<LONG*>(&longRef);
        break;
    case VT_BYREF | VT_VARIANT:
        // The caller's out string: a buffer of 0 to 2,295 units, none, or a number.
        VariantClear(&outBuffer);
        if ((choice & 3) == 3)
            outBuffer.vt = VT_I4;
        else if ((choice & 3) != 2)
            outBuffer = MakeOutBuffer(UINT(in.Byte()) * 9);
        value.pvarVal = &outBuffer;
        break;
    default:
        break;
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Product product;
    Reader in(data, size);
    const std::span<const DispatchMember> members = CPdkWord::Members();
    std::uint32_t found = 0;
    {
        WordPtr word = MakeWord();
        word->handOverWaitMilliseconds = 0;
        SetActiveWindow(product.host);
        for (int call = 0; call < kMaxCalls && !in.Done(); ++call) {
            const std::uint8_t pick = in.Byte();
            DISPID member = DISPID(pick % 16);
            if (member == kRunPandrik)
                continue;
            const DispatchMember* row = nullptr;
            for (const DispatchMember& candidate : members)
                if (candidate.id == member)
                    row = &candidate;
            std::vector<VARTYPE> types;
            for (std::size_t i = 0;
                 row && i < kMaxDispatchParameters && row->parameters[i] != VT_EMPTY; ++i)
                types.push_back(row->parameters[i]);
            // Now and then one argument too many or too few.
            if (pick & 0x40)
                types.push_back(VT_I4);
            else if ((pick & 0x20) && !types.empty())
                types.pop_back();
            std::int32_t longRef = 0;
            VARIANT outBuffer;
            VariantInit(&outBuffer);
            std::vector<VARIANT> arguments(types.size());
            // DISPPARAMS hold the last argument first.
            for (std::size_t i = 0; i < types.size(); ++i)
                arguments[types.size() - 1 - i] = Argument(in, types[i], longRef, outBuffer, found);
            DISPPARAMS parameters {arguments.data(), nullptr, UINT(arguments.size()), 0};
            DISPID named = DISPID_PROPERTYPUT;
            if ((pick & 0x80) && !arguments.empty()) {
                parameters.rgdispidNamedArgs = &named;
                parameters.cNamedArgs = 1;
            }
            const WORD flags = (pick & 0x90) == 0x10
                ? DISPATCH_PROPERTYPUT
                : DISPATCH_METHOD | ((pick & 0x10) ? DISPATCH_PROPERTYGET : 0);
            VARIANT result;
            VariantInit(&result);
            UINT argumentError = 0;
            word->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result,
                nullptr, &argumentError);
            if (longRef != 0)
                found = std::uint32_t(longRef);
            else if (result.vt == VT_I4 && result.lVal > 0)
                found = std::uint32_t(result.lVal);
            VariantClear(&result);
            for (VARIANT& argument : arguments)
                VariantClear(&argument);
            VariantClear(&outBuffer);
            headless::RunUntilIdle();
        }
    }
    headless::RunUntilIdle();
    return 0;
}
