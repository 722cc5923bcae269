#pragma once
// Small helpers shared by the registry tests: bytes of UTF-16 text, whole-file access, and a
// fixture that points the registry at a fresh temporary folder.

#include "platform/base/WinError.h"
#include "platform/reg/Registry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace regtest {

using Bytes = std::vector<std::uint8_t>;

// UTF-16LE bytes of `text`, with the terminating NUL when asked.
inline Bytes WideBytes(std::u16string_view text, bool withNul = true)
{
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (withNul)
        bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline LSTATUS SetBytes(HKEY key, const char16_t* name, DWORD type, const Bytes& data)
{
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

inline LSTATUS SetText(HKEY key, const char16_t* name, std::u16string_view text)
{
    return SetBytes(key, name, REG_SZ, WideBytes(text));
}

// The value's data, or empty with `status` set when it cannot be read.
inline Bytes QueryBytes(
    HKEY key, const char16_t* name, LSTATUS* status = nullptr, DWORD* type = nullptr)
{
    DWORD size = 0;
    LSTATUS error = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
    Bytes data(size);
    if (error == ERROR_SUCCESS)
        error = RegQueryValueExW(key, name, nullptr, type, data.data(), &size);
    if (status)
        *status = error;
    return error == ERROR_SUCCESS ? data : Bytes();
}

inline HKEY CreateKey(HKEY root, const char16_t* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr),
        ERROR_SUCCESS);
    return key;
}

// Every test gets its own registry folder.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override { RegistrySetFolder(m_folder.Path()); }

    std::string File(const char* name) const { return m_folder.File(name); }
    const std::string& Folder() const { return m_folder.Path(); }
    // Forgets every cached file and open key, so the next call reads the files afresh.
    void Reopen(RegistryMachineAccess machine = RegistryMachineAccess::AsTheFolderAllows)
    {
        RegistrySetFolder(m_folder.Path(), machine);
    }

private:
    testsupport::TempDir m_folder;
};

} // namespace regtest
