/*
 * Feeds platform and version triples to SystemVersionSet and checks the three predicates after
 * each, so every row replaces the version that the row before it left set.
 */
#include "framework/system/SystemVersion.h"
#include "platform/sysinfo/Version.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemVersion, ChoosesByPlatformAndVersion)
{
    struct Case {
        DWORD platform;
        DWORD major;
        DWORD minor;
        bool nt;
        bool xp;
        bool windows2000;
    };
    // IsWindowsXP holds from 5.1 upwards, so 6.0 counts too, while IsWindows2000 wants exactly
    // 5.0.
    const Case cases[] = {
        {VER_PLATFORM_WIN32_NT, 5, 1, true, true, false},
        {VER_PLATFORM_WIN32_NT, 5, 0, true, false, true},
        {VER_PLATFORM_WIN32_NT, 6, 0, true, true, false},
        {VER_PLATFORM_WIN32_NT, 4, 0, true, false, false},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.major << "." << c.minor);
        SystemVersionSet(c.platform, c.major, c.minor);
        EXPECT_EQ(IsWindowsNT(), c.nt);
        EXPECT_EQ(IsWindowsXP(), c.xp);
        EXPECT_EQ(IsWindows2000(), c.windows2000);
    }
}

} // namespace
