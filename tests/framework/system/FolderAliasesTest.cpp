/*
 * Checks how short folder names become real paths, from three sources: shell folders in the
 * registry, a script interface, and the XDG folders of the system. GetFolderForAlias resolves a
 * single name, ExpandPath replaces one at the start of a path within the caller's buffer, and
 * ExpandStringAliases replaces them anywhere in a text and returns a new one. The first two give
 * an empty result for what they cannot resolve or fit, while the last leaves an unknown alias as
 * it was written.
 */
#include "framework/system/FolderAliases.h"

#include "framework/base/KvAlloc.h"
#include "platform/base/Utf.h"
#include "tests/framework/system/SystemFixture.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace systemfixture;

TEST_F(SystemServices, AliasesResolveFromTheRegistryAndTheScriptInterface)
{
    FakeScript script;
    script.m_exeFolder = u"/opt/pandrik/";
    SetShellFolder(HKEY_CURRENT_USER, u"Desktop", u"/home/u/Desktop");
    SetShellFolder(HKEY_CURRENT_USER, u"AppData", u"/home/u/.config");
    // A stored value that is no absolute path is refused, so "personal" gives an empty text.
    SetShellFolder(HKEY_CURRENT_USER, u"Personal", u"relative/not/a/folder");
    struct Case {
        const char16_t* alias;
        std::u16string folder;
    };
    // Names match without regard to case, and a folder part in front is kept, as in "sub\desktop".
    // The quick launch folder is built from AppData. The last names that resolve come from the
    // script interface, with their spelling unchanged.
    const Case cases[] = {
        {u"DESKTOP", u"/home/u/Desktop"},
        {u"sub\\desktop", u"sub\\/home/u/Desktop"},
        {u"quicklaunch", u"/home/u/.config\\Microsoft\\Internet Explorer\\Quick Launch"},
        {u"personal", u""},
        {u"startup_all", u""},
        {u"desktop_all", u""},
        {u"AppDir", u"/opt/pandrik/"},
        {u"CONF_data", u"/conf/CONF_data"},
        {u"App_Registry", u"/conf/App_Registry"},
        {u"LOC_x", u"/conf/LOC_x"},
        {u"nonsense", u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.alias));
        WCHAR buffer[260];
        GetFolderForAlias(test.alias, buffer, 260);
        EXPECT_EQ(std::u16string(buffer), test.folder);
    }
    EXPECT_TRUE(HasQuickLaunchFolder());
    // "/home/u/Desktop" has 15 units and cannot fit into 8.
    WCHAR small[8];
    GetFolderForAlias(u"desktop", small, 8);
    EXPECT_EQ(std::u16string(small), u"") << "a folder that does not fit is refused, not cut";
}

TEST_F(SystemServices, PathsExpandOrAreRefused)
{
    FakeScript script;
    script.SetWorkingFolder(u"/work/");
    // This folder ends with a separator and the program folder below does not, so the cases cover
    // both ways of joining.
    SetShellFolder(HKEY_CURRENT_USER, u"Desktop", u"/home/u/Desktop\\");
    script.m_exeFolder = u"/opt/p";
    struct Case {
        std::u16string path;
        INT size;
        std::u16string expanded;
    };
    // A doubled separator at the join is reduced to one, but a missing one is not added:
    // "#AppDir;..\data" becomes "/opt/p..\data". With size 20 the expanded path of 31 units does
    // not fit, and the path is emptied instead of cut.
    const Case cases[] = {
        {u"./a.txt", 260, u"/work/a.txt"},
        {u".\\\\a.txt", 260, u"/work/a.txt"},
        {u"#desktop;\\x.txt", 260, u"/home/u/Desktop\\x.txt"},
        {u"#desktop\\x.txt", 260, u"/home/u/Desktop\\x.txt"},
        {u"#AppDir/x.txt", 260, u"/opt/p/x.txt"},
        {u"#AppDir;..\\data", 260, u"/opt/p..\\data"},
        {u"#AppDir;\\..\\data", 260, u"/opt/p\\..\\data"},
        {u"#nothing;\\x", 260, u""},
        {u"#desktop;\\a-long-name.txt", 20, u""},
        {u"plain\\path", 260, u"plain\\path"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.path));
        // At least 260 units are allocated even where a size of 20 is passed, because that input
        // has 25 units itself and is copied in before the call. The zeroed rest of the vector ends
        // the text.
        std::vector<WCHAR> buffer(static_cast<std::size_t>(std::max<INT>(test.size, 260)));
        std::copy(test.path.begin(), test.path.end(), buffer.begin());
        ExpandPath(test.size, buffer.data());
        EXPECT_EQ(std::u16string(buffer.data()), test.expanded);
    }

    const std::u16string longText(400, u'x');
    struct TextCase {
        std::u16string text;
        std::u16string expanded;
    };
    // Within a text an alias needs its closing semicolon; without one it stays as it is. The long
    // case puts an alias behind 400 units, so the result must not be held to a path's usual
    // length.
    const TextCase texts[] = {
        {u"see #desktop; and #AppDir;/bin", u"see /home/u/Desktop\\ and /opt/p/bin"},
        {u"#desktop;\\x", u"/home/u/Desktop\\x"},
        {u"a #desktop without end", u"a #desktop without end"},
        {u"#unknown; stays", u"#unknown; stays"},
        {longText + u"#AppDir;", longText + u"/opt/p"},
    };
    for (const TextCase& test : texts) {
        SCOPED_TRACE(WideToUtf8(test.text.substr(0, 40)));
        KvWideText result(ExpandStringAliases(test.text.c_str()));
        EXPECT_EQ(std::u16string(result.get()), test.expanded);
    }
}

