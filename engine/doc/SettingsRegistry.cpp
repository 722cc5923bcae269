/*
 * Moves setting values between the settings table and one registry key, matching them by row name.
 * Loading walks the table's rows rather than the key's values, so the table has to be created
 * first. The start-up read loads twice into the same rows: a per-user value replaces the
 * machine-wide one, and the two folder lists are joined afterwards. Saving picks rows by their
 * changed mark, which loading does not set.
 */
#include "engine/doc/SettingsRegistry.h"

#include "engine/doc/FolderSettings.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "platform/base/WinError.h"
#include "platform/reg/RegKeyOwner.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

inline constexpr std::size_t kValueTextMax = 511;
inline constexpr std::size_t kFolderListMax = 1024;

// The encoding mode is shared state of the text engine, so the old value is put back on every way
// out of the scope, exceptions included.
class EncodingModeScope {
public:
    explicit EncodingModeScope(int mode)
        : m_saved(TextGetEncodingMode())
    {
        TextSetEncodingMode(mode);
    }
    ~EncodingModeScope() { TextSetEncodingMode(m_saved); }
    EncodingModeScope(const EncodingModeScope&) = delete;
    EncodingModeScope& operator=(const EncodingModeScope&) = delete;

private:
    int m_saved;
};

std::u16string WideName(const std::string& name)
{
    // Row names are cut to 11 bytes when the table is built, so 64 units leave ample room for the
    // terminator.
    std::array<char16_t, 64> wide {};
    TextToWide(name.c_str(), wide.data(), wide.data() + wide.size(), 0);
    return wide.data();
}

// The REG_SZ text of a value; false when it is missing or of another type.
bool QueryText(HKEY key, const std::u16string& name, std::u16string& text)
{
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer this call only reports the type and the size in bytes, which sizes the
    // buffer below.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return false;
    std::vector<char16_t> data(size / sizeof(char16_t) + 1, 0);
    if (RegQueryValueExW(
            key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size)
            != ERROR_SUCCESS
        || type != REG_SZ)
        return false;
    // Registry text may be stored without a terminator, so one is set behind the data; the extra
    // unit of the buffer is for this. Six bytes give a buffer of 4 units and a terminator at index
    // 3.
    data[std::min<std::size_t>(size / sizeof(char16_t), data.size() - 1)] = 0;
    text = data.data();
    return true;
}

} // namespace

void DocConfigLoadRegistry(HKEY root, const char16_t* keyPath, bool)
{
    RegKeyOwner key;
    if (!keyPath || RegOpenKeyExW(root, keyPath, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return;
    const EncodingModeScope mode(kEncodingEscapes);
    for (ConfigRow& row : DocConfigRows()) {
        std::u16string text;
        if (QueryText(key.Get(), WideName(row.name), text))
            ConfigRowSetValue(row, EngineTextFromWide(text, kValueTextMax).c_str());
    }
}

void DocConfigSaveRegistry(HKEY root, const char16_t* keyPath, bool)
{
    RegKeyOwner key;
    if (!keyPath || !DocConfigExists())
        return;
    // An existing key is opened with read and write rights only; creation is tried just when that
    // fails.
    if (RegOpenKeyExW(root, keyPath, 0, KEY_READ | KEY_WRITE, key.Out()) != ERROR_SUCCESS
        && RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
               nullptr, key.Out(), nullptr)
            != ERROR_SUCCESS)
        return;
    for (const ConfigRow& row : DocConfigRows()) {
        if ((row.flags & kConfigRowChanged) == 0)
            continue;
        std::array<char16_t, kValueTextMax + 1> wide {};
        char16_t* end = TextToWide(
            row.value.c_str(), wide.data(), wide.data() + wide.size(), kTextToWideReturnEnd);
        // The size is in bytes and counts the terminator: "en" gives (2 + 1) * 2 = 6.
        const DWORD size = static_cast<DWORD>((end - wide.data() + 1) * sizeof(char16_t));
        RegSetValueExW(key.Get(), WideName(row.name).c_str(), 0, REG_SZ,
            reinterpret_cast<const BYTE*>(wide.data()), size);
    }
}

void DocConfigSaveRegistry(const char16_t* keyPath, bool nt)
{
    DocConfigSaveRegistry(HKEY_CURRENT_USER, keyPath, nt);
}

void DocConfigLoadMachineAndUser(const char16_t* keyPath, bool nt)
{
    DocConfigLoadRegistry(HKEY_LOCAL_MACHINE, keyPath, nt);
    // The machine-wide folders must be copied before the second load, which may overwrite the same
    // row.
    std::array<char, kFolderListMax> machine {};
    DocConfigGetDir("DirWbx", machine);
    DocConfigLoadRegistry(HKEY_CURRENT_USER, keyPath, nt);
    std::array<char, kFolderListMax> user {};
    DocConfigGetDir("DirWbx", user);
    const std::string machineFolders = machine.data();
    // When the user's key has no such value, the second load leaves the row alone, both copies are
    // equal and no folder is listed twice. With "A" and "B" the row becomes "A;B".
    if (machineFolders.empty() || machineFolders == user.data())
        return;
    DocConfigSetDirWbx((machineFolders + ";" + user.data()).c_str());
}
