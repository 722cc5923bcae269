#pragma once
// The component glue a browser extension module is built against: identifiers, result codes, the
// base interfaces and the generic module made from a table of components. Our own declarations;
// the browser side is outside this system. Interfaces are C++ abstract classes in the documented
// slot order, without virtual destructors (objects free themselves in Release).

#include <cstddef>
#include <cstdint>

using nsresult = std::uint32_t;
using PRBool = int;
using PRUint32 = std::uint32_t;

inline constexpr nsresult NS_OK = 0;
inline constexpr nsresult NS_ERROR_NOT_IMPLEMENTED = 0x80004001u;
inline constexpr nsresult NS_ERROR_NO_INTERFACE = 0x80004002u;
inline constexpr nsresult NS_ERROR_NULL_POINTER = 0x80004003u;
inline constexpr nsresult NS_ERROR_FAILURE = 0x80004005u;
inline constexpr nsresult NS_ERROR_NO_AGGREGATION = 0x80040110u;
inline constexpr nsresult NS_ERROR_FACTORY_NOT_REGISTERED = 0x80040154u;
inline constexpr nsresult NS_ERROR_OUT_OF_MEMORY = 0x8007000Eu;

constexpr bool NS_FAILED(nsresult result)
{
    return (result & 0x80000000u) != 0;
}
constexpr bool NS_SUCCEEDED(nsresult result)
{
    return !NS_FAILED(result);
}

// 16 bytes: m0-m1-m2-m3[8], as a GUID.
struct nsID {
    std::uint32_t m0;
    std::uint16_t m1;
    std::uint16_t m2;
    std::uint8_t m3[8];

    bool Equals(const nsID& other) const
    {
        if (m0 != other.m0 || m1 != other.m1 || m2 != other.m2)
            return false;
        for (int i = 0; i < 8; ++i) {
            if (m3[i] != other.m3[i])
                return false;
        }
        return true;
    }
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" with or without braces; false (and the ID left as
    // it was) for anything else.
    bool Parse(const char* text);
};
using nsIID = nsID;
using nsCID = nsID;
using REFNSIID = const nsIID&;

inline constexpr nsIID kSupportsIID {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr nsIID kFactoryIID {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr nsIID kModuleIID {
    0x7392D032, 0x5371, 0x11D3, {0x99, 0x4E, 0x00, 0x10, 0x5A, 0x1B, 0x2B, 0xB0}};

class nsISupports {
public:
    virtual nsresult QueryInterface(REFNSIID iid, void** result) = 0;
    virtual PRUint32 AddRef() = 0;
    virtual PRUint32 Release() = 0;

protected:
    ~nsISupports() = default;
};

class nsIFactory : public nsISupports {
public:
    virtual nsresult CreateInstance(nsISupports* outer, REFNSIID iid, void** result) = 0;
    virtual nsresult LockFactory(PRBool lock) = 0;

protected:
    ~nsIFactory() = default;
};

// Opaque here: the module glue never calls them.
class nsIComponentManager : public nsISupports {
protected:
    ~nsIComponentManager() = default;
};
class nsIFile : public nsISupports {
protected:
    ~nsIFile() = default;
};

class nsIModule : public nsISupports {
public:
    virtual nsresult GetClassObject(
        nsIComponentManager* manager, const nsCID& cid, REFNSIID iid, void** result) = 0;
    virtual nsresult RegisterSelf(nsIComponentManager* manager, nsIFile* location,
        const char* loaderString, const char* type) = 0;
    virtual nsresult UnregisterSelf(
        nsIComponentManager* manager, nsIFile* location, const char* loaderString) = 0;
    virtual nsresult CanUnload(nsIComponentManager* manager, PRBool* result) = 0;

protected:
    ~nsIModule() = default;
};

// Allocation over the C allocator.
void* NS_Alloc(std::size_t size);
void* NS_Realloc(void* block, std::size_t size);
void NS_Free(void* block);

// A component: `constructor` makes one object (null `outer`, else NS_ERROR_NO_AGGREGATION).
using NSConstructorProcPtr = nsresult (*)(nsISupports* outer, REFNSIID iid, void** result);
struct nsModuleComponentInfo {
    const char* description;
    nsCID cid;
    const char* contractID;
    NSConstructorProcPtr constructor;
};
struct nsModuleInfo {
    const char* name;
    const nsModuleComponentInfo* components;
    PRUint32 count;
    // Optional: called once when the module object is freed.
    void (*destructor)(nsIModule* self) = nullptr;
    // Optional: answers whether the module may be unloaded (true when absent).
    bool (*canUnload)() = nullptr;
};

// A module over the table (borrowed: it lives as long as the library). Its GetClassObject answers
// a factory for a listed CID (NS_ERROR_FACTORY_NOT_REGISTERED otherwise) whose CreateInstance calls
// the constructor; RegisterSelf and UnregisterSelf answer NS_OK. Module and factories count their
// references and free themselves.
nsresult NS_NewGenericModule(const nsModuleInfo& info, nsIModule** result);

using NSGetModuleFunction = nsresult (*)(nsIComponentManager*, nsIFile*, nsIModule**);

// The host side: loads a module library through LoadLibraryW, resolves "NSGetModule" and calls it
// with null manager and location. NS_ERROR_FAILURE when the library does not load or has no such
// entry (its reason written to the diagnostic output).
nsresult NS_LoadModule(const char16_t* libraryPath, nsIModule** result);
