#include "framework/system/RegistryOps.h"

#include "framework/base/KvAlloc.h"
#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/reg/RegKeyOwner.h"

HKEY RegRootFromName(const WCHAR* name)
{
    if (!name)
        return nullptr;
    if (_wcsicmp(name, u"REG_PC") == 0) {
        // Whether the machine's root may be written is told by making (or opening) a key there
        // for writing.
        RegKeyOwner software;
        const LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, nullptr, 0,
            kRegReadWrite, nullptr, software.Out(), nullptr);
        return status == ERROR_SUCCESS ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    }
    if (_wcsicmp(name, u"LOCAL_MACHINE") == 0)
        return HKEY_LOCAL_MACHINE;
    if (_wcsicmp(name, u"CURRENT_USER") == 0)
        return HKEY_CURRENT_USER;
    return nullptr;
}

INT RegCreateKeyIfMissing(HKEY root, const WCHAR* keyPath)
{
    if (!root || !keyPath)
        return 0;
    RegKeyOwner key;
    if (RegOpenKeyExW(root, keyPath, 0, kRegReadWrite, key.Out()) == ERROR_SUCCESS)
        return 2;
    return RegCreateKeyExW(root, keyPath, 0, nullptr, 0, kRegReadWrite, nullptr, key.Out(), nullptr)
            == ERROR_SUCCESS
        ? 1
        : 0;
}

bool RegReadValue(
    HKEY root, const WCHAR* keyPath, const WCHAR* valueName, WCHAR* buffer, INT bufferBytes)
{
    const INT units = bufferBytes / static_cast<INT>(sizeof(WCHAR));
    if (!buffer || units < 1)
        return false;
    buffer[0] = 0;
    if (!root || !keyPath)
        return false;
    RegKeyOwner key;
    if (RegOpenKeyExW(root, keyPath, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(units * sizeof(WCHAR));
    const bool read = RegQueryValueExW(key.Get(), valueName, nullptr, &type,
                          reinterpret_cast<BYTE*>(buffer), &size)
        == ERROR_SUCCESS;
    const std::size_t stored = size / sizeof(WCHAR);
    // The text must end with a terminator inside the buffer: its own, or one added after it.
    const bool terminated = read && stored > 0 && buffer[stored - 1] == 0;
    if (!read || (type != REG_SZ && type != REG_EXPAND_SZ)
        || (!terminated && stored >= static_cast<std::size_t>(units))) {
        buffer[0] = 0;
        return false;
    }
    if (!terminated)
        buffer[stored] = 0;
    return true;
}

bool RegWriteString(
    HKEY root, const WCHAR* keyPath, const WCHAR* valueName, const WCHAR* text, INT lengthBytes)
{
    if (!root || !keyPath || !text)
        return false;
    RegKeyOwner key;
    if (RegOpenKeyExW(root, keyPath, 0, kRegReadWrite, key.Out()) != ERROR_SUCCESS)
        return false;
    const DWORD bytes = lengthBytes < 0 ? static_cast<DWORD>((WideLength(text) + 1) * sizeof(WCHAR))
                                        : static_cast<DWORD>(lengthBytes);
    return RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes)
        == ERROR_SUCCESS;
}
