/*
 * Checks root names, key creation, and string reads that must end in a terminator or leave an
 * empty buffer.
 */
#include "framework/system/RegistryOps.h"

#include "platform/base/Utf.h"
#include "tests/framework/system/SystemFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace systemfixture;

TEST_F(SystemServices, RegistryValuesAreReadSafely)
{
    struct RootCase {
        const char16_t* name;
        HKEY root;
    };
    const RootCase roots[]
        = {{u"current_user", HKEY_CURRENT_USER}, {u"LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
            {u"REG_PC", HKEY_LOCAL_MACHINE}, {u"CLASSES_ROOT", nullptr}};
    for (const RootCase& test : roots) {
        SCOPED_TRACE(WideToUtf8(test.name));
        EXPECT_EQ(RegRootFromName(test.name), test.root);
    }
    // The result tells a new key (1) from one that was there already (2); 0 stands for failure, as
    // the last line of the test shows.
    EXPECT_EQ(RegCreateKeyIfMissing(HKEY_CURRENT_USER, u"Software\\P"), 1);
    EXPECT_EQ(RegCreateKeyIfMissing(HKEY_CURRENT_USER, u"Software\\P"), 2);
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, u"Software\\Missing", u"v", u"x", -1));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\P", 0, KEY_ALL_ACCESS, &key), 0);
    const DWORD number = 42;
    RegSetValueExW(key, u"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    // Stores eight bytes, four characters without a terminator, so the reader has to add one
    // itself.
    RegSetValueExW(key, u"bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"abcd"), 8);
    RegCloseKey(key);
    WCHAR buffer[5] = {u'z', u'z', u'z', u'z', u'z'};
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, u"Software\\P", u"number", buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 0);
    // The fifth element still holds 'z' from the setup unless the call writes there, so the
    // comparison shows that the terminator was added.
    EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, u"Software\\P", u"bare", buffer, sizeof buffer));
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, u"Software\\P", u"bare", buffer, 8))
        << "a value that fills the buffer leaves no room for its terminator";
    EXPECT_EQ(buffer[0], 0);

    // With the machine branch read-only, REG_PC falls back to the current user, and creating a
    // machine key fails.
    RegistrySetFolder(m_registry.Path(), RegistryMachineAccess::ReadOnly);
    EXPECT_EQ(RegRootFromName(u"REG_PC"), HKEY_CURRENT_USER);
    EXPECT_EQ(RegCreateKeyIfMissing(HKEY_LOCAL_MACHINE, u"Software\\New"), 0);
}

} // namespace
