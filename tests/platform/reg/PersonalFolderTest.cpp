// The "Personal" shell folder the application's user folder starts from: the XDG documents
// folder, else the home folder, as the registry answers it.

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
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

// Reads the value the way an application would, through the registry calls. The two bracketed
// answers are not paths, so a failed comparison shows whether the key or the value was at fault.
std::string Personal()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
            u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ,
            &key)
        != ERROR_SUCCESS)
        return "<no key>";
    WCHAR buffer[512] = {};
    // The size is given in bytes, not characters, as RegQueryValueExW expects. The buffer starts
    // zeroed, so a shorter text is terminated whatever the call writes.
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(
        key, u"Personal", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return "<none>";
    return WideToUtf8(buffer);
}

TEST(PersonalFolder, DocumentsFolderElseHome)
{
    TempDir registry;
    TempDir home;
    RegistrySetFolder(registry.Path());
    // HOME and XDG_CONFIG_HOME both point into the temporary folder, so the settings of the person
    // running the tests have no influence.
    const ScopedVariable homeVariable("HOME", home.Path());
    const ScopedVariable config("XDG_CONFIG_HOME", home.File("cfg"));
    std::filesystem::create_directories(home.File("cfg"));
    struct Case {
        const char* what;
        const char* userDirs; // nullptr: no user-dirs.dirs
        std::string folder;
    };
    const Case cases[] = {
        {"no user-dirs.dirs: the home folder", nullptr, home.Path()},
        {"the documents line, $HOME expanded", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
            home.File("Dokumente")},
        {"an absolute documents folder",
            "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"/srv/d\"\n", "/srv/d"},
        {"a relative value counts as none", "XDG_DOCUMENTS_DIR=\"docs\"\n", home.Path()},
        {"only the desktop named", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", home.Path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first keeps one case from seeing the lines of the one before, which
        // matters most for a case that wants no file. A missing file is no error for remove().
        std::filesystem::remove(home.File("cfg/user-dirs.dirs"));
        if (c.userDirs)
            std::ofstream(home.File("cfg/user-dirs.dirs")) << c.userDirs;
        // The key is opened afresh for each case, and the answer has to follow the file as it is
        // now; a value remembered from the first case would fail the second.
        EXPECT_EQ(Personal(), c.folder);
    }
}

} // namespace
