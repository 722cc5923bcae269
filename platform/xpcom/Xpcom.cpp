/*
 * Implements both ends of a component module: the module and factory objects a library hands out,
 * and the loader that obtains a module from a library. A request goes from the module's
 * GetClassObject, which looks up the class in the component table, to a factory, whose
 * CreateInstance calls the table's constructor. Objects are reference counted, and each successful
 * answer gives the caller a reference to release.
 */
#include "platform/xpcom/Xpcom.h"

#include "platform/base/GuidText.h"
#include "platform/base/RefCounted.h"
#include "platform/base/Utf.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Wraps one constructor of the table. It keeps no link to the module that made it, only the
// function pointer, so the library's code must stay loaded while a factory lives.
class GenericFactory final : public RefCounted<PRUint32, 0, GenericFactory, nsIFactory> {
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
    nsresult CreateInstance(nsISupports* outer, REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        *result = nullptr;
        if (outer)
            return NS_ERROR_NO_AGGREGATION;
        // The result was cleared above, and the constructor alone decides whether iid is
        // supported.
        return m_constructor(nullptr, iid, result);
    }
    nsresult LockFactory(PRBool) override { return NS_OK; }

private:
    friend RefCounted;
    ~GenericFactory() = default;
    NSConstructorProcPtr m_constructor;
};

class GenericModule final : public RefCounted<PRUint32, 0, GenericModule, nsIModule> {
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
    nsresult GetClassObject(
        nsIComponentManager*, const nsCID& cid, REFNSIID iid, void** result) override
    {
        if (!result)
            return NS_ERROR_NULL_POINTER;
        *result = nullptr;
        for (PRUint32 i = 0; i < m_info.count; ++i) {
            const nsModuleComponentInfo& component = m_info.components[i];
            // Entries without a constructor are passed over; among duplicates the first usable one
            // wins.
            if (!component.cid.Equals(cid) || !component.constructor)
                continue;
            auto* factory = new GenericFactory(component.constructor);
            // This temporary reference keeps the factory alive during QueryInterface. After the
            // Release the caller's reference remains on success; for an unsupported iid none does
            // and the factory frees itself.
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
    friend RefCounted;
    // The module's own destructor runs while the object is still whole.
    ~GenericModule()
    {
        // The callback receives an object that is about to vanish, so it must not keep the
        // pointer.
        if (m_info.destructor)
            m_info.destructor(this);
    }
    // The structure is copied, but its component table is still the caller's and must outlive the
    // module.
    nsModuleInfo m_info;
};

} // namespace

bool nsID::Parse(const char* text)
{
    if (!text)
        return false;
    std::string_view view(text);
    // 38 is the 36 characters of the plain form plus two braces. A text with only one brace is
    // handed on unstripped.
    if (view.size() == 38 && view.front() == '{' && view.back() == '}')
        view = view.substr(1, 36);
    // Parsed into a temporary so that a malformed text leaves the ID unchanged.
    GuidFields fields;
    if (!ReadGuidText(view, fields))
        return false;
    m0 = fields.data1;
    m1 = fields.data2;
    m2 = fields.data3;
    std::memcpy(m3, fields.data4, sizeof m3);
    return true;
}

void* NS_Alloc(std::size_t size)
{
    // malloc(0) may return null; asking for one byte keeps null as a sign of failure only.
    return std::malloc(size == 0 ? 1 : size);
}

void* NS_Realloc(void* block, std::size_t size)
{
    // A size of 0 could otherwise free the block. A null block acts as a fresh allocation, and on
    // failure the old block stays valid and still belongs to the caller.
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
    // This reference is the caller's, who ends the module's life by releasing it.
    module->AddRef();
    *result = module;
    return NS_OK;
}

// With valid arguments the result is cleared before loading, so it is null when the library or its
// entry point is not found. After that, the entry point's own code is returned unchanged.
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
        // No module has been obtained at this point, so the library can be let go, unlike on the
        // path below.
        FreeLibrary(library);
        return NS_ERROR_FAILURE;
    }
    // The library stays loaded (and is never unmapped): the module's objects live in it.
    return getModule(nullptr, nullptr, result);
}
