/*
 * Checks the folder paths that the registry calls and the XDG helpers compute from the
 * environment. Each test points HOME and the XDG variables it needs at temporary folders or fixed
 * paths, then compares the answers with paths built from the same values. The first test also uses
 * a registry folder of its own, which starts empty, so an answer found there must have been
 * computed until the test stores one. A further test covers performance data, which a registered
 * callback supplies.
 */
#include "platform/xdg/SpecialFolders.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/reg/ComputedValues.h"
#include "platform/reg/Registry.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using testsupport::TempDir;

using testsupport::ScopedVariable;

constexpr const char16_t* kShellFolders
    = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Reads one string value and turns failures into marker texts, so that a comparison can tell a key
// that does not open from a value that is absent.
std::u16string Query(HKEY root, const char16_t* key, const char16_t* name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return u"<no key>";
    WCHAR buffer[512];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LSTATUS status
        = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        return u"<none>";
    // The size is in bytes and counts the terminator: "/srv/docs" takes 20 bytes, and 20 / 2 - 1
    // gives its 9 characters. The value must therefore be stored with its terminator.
    return std::u16string(buffer, size / 2 - 1);
}

TEST(SpecialFolders, ShellFoldersAnswerFromXdgUnlessTheHiveHoldsThem)
{
    TempDir registry;
    TempDir home;
    RegistrySetFolder(registry.Path());
    ScopedVariable homeVariable("HOME", home.Path());
    ScopedVariable config("XDG_CONFIG_HOME", home.File("cfg"));
    // A relative path does not count, so the cases below expect .local/share under HOME.
    ScopedVariable data("XDG_DATA_HOME", "relative/ignored");
    // The first folder of the list is the one that answers for the common start menu.
    ScopedVariable dirs("XDG_DATA_DIRS", "/usr/share/x:/usr/share");
    std::filesystem::create_directories(home.File("cfg"));
    // One entry is relative to $HOME and one absolute, so both forms are read. The file must be in
    // place before the first query.
    std::ofstream(home.File("cfg/user-dirs.dirs"))
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
           "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";

    struct Case {
        HKEY root;
        const char16_t* name;
        std::string folder;
    };
    const Case cases[] = {
        {HKEY_CURRENT_USER, u"Desktop", home.File("Plocha")},
        {HKEY_CURRENT_USER, u"personal", "/srv/docs"},
        {HKEY_CURRENT_USER, u"AppData", home.File("cfg")},
        {HKEY_CURRENT_USER, u"Programs", home.File(".local/share/applications")},
        {HKEY_CURRENT_USER, u"Startup", home.File("cfg/autostart")},
        {HKEY_CURRENT_USER, u"Fonts", home.File(".local/share/fonts")},
        {HKEY_LOCAL_MACHINE, u"Common Start Menu", "/usr/share/x/applications"},
        {HKEY_LOCAL_MACHINE, u"Common Startup", "/etc/xdg/autostart"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.name));
        EXPECT_EQ(WideToUtf8(Query(test.root, kShellFolders, test.name)), test.folder);
    }
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kShellFolders, u"Common Desktop"), u"<none>");
    // The parent key opens as well, yet it does not answer for values that belong to the computed
    // key below it.
    EXPECT_EQ(Query(HKEY_CURRENT_USER, u"SOFTWARE\\Microsoft", u"Desktop"), u"<none>");

    // Writers do not see the computed key; once made, a stored value wins.
    HKEY key = nullptr;
    // The same key opened with KEY_READ in Query; asking for write access finds nothing until the
    // key is created.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_ALL_ACCESS, &key),
        static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr),
        static_cast<LSTATUS>(ERROR_SUCCESS));
    const std::u16string pinned = u"/pinned/desk";
    // The byte count includes the terminator that Query later takes off: (12 + 1) * 2 = 26.
    RegSetValueExW(key, u"Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(pinned.c_str()),
        static_cast<DWORD>((pinned.size() + 1) * 2));
    RegCloseKey(key);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, kShellFolders, u"Desktop"), pinned);
    // Storing one value does not hide the others: AppData is still computed although the key now
    // exists.
    EXPECT_EQ(WideToUtf8(Query(HKEY_CURRENT_USER, kShellFolders, u"AppData")), home.File("cfg"));
}

TEST(SpecialFolders, PerformanceDataAnswersBySourceAndSize)
{
    RegistrySetPerformanceData([](std::u16string_view name) {
        // Parentheses pick the constructor that takes a count and a value: 100 or 4 bytes, each of
        // them 7.
        return std::vector<std::uint8_t>(name == u"230" ? 100 : 4, 7);
    });
    BYTE buffer[64];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    // 100 bytes do not fit in 64, so the call fails and reports the size it needs.
    EXPECT_EQ(RegQueryValueExW(HKEY_PERFORMANCE_DATA, u"230", nullptr, &type, buffer, &size),
        static_cast<LSTATUS>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 100u);
    // The failed call left 100 in size, which would overstate the buffer in the next call.
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(HKEY_PERFORMANCE_DATA, u"Global", nullptr, &type, buffer, &size),
        static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, REG_BINARY);
    // Closing a predefined key succeeds although no open call returned it.
    EXPECT_EQ(RegCloseKey(HKEY_PERFORMANCE_DATA), static_cast<LSTATUS>(ERROR_SUCCESS));
}

TEST(SpecialFolders, TheStateFolderFollowsItsVariableOnlyWhenItIsAbsolute)
{
    TempDir home;
    ScopedVariable homeVariable("HOME", home.Path());
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"/var/state-here", "/var/state-here"},
        {"relative/state", home.Path() + "/.local/state"},
        {"", home.Path() + "/.local/state"},
    };
    for (const auto& entry : cases) {
        // Lives for one pass of the loop, so each case sets the variable afresh; the relative
        // value falls back to .local/state under HOME.
        ScopedVariable state("XDG_STATE_HOME", entry.value);
        EXPECT_EQ(XdgStateHome(), entry.expected) << entry.value;
    }
    EXPECT_EQ(XdgHomeFolder(), home.Path());
}

} // namespace
