#include "platform/xpcom/Xpcom.h"

#include "platform/base/Utf.h"
#include "platform/module/Module.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ReadHex(std::string_view text, std::size_t at, int digits, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexValue(text[at + std::size_t(i)]);
        if (digit < 0)
            return false;
        value = (value << 4) | std::uint32_t(digit);
    }
    return true;
}

class GenericFactory final : public nsIFactory {
public:
    explicit GenericFactory(NSConstructorProcPtr constructor) : m_constructor(constructor) {}

    nsresult QueryInterface(REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        if (iid.Equals(kSupportsIID) || iid.Equals(kFactoryIID)) {
            *result = static_cast<nsIFactory*>(this);
            AddRef();
            return NS_OK;
        }
        *result = nullptr;
        return NS_ERROR_NO_INTERFACE;
    }
    PRUint32 AddRef() override { return ++m_references; }
    PRUint32 Release() override
    {
        const PRUint32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    nsresult CreateInstance(nsISupports* outer, REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        *result = nullptr;
        if (outer)
            return NS_ERROR_NO_AGGREGATION;
        return m_constructor(nullptr, iid, result);
    }
    nsresult LockFactory(PRBool) override { return NS_OK; }

private:
    ~GenericFactory() = default;
    NSConstructorProcPtr m_constructor;
    std::atomic<PRUint32> m_references {0};
};

class GenericModule final : public nsIModule {
public:
    explicit GenericModule(const nsModuleInfo& info) : m_info(info) {}

    nsresult QueryInterface(REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        if (iid.Equals(kSupportsIID) || iid.Equals(kModuleIID)) {
            *result = static_cast<nsIModule*>(this);
            AddRef();
            return NS_OK;
        }
        *result = nullptr;
        return NS_ERROR_NO_INTERFACE;
    }
    PRUint32 AddRef() override { return ++m_references; }
    PRUint32 Release() override
    {
        const PRUint32 left = --m_references;
        if (left == 0) {
            if (m_info.destructor)
                m_info.destructor(this);
            delete this;
        }
        return left;
    }
    nsresult GetClassObject(
        nsIComponentManager*, const nsCID& cid, REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        *result = nullptr;
        for (PRUint32 i = 0; i < m_info.count; ++i) {
            const nsModuleComponentInfo& component = m_info.components[i];
            if (!component.cid.Equals(cid) || !component.constructor)
                continue;
            auto* factory = new GenericFactory(component.constructor);
            factory->AddRef();
            const nsresult answer = factory->QueryInterface(iid, result);
            factory->Release();
            return answer;
        }
        return NS_ERROR_FACTORY_NOT_REGISTERED;
    }
    nsresult RegisterSelf(nsIComponentManager*, nsIFile*, const char*, const char*) override
    {
        return NS_OK;
    }
    nsresult UnregisterSelf(nsIComponentManager*, nsIFile*, const char*) override { return NS_OK; }
    nsresult CanUnload(nsIComponentManager*, PRBool* result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        *result = !m_info.canUnload || m_info.canUnload() ? 1 : 0;
        return NS_OK;
    }

private:
    ~GenericModule() = default;
    nsModuleInfo m_info;
    std::atomic<PRUint32> m_references {0};
};

} // namespace

bool nsID::Parse(const char* text)
{
    if (!text)
        return false;
    std::string_view view(text);
    if (view.size() == 38 && view.front() == '{' && view.back() == '}')
        view = view.substr(1, 36);
    if (view.size() != 36 || view[8] != '-' || view[13] != '-' || view[18] != '-' || view[23] != '-')
        return false;
    nsID parsed {};
    std::uint32_t value = 0;
    if (!ReadHex(view, 0, 8, value))
        return false;
    parsed.m0 = value;
    if (!ReadHex(view, 9, 4, value))
        return false;
    parsed.m1 = std::uint16_t(value);
    if (!ReadHex(view, 14, 4, value))
        return false;
    parsed.m2 = std::uint16_t(value);
    constexpr std::size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(view, kByteAt[i], 2, value))
            return false;
        parsed.m3[i] = std::uint8_t(value);
    }
    *this = parsed;
    return true;
}

void* NS_Alloc(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void* NS_Realloc(void* block, std::size_t size)
{
    return std::realloc(block, size == 0 ? 1 : size);
}

void NS_Free(void* block)
{
    std::free(block);
}

nsresult NS_NewGenericModule(const nsModuleInfo& info, nsIModule** result)
{
    if (!result)
        return NS_ERROR_NULL_POINTER;
    auto* module = new GenericModule(info);
    module->AddRef();
    *result = module;
    return NS_OK;
}

nsresult NS_LoadModule(const char16_t* libraryPath, nsIModule** result)
{
    if (!result || !libraryPath)
        return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    const HMODULE library = LoadLibraryW(libraryPath);
    if (!library) {
        std::fprintf(stderr, "cannot load module %s: %s\n", WideToUtf8(libraryPath).c_str(),
            ModuleLastLoadError().c_str());
        return NS_ERROR_FAILURE;
    }
    const auto getModule = FromFarProc<nsresult(nsIComponentManager*, nsIFile*, nsIModule**)>(
        GetProcAddress(library, "NSGetModule"));
    if (!getModule) {
        std::fprintf(stderr, "cannot load module %s: no NSGetModule\n",
            WideToUtf8(libraryPath).c_str());
        FreeLibrary(library);
        return NS_ERROR_FAILURE;
    }
    // The library stays loaded (and is never unmapped): the module's objects live in it.
    return getModule(nullptr, nullptr, result);
}