TEST_F(SystemServices, AliasesFollowTheXdgFoldersAndSurviveOverlongInput)
{
    const std::string config = m_dir.File("cfg");
    std::filesystem::create_directories(config);
    WriteFile(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    // Held in an optional so that the variable can be given up before the test ends.
    std::optional<testsupport::ScopedVariable> configHome;
    configHome.emplace("XDG_CONFIG_HOME", config);
    struct Case {
        const char16_t* alias;
        std::string folder;
    };
    // Nothing is stored in the registry here, so the desktop comes from user-dirs.dirs and the
    // startup folder from the configuration folder. "startup_all" resolves just when it is written
    // with a leading '#'.
    const Case cases[] = {
        {u"desktop", "/srv/desk"},
        {u"user_appdata", config},
        {u"startup", config + "/autostart"},
        {u"#startup_all", "/etc/xdg/autostart"},
        {u"startup_all", ""},
        {u"desktop_all", ""},
        {u"ProgramFiles", "/opt"},
        {u"MSPROOF", "/usr/share\\Microsoft Shared\\Proof"},
        {u"SYSTEM", "/usr/lib"},
        {u"AcrobatReader", ""},
        {u"FIREFOX", ""},
        {u"MSSTART", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.alias));
        WCHAR buffer[260];
        GetFolderForAlias(test.alias, buffer, 260);
        EXPECT_EQ(WideToUtf8(buffer), test.folder);
    }
    configHome.reset();

    const std::u16string overlong(20'000, u'#');
    std::vector<WCHAR> path(overlong.begin(), overlong.end());
    path.push_back(0);
    // The path is expanded in place, and the size passed includes the closing null: 20,001 units.
    ExpandPath(static_cast<INT>(path.size()), path.data());
    EXPECT_EQ(path[0], 0) << "an alias that resolves to nothing empties the path";
    const std::u16string aliasText = u"#" + std::u16string(5'000, u'a') + u";x";
    KvWideText expanded(ExpandStringAliases(aliasText.c_str()));
    // An alias of 5,000 letters is unknown, so the text has to come back unchanged and not
    // shortened.
    EXPECT_EQ(std::u16string(expanded.get()), aliasText);
    WCHAR buffer[16];
    // Nothing follows the last separator, so there is no name left to resolve.
    GetFolderForAlias(std::u16string(3'000, u'\\').c_str(), buffer, 16);
    EXPECT_EQ(buffer[0], 0);
}

TEST(FolderAliases, AbsolutePaths)
{
    struct Case {
        const char16_t* path;
        bool absolute;
    };
    // A drive letter needs a separator after it: "C:x" depends on that drive's current folder. A
    // leading slash makes a path absolute, but a single leading backslash does not.
    const Case cases[] = {{u"/usr", true}, {u"C:\\x", true}, {u"C:x", false}, {u"\\\\srv\\s", true},
        {u"http://x", true}, {u"a\\b", false}, {u"", false}, {u"\\x", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.path));
        EXPECT_EQ(IsAbsolutePath(test.path), test.absolute);
    }
    WCHAR path[] = u"a/b\\c/";
    // The slash at the end is converted too, and not dropped.
    EXPECT_EQ(std::u16string(NormalizePathSlashes(path)), u"a\\b\\c\\");
}

TEST_F(SystemServices, WordStartupFolderIsProbedOverATree)
{
    // Just the folder of version 12 contains "Starten"; version 14 is registered below but has no
    // such subfolder.
    std::filesystem::create_directories(m_dir.File("office12/Starten"));
    std::filesystem::create_directories(m_dir.File("office14"));
    // Both versions get a program folder, so the search has to pass over 14, where the subfolder
    // is missing, and still find the one under 12.
    for (const int version : {14, 12}) {
        const std::u16string key = u"SOFTWARE\\Microsoft\\Office\\"
            + Utf8ToWide(std::to_string(version)) + u".0\\Word\\Options";
        ASSERT_EQ(RegCreateKeyIfMissing(HKEY_CURRENT_USER, key.c_str()), 1);
        const std::u16string folder = m_dir.WideFile("office" + std::to_string(version));
        ASSERT_TRUE(
            RegWriteString(HKEY_CURRENT_USER, key.c_str(), u"PROGRAMDIR", folder.c_str(), -1));
    }
    WCHAR buffer[260];
    GetFolderForAlias(u"MSSTART", buffer, 260);
    // The subfolder is joined with a backslash, even though the rest of the path uses the system's
    // own slashes.
    EXPECT_EQ(std::u16string(buffer), m_dir.WideFile("office12") + u"\\Starten");
}

} // namespace
