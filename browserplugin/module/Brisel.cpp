// The browser plug-in module: one component whose one method keeps the text it is handed and, one
// second after the last call, passes it to the word-capture object when the pointer rests over a
// browser window. The pending text, its value and the timer belong to the module, so a burst of
// calls delivers only its last text.

#include "browserplugin/module/BriselComponent.h"

#include "platform/base/CodePage.h"
#include "platform/com/Com.h"
#include "platform/com/LookupRelay.h"
#include "platform/com/ComServerModule.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kPendingSize = 1024;
constexpr UINT_PTR kTimerId = 1001;
constexpr UINT kDelayMs = 1000;
constexpr const char kBrowserClassPrefix[] = "MozillaWindowClass";

struct PendingText {
    char text[kPendingSize] = {};
    std::int32_t value = 0;
    UINT_PTR timer = 0; // the id the window core answered; 0 when none is pending
};

PendingText& Pending()
{
    static PendingText pending;
    return pending;
}

// The length of `text[0..size)` without an incomplete UTF-8 sequence at its end.
std::size_t WholeSequences(const char* text, std::size_t size)
{
    std::size_t start = size;
    // Step back over at most three continuation bytes to the sequence's lead byte.
    while (start > 0 && size - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return size; // only continuation bytes: left for the conversion to judge
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t needed = 1;
    if ((lead & 0xE0) == 0xC0)
        needed = 2;
    else if ((lead & 0xF0) == 0xE0)
        needed = 3;
    else if ((lead & 0xF8) == 0xF0)
        needed = 4;
    else
        return size; // an ASCII or invalid lead byte: nothing is cut
    const std::size_t present = size - (start - 1);
    return present < needed ? start - 1 : size;
}

void StopTimer()
{
    PendingText& pending = Pending();
    if (pending.timer != 0) {
        KillTimer(nullptr, pending.timer);
        pending.timer = 0;
    }
}

// Hands the pending text to the word-capture object. Every exit after a successful
// initialisation uninitialises again, and every reference taken is released.
void Deliver()
{
    const PendingText& pending = Pending();
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(initialised))
        return;
    IUnknown* unknown = nullptr;
    if (FAILED(CoCreateInstance(CLSID_LookupRelay, nullptr, CLSCTX_INPROC_SERVER,
            IID_IUnknown, reinterpret_cast<void**>(&unknown)))
        || !unknown) {
        CoUninitialize();
        return;
    }
    ILookupRelay* relay = nullptr;
    const HRESULT queried
        = unknown->QueryInterface(IID_ILookupRelay, reinterpret_cast<void**>(&relay));
    unknown->Release();
    if (FAILED(queried) || !relay) {
        CoUninitialize();
        return;
    }
    // One UTF-16 unit per byte at most, and the terminator.
    const int bytes = static_cast<int>(std::strlen(pending.text));
    std::vector<char16_t> wide(static_cast<std::size_t>(bytes) + 1, u'\0');
    const int characters = MultiByteToWideChar(CP_UTF8, 0, pending.text, bytes, wide.data(), bytes);
    relay->LookupText(wide.data(), characters > 0 ? characters : 0, pending.value, 0);
    relay->Release();
    CoUninitialize();
}

void OnDelay(HWND, UINT, UINT_PTR, DWORD)
{
    StopTimer();
    if (Pending().text[0] == '\0')
        return;
    POINT cursor {};
    if (!GetCursorPos(&cursor))
        return;
    const HWND window = WindowFromPoint(cursor);
    if (!window)
        return;
    char className[128] = {};
    if (GetClassNameA(window, className, sizeof className) <= 0)
        return;
    if (std::strncmp(className, kBrowserClassPrefix, sizeof kBrowserClassPrefix - 1) != 0)
        return;
    Deliver();
}

class BriselComponent final : public IBriselComponent {
public:
    nsresult QueryInterface(REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        if (iid.Equals(kBriselComponentIID) || iid.Equals(kSupportsIID)) {
            *result = static_cast<IBriselComponent*>(this);
            AddRef();
            return NS_OK;
        }
        *result = nullptr;
        return NS_ERROR_NO_INTERFACE;
    }
    PRUint32 AddRef() override { return ++m_references; }
    PRUint32 Release() override
    {
        if (--m_references != 0)
            return m_references;
        m_references = 1; // a release from inside the destructor must not delete twice
        delete this;
        return 0;
    }

    nsresult PassText(const char* utf8, std::uint32_t length, std::int32_t value,
        std::int32_t* result) override
    {
        if (result)
            *result = 0;
        if (!utf8 || utf8[0] == '\0')
            return NS_OK;
        PendingText& pending = Pending();
        const std::size_t bound = length < kPendingSize - 1 ? length : kPendingSize - 1;
        const std::size_t copied = WholeSequences(
            utf8, static_cast<std::size_t>(std::find(utf8, utf8 + bound, '\0') - utf8));
        std::memcpy(pending.text, utf8, copied);
        std::memset(pending.text + copied, 0, kPendingSize - copied);
        pending.value = value;
        StopTimer();
        pending.timer = SetTimer(nullptr, kTimerId, kDelayMs, &OnDelay);
        if (result)
            *result = 1;
        return NS_OK;
    }

private:
    ~BriselComponent() = default;
    PRUint32 m_references = 0;
};

nsresult ConstructBrisel(nsISupports* outer, REFNSIID iid, void** result)
{
    if (!result)
        return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    if (outer)
        return NS_ERROR_NO_AGGREGATION;
    auto* object = new (std::nothrow) BriselComponent;
    if (!object)
        return NS_ERROR_OUT_OF_MEMORY;
    object->AddRef();
    const nsresult answer = object->QueryInterface(iid, result);
    object->Release();
    return answer;
}

const nsModuleComponentInfo kComponents[] = {
    {kBriselDescription, kBriselCID, kBriselContractID, &ConstructBrisel},
};

// A host that lets the module go gets no later delivery: the pending timer goes with it.
void ReleaseModule(nsIModule*)
{
    StopTimer();
}

bool MayUnload()
{
    return Pending().timer == 0;
}

const nsModuleInfo kModule {"BriselModule", kComponents, 1, &ReleaseModule, &MayUnload};

} // namespace

PDK_SERVER_EXPORT nsresult NSGetModule(nsIComponentManager*, nsIFile*, nsIModule** result)
{
    if (!result)
        return NS_ERROR_NULL_POINTER;
    return NS_NewGenericModule(kModule, result);
}
