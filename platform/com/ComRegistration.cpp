/*
 * Writes and removes the registry keys through which a class is found by CLSID or ProgID, and
 * finds the path of the library to be registered. Registration is a chain of single value writes
 * that stops at the first failure, while removal tries both keys whatever happens to the first.
 * Registry handles are opened and closed within one helper call, so no state is kept between
 * calls.
 */
#include "platform/com/ComRegistration.h"

#include "platform/base/WinError.h"
#include "platform/fs/FileApi.h"
#include "platform/module/Module.h"
#include "platform/reg/Registry.h"

#include <string>

namespace {

std::u16string ClassKey(REFCLSID clsid)
{
    // A GUID in braces takes 38 characters: 32 digits, 4 hyphens and 2 braces. The 39th is the
    // NUL.
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    return std::u16string(u"CLSID\\") + text;
}

bool SetText(const std::u16string& keyPath, LPCWSTR name, std::u16string_view value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
            &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    // The view need not end in a NUL, but REG_SZ data should, so a copy supplies it and the size
    // counts it: "Apartment" is stored as (9 + 1) * 2 = 20 bytes.
    const std::u16string text(value);
    const LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ,
        reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool KeyExists(const std::u16string& keyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Removes a key that is there; a missing one is fine.
bool RemoveTree(const std::u16string& keyPath)
{
    if (!KeyExists(keyPath))
        return true;
    return RegDeleteTreeW(HKEY_CLASSES_ROOT, keyPath.c_str()) == ERROR_SUCCESS;
}

} // namespace

HRESULT ComRegisterClass(REFCLSID clsid, std::u16string_view progId,
    std::u16string_view description, std::u16string_view libraryPath)
{
    OLECHAR clsidText[39];
    StringFromGUID2(clsid, clsidText, 39);
    const std::u16string classKey = ClassKey(clsid);
    // The && chain ends at the first failed write; values written before it stay. An empty progId
    // skips both ProgID links.
    const bool written = SetText(classKey, nullptr, description)
        && SetText(classKey + u"\\InprocServer32", nullptr, libraryPath)
        && SetText(classKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment")
        && (progId.empty()
            || (SetText(classKey + u"\\ProgID", nullptr, progId)
                && SetText(std::u16string(progId) + u"\\CLSID", nullptr, clsidText)));
    return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT ComUnregisterClass(REFCLSID clsid, std::u16string_view progId)
{
    bool removed = RemoveTree(ClassKey(clsid));
    if (!progId.empty())
        removed = RemoveTree(std::u16string(progId)) && removed;
    return removed ? S_OK : SELFREG_E_CLASS;
}

std::u16string ComLibraryPathOf(const void* address)
{
    HMODULE module = nullptr;
    // With the FROM_ADDRESS flag the second parameter is an address, not a name, hence the cast.
    // UNCHANGED_REFCOUNT takes no reference, so there is nothing to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module))
        return {};
    std::u16string path(4096, u'\0');
    const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
    // A result equal to the buffer size means the path was cut short; a complete one leaves room
    // for its NUL.
    if (length == 0 || length >= path.size())
        return {};
    path.resize(length);
    return path;
}
