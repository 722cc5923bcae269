#pragma once
// The fixture of the system-service tests: a fresh headless backend and a registry of its own in
// a temporary folder for each test, a folder to work in, a script interface that answers
// configuration macros and records fired events, and small file helpers.

#include "framework/base/CKvAppSI.h"
#include "framework/system/RegistryOps.h"
#include "platform/headless/Headless.h"
#include "platform/reg/Registry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace systemfixture {

using testsupport::TempDir;

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void SetShellFolder(HKEY root, const char16_t* name, const std::u16string& value)
{
    const WCHAR* key = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    ASSERT_NE(RegCreateKeyIfMissing(root, key), 0);
    ASSERT_TRUE(RegWriteString(root, key, name, value.c_str(), -1));
}

// A script interface that answers configuration macros and records fired events.
class FakeScript : public CKvAppSI {
public:
    FakeScript() { Set(this); }
    ~FakeScript() override { Set(nullptr); }

    void ResolveConfMacro(const WCHAR* name, WCHAR* buffer, INT size) override
    {
        const std::u16string value = u"/conf/" + std::u16string(name);
        if (size > static_cast<INT>(value.size())) {
            std::copy(value.begin(), value.end(), buffer);
            buffer[value.size()] = 0;
        }
    }

    bool FireEvent(const WCHAR* name, CKvActionClutch*, bool) override
    {
        events.push_back(name);
        const WCHAR* error = GetVariable(u"error");
        const WCHAR* process = GetVariable(u"processName");
        seen.push_back((error ? std::u16string(error) : u"") + u"/"
            + (process ? std::u16string(process) : u""));
        if (static_cast<int>(events.size()) >= giveUpAfter)
            SetScriptContext(2);
        return handles;
    }

    std::vector<std::u16string> events;
    std::vector<std::u16string> seen;
    int giveUpAfter = 3;
    bool handles = true;
};

} // namespace systemfixture

class SystemServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        RegistrySetFolder(m_registry.Path());
    }
    systemfixture::TempDir m_registry;
    systemfixture::TempDir m_dir;
};
