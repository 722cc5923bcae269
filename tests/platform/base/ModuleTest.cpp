#include "platform/module/Module.h"
#include "platform/sysinfo/Version.h"
#include "platform/base/CodePage.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/FileApi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

int Twice(int value)
{
    return 2 * value;
}

TEST(Module, OwnModulesByNameIgnoringCaseAndFolder)
{
    ModuleRegisterBuiltin(u"TESTMOD.DLL", {{"Twice", AsExport(&Twice)}});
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

TEST(Module, AnExportAddedToABuiltInModuleReplacesThePlatformsOwn)
{
    // Added before any module was looked up (a test runs in a process of its own): the platform's
    // exports are in the module first all the same, and the one added replaces its namesake.
    ModuleRegisterBuiltin(u"USER32.DLL", {{"MonitorFromPoint", AsExport(&Twice)}});
    const HMODULE user32 = LoadLibraryW(u"user32.dll");
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(GetProcAddress(user32, "MonitorFromPoint"), AsExport(&Twice));
    EXPECT_NE(GetProcAddress(user32, "GetMonitorInfoW"), nullptr);
    EXPECT_NE(GetProcAddress(user32, "ChangeWindowMessageFilter"), nullptr);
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

TEST(Module, ExportsByOrdinalInSharedObjectsAndBuiltInModules)
{
    // A shared object's ordinal table: found, missing, and a library without any table.
    const HMODULE library = LoadLibraryW(Utf8ToWide(PDK_TEST_ORDINAL_LIBRARY).c_str());
    ASSERT_NE(library, nullptr);
    const auto twice = FromFarProc<int(int)>(GetProcAddress(library, MAKEORDINAL(2)));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    const auto negate = FromFarProc<int(int)>(GetProcAddress(library, MAKEORDINAL(5)));
    ASSERT_NE(negate, nullptr);
    EXPECT_EQ(negate(7), -7);
    for (unsigned missing : {1u, 3u, 0xFFFFu}) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(library, MAKEORDINAL(missing)), nullptr) << missing;
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    }
    // An ordinal is never read as a name (it would be a pointer into nothing).
    EXPECT_EQ(GetProcAddress(library, "PdkModuleOrdinal"), nullptr);
    FreeLibrary(library);
    const HMODULE empty = LoadLibraryW(Utf8ToWide(PDK_TEST_EMPTY_LIBRARY).c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetProcAddress(empty, MAKEORDINAL(1)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    FreeLibrary(empty);

    // A built-in module carries ordinals beside its names.
    ModuleRegisterBuiltin(u"ORDMOD.DLL", {{"Twice", AsExport(&Twice)}});
    ModuleRegisterBuiltinOrdinals(u"ORDMOD.DLL", {{4, AsExport(&Twice)}});
    const HMODULE builtin = LoadLibraryW(u"ordmod.dll");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(GetProcAddress(builtin, MAKEORDINAL(4)), AsExport(&Twice));
    EXPECT_EQ(GetProcAddress(builtin, MAKEORDINAL(1)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(builtin, "Twice"), AsExport(&Twice));
    FreeLibrary(builtin);
    // The message filter is looked up by name where callers expect it.
    const HMODULE user32 = LoadLibraryW(u"USER32.DLL");
    EXPECT_NE(GetProcAddress(user32, "ChangeWindowMessageFilter"), nullptr);
    FreeLibrary(user32);
}

TEST(Module, LoadLibraryAConvertsItsPathFromTheAnsiCodePage)
{
    testsupport::TempDir temp;
    // "Knihovna-č" in code page 1250: the path outside ASCII reaches the file system as UTF-8.
    const std::string folder = temp.File("Knihovna-\xC4\x8D");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(PDK_TEST_ORDINAL_LIBRARY, folder + "/Ord.dll");
    ASSERT_TRUE(SetAnsiCodePage(1250));
    const std::string ansi = temp.File("Knihovna-\xE8") + "/Ord.dll";
    const HMODULE library = LoadLibraryA(ansi.c_str());
    ASSERT_NE(library, nullptr) << ModuleLastLoadError();
    EXPECT_NE(GetProcAddress(library, MAKEORDINAL(2)), nullptr);
    FreeLibrary(library);
    // Read in another code page the same bytes name another folder, which does not exist.
    ASSERT_TRUE(SetAnsiCodePage(1252));
    EXPECT_EQ(LoadLibraryA(ansi.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
}

TEST(Module, ALibraryNamedRelativeToTheCurrentFolderIsKnownByItsFullPath)
{
    testsupport::TempDir temp;
    const std::string folder = temp.File("syst");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(PDK_TEST_ORDINAL_LIBRARY, folder + "/Rel.dll");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    const HMODULE relative = LoadLibraryW(u"syst/Rel.dll");
    std::filesystem::current_path(previous);
    ASSERT_NE(relative, nullptr) << ModuleLastLoadError();
    const std::string full = std::filesystem::canonical(folder + "/Rel.dll").string();
    char16_t name[1024] = {};
    const DWORD length = GetModuleFileNameW(relative, name, 1024);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::filesystem::canonical(WideToUtf8(std::u16string(name, length))).string(), full);
    EXPECT_EQ(WideToUtf8(std::u16string(name, length)).front(), '/');
    // From another current folder the same library by its full path is the same module.
    const HMODULE absolute = LoadLibraryW(Utf8ToWide(WideToUtf8(std::u16string(name, length))).c_str());
    EXPECT_EQ(absolute, relative);
    FreeLibrary(absolute);
    FreeLibrary(relative);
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
