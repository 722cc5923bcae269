#include "platform/module/Module.h"
#include "platform/base/WinError.h"
#include "platform/sysinfo/Version.h"

#include <gtest/gtest.h>

namespace {

int Twice(int value)
{
    return 2 * value;
}

TEST(Module, OwnModulesByNameIgnoringCaseAndFolder)
{
    ModuleRegisterBuiltin(u"testmod.dll", {{"Twice", AsExport(&Twice)}});
    for (const char16_t* name :
        {u"TESTMOD.DLL", u"testmod.dll", u"C:\\Windows\\System32\\TestMod.dll", u"testmod"}) {
        const HMODULE module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr);
        const auto twice = FromFarProc<int(int)>(GetProcAddress(module, "Twice"));
        ASSERT_NE(twice, nullptr);
        EXPECT_EQ(twice(21), 42);
        EXPECT_EQ(GetProcAddress(module, "Thrice"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_TRUE(FreeLibrary(module));
    }
    // The graphics area's exports are there by name.
    const HMODULE msimg32 = LoadLibraryW(u"msimg32.dll");
    ASSERT_NE(msimg32, nullptr);
    EXPECT_NE(GetProcAddress(msimg32, "TransparentBlt"), nullptr);
    const HMODULE user32 = LoadLibraryW(u"USER32.DLL");
    EXPECT_NE(GetProcAddress(user32, "MonitorFromPoint"), nullptr);
    EXPECT_NE(GetProcAddress(user32, "GetMonitorInfoW"), nullptr);
    FreeLibrary(msimg32);
    FreeLibrary(user32);
}

TEST(Module, SharedObjectsAndMissingModules)
{
    EXPECT_EQ(LoadLibraryW(u"no-such-library.so"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));

    const HMODULE first = LoadLibraryW(u"libm.so.6");
    ASSERT_NE(first, nullptr);
    const HMODULE second = LoadLibraryW(u"libm.so.6");
    EXPECT_EQ(second, first);
    const auto cosine = FromFarProc<double(double)>(GetProcAddress(first, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(second, "cos"), nullptr); // one load is still held
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(GetProcAddress(second, "cos"), nullptr);
    EXPECT_FALSE(FreeLibrary(second));
}

TEST(Version, ReportsNtFiveOneUnlessSet)
{
    OSVERSIONINFOW info {};
    EXPECT_FALSE(GetVersionExW(&info)); // the size must be set
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    SystemVersionSet(VER_PLATFORM_WIN32_NT, 5, 0);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMinorVersion, 0u);
}

} // namespace
