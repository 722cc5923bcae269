/*
 * Tests the system services together: folder aliases, registry access, folder creation, copying,
 * listings, processes, shell links, version information and keyboard layouts. The SystemServices
 * fixture gives a test its own registry folder and working folder, while FakeScript stands in for
 * the script interface and logs the events it is sent. Faults, process tables, drives and Windows
 * versions are set through platform hooks, and the results are checked in the real file system or
 * in the returned text. State that outlives a test, such as listeners and the cancel flag, is
 * undone by a reset registered at start-up.
 */
#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "framework/system/CKvFolderListener.h"
#include "framework/system/FileOps.h"
#include "framework/system/FolderAliases.h"
#include "framework/system/Keyboard.h"
#include "framework/system/Processes.h"
#include "framework/system/RegistryOps.h"
#include "framework/system/ShellOps.h"
#include "framework/system/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/fs/Drives.h"
#include "platform/fs/FaultInjection.h"
#include "platform/headless/Headless.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/proc/PerfData.h"
#include "platform/proc/Process.h"
#include "platform/proc/ProcessTable.h"
#include "platform/reg/ComputedValues.h"
#include "platform/sysinfo/Version.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestMain.h"
#include "tools/elfbuilder/ElfNoteBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::TempDir;

// The variable exists to run the lambda during static initialisation, which registers the reset
// before the tests run. Listeners are held in a shared list and the cancel flag is global, so
// without the reset one test could affect another.
const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        CKvFolderListener::RemoveAll();
        SetCopyCancelled(false);
        FreeProcessApi();
    });
    return true;
}();

// A file that cannot be opened gives an empty string instead of an error, which WaitForFile relies
// on while it polls. Binary mode keeps the bytes as they are.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller goes on. Existing contents are replaced.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Puts a folder where the alias lookup expects the shell folders. A failed ASSERT leaves only this
// helper, not the calling test.
void SetShellFolder(HKEY root, const char16_t* name, const std::u16string& value)
{
    const WCHAR* key = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // Both 1 (created) and 2 (already there) are fine, so the helper can be called repeatedly for
    // the same root.
    ASSERT_NE(RegCreateKeyIfMissing(root, key), 0);
    ASSERT_TRUE(RegWriteString(root, key, name, value.c_str(), -1));
}

// A script interface that answers configuration macros and records fired events.
class FakeScript : public CKvAppSI {
public:
    // The object makes itself the current script interface for its lifetime, so a test creates it
    // as a local before calling the service, and the destructor takes it away again.
    FakeScript() { Set(this); }
    ~FakeScript() override { Set(nullptr); }

    // Answers with the macro name behind "/conf/", so a test can see which name was passed on.
    // CONF_data gives 15 characters and needs a size of at least 16; with less, the buffer is left
    // untouched.
    void ResolveConfMacro(const WCHAR* name, WCHAR* buffer, INT size) override
    {
        const std::u16string value = u"/conf/" + std::u16string(name);
        if (size > static_cast<INT>(value.size())) {
            std::copy(value.begin(), value.end(), buffer);
            buffer[value.size()] = 0;
        }
    }

    // Logs the event and the two script variables as they stand at that moment, in the form
    // error/processName, with an empty part for a variable that is not set. Its return value tells
    // the caller whether the event was handled.
    bool FireEvent(const WCHAR* name, INT_PTR, INT_PTR) override
    {
        events.push_back(name);
        const WCHAR* error = GetVariable(u"error");
        const WCHAR* process = GetVariable(u"processName");
        seen.push_back((error ? std::u16string(error) : u"") + u"/"
            + (process ? std::u16string(process) : u""));
        // Ends a retry loop that would otherwise go on while the event is handled. The count is
        // the size of events, so clearing that vector starts it again.
        if (static_cast<int>(events.size()) >= giveUpAfter)
            SetScriptContext(2);
        return handles;
    }

    std::vector<std::u16string> events;
    std::vector<std::u16string> seen;
    int giveUpAfter = 3;
    bool handles = true;
};

// The registry and the working files live in separate temporary folders. Tests that count the
// entries in m_dir depend on this, because registry files there would change the count.
class SystemServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is reset before the registry is pointed at this test's own folder.
        headless::Reset();
        RegistrySetFolder(m_registry.Path());
    }
    TempDir m_registry;
    TempDir m_dir;
};

TEST_F(SystemServices, AliasesResolveFromTheRegistryAndTheScriptInterface)
{
    FakeScript script;
    script.m_exeFolder = u"/opt/pandrik/";
    SetShellFolder(HKEY_CURRENT_USER, u"Desktop", u"/home/u/Desktop");
    SetShellFolder(HKEY_CURRENT_USER, u"AppData", u"/home/u/.config");
    // A relative path is not accepted as a shell folder, so the personal alias below comes out
    // empty.
    SetShellFolder(HKEY_CURRENT_USER, u"Personal", u"relative/not/a/folder");
    struct Case {
        const char16_t* alias;
        std::u16string folder;
    };
    // Alias names match without regard to case. Text before the last backslash is kept and only
    // the rest is resolved, hence "sub\" in front of an absolute folder. Names beginning with
    // CONF_, App_ or LOC_ reach the script interface whole, and an unknown name gives an empty
    // string.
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
    // The quick launch folder is derived from AppData, which was set above.
    EXPECT_TRUE(HasQuickLaunchFolder());
    WCHAR small[8];
    // The desktop folder has 15 characters, too many for a buffer of eight.
    GetFolderForAlias(u"desktop", small, 8);
    EXPECT_EQ(std::u16string(small), u"") << "a folder that does not fit is refused, not cut";
}

TEST_F(SystemServices, PathsExpandOrAreRefused)
{
    FakeScript script;
    script.SetWorkingFolder(u"/work/");
    // The closing backslash is deliberate: the cases below check that it does not end up doubled.
    SetShellFolder(HKEY_CURRENT_USER, u"Desktop", u"/home/u/Desktop\\");
    script.m_exeFolder = u"/opt/p";
    struct Case {
        std::u16string path;
        INT size;
        std::u16string expanded;
    };
    // A leading dot with its slashes is replaced by the working folder. An alias may end at ';' or
    // at a slash. A separator is neither added after an alias nor are ".." parts resolved, so
    // "#AppDir;..\data" becomes "/opt/p..\data". An unknown alias empties the path, as does a
    // result that is too long.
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
        // The buffer has at least 260 elements even when a smaller size is announced, because the
        // 25 characters of the size-20 case must fit before they are expanded to 31. The
        // zero-filled vector also supplies the terminator.
        std::vector<WCHAR> buffer(static_cast<std::size_t>(std::max<INT>(test.size, 260)));
        std::copy(test.path.begin(), test.path.end(), buffer.begin());
        ExpandPath(test.size, buffer.data());
        EXPECT_EQ(std::u16string(buffer.data()), test.expanded);
    }

    // Longer than the 260 characters used for paths, to show that expanding free text is not bound
    // to that limit.
    const std::u16string longText(400, u'x');
    struct TextCase {
        std::u16string text;
        std::u16string expanded;
    };
    // In free text an alias needs its closing ';'. Without one, or with an unknown name, the text
    // stays as it was, whereas ExpandPath would empty the path.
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

// No shell folders are written to the registry here, so the aliases have to come from the XDG
// settings and the fixed system folders.
TEST_F(SystemServices, AliasesFollowTheXdgFoldersAndSurviveOverlongInput)
{
    const std::string config = m_dir.File("cfg");
    std::filesystem::create_directories(config);
    WriteFile(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    struct Case {
        const char16_t* alias;
        std::string folder;
    };
    // The desktop comes from user-dirs.dirs and the startup folder from the configuration folder.
    // A leading '#' makes a difference for startup_all: with it the system's autostart folder is
    // given, without it nothing.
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
    // The checks here are EXPECTs, so the loop runs to its end and the environment variable is
    // restored below even after a failure. An ASSERT would return early and leave it changed.
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.alias));
        WCHAR buffer[260];
        GetFolderForAlias(test.alias, buffer, 260);
        EXPECT_EQ(WideToUtf8(buffer), test.folder);
    }
    // A variable that was not set before is removed again, not set to an empty text.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    // Inputs far longer than a path buffer, to show that the alias code copes with names of
    // thousands of characters.
    const std::u16string overlong(20'000, u'#');
    std::vector<WCHAR> path(overlong.begin(), overlong.end());
    path.push_back(0);
    ExpandPath(static_cast<INT>(path.size()), path.data());
    EXPECT_EQ(path[0], 0) << "an alias that resolves to nothing empties the path";
    const std::u16string aliasText = u"#" + std::u16string(5'000, u'a') + u";x";
    KvWideText expanded(ExpandStringAliases(aliasText.c_str()));
    // The 5,000-letter name is unknown, so the text comes back unchanged and at full length.
    EXPECT_EQ(std::u16string(expanded.get()), aliasText);
    WCHAR buffer[16];
    GetFolderForAlias(std::u16string(3'000, u'\\').c_str(), buffer, 16);
    EXPECT_EQ(buffer[0], 0);
}

TEST(FolderAliases, AbsolutePaths)
{
    struct Case {
        const char16_t* path;
        bool absolute;
    };
    // "C:x" depends on the current folder of drive C and "\x" on the current drive, so neither
    // counts as absolute. A UNC path and a URL do.
    const Case cases[] = {{u"/usr", true}, {u"C:\\x", true}, {u"C:x", false}, {u"\\\\srv\\s", true},
        {u"http://x", true}, {u"a\\b", false}, {u"", false}, {u"\\x", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.path));
        EXPECT_EQ(IsAbsolutePath(test.path), test.absolute);
    }
    // Must be a writable array, as the slashes are changed in place and the same text is returned.
    WCHAR path[] = u"a/b\\c/";
    EXPECT_EQ(std::u16string(NormalizePathSlashes(path)), u"a\\b\\c\\");
}

// Only the older of two installed versions has a startup folder. The lookup must pass over version
// 14, whose program folder is empty, and settle on "Starten" under version 12.
TEST_F(SystemServices, WordStartupFolderIsProbedOverATree)
{
    std::filesystem::create_directories(m_dir.File("office12/Starten"));
    std::filesystem::create_directories(m_dir.File("office14"));
    for (const int version : {14, 12}) {
        const std::u16string key = u"SOFTWARE\\Microsoft\\Office\\"
            + Utf8ToWide(std::to_string(version)) + u".0\\Word\\Options";
        // The result 1 also proves that the test's registry did not hold the key before.
        ASSERT_EQ(RegCreateKeyIfMissing(HKEY_CURRENT_USER, key.c_str()), 1);
        const std::u16string folder = m_dir.WideFile("office" + std::to_string(version));
        ASSERT_TRUE(
            RegWriteString(HKEY_CURRENT_USER, key.c_str(), u"PROGRAMDIR", folder.c_str(), -1));
    }
    WCHAR buffer[260];
    GetFolderForAlias(u"MSSTART", buffer, 260);
    EXPECT_EQ(std::u16string(buffer), m_dir.WideFile("office12") + u"\\Starten");
}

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
    // 1 means the key was made, 2 that it existed. Writing a value does not create a missing key,
    // as the line after shows.
    EXPECT_EQ(RegCreateKeyIfMissing(HKEY_CURRENT_USER, u"Software\\P"), 1);
    EXPECT_EQ(RegCreateKeyIfMissing(HKEY_CURRENT_USER, u"Software\\P"), 2);
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, u"Software\\Missing", u"v", u"x", -1));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\P", 0, KEY_ALL_ACCESS, &key), 0);
    const DWORD number = 42;
    RegSetValueExW(key, u"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    // Eight bytes are four characters with no terminator, a form that the registry allows and the
    // reader has to complete.
    RegSetValueExW(key, u"bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"abcd"), 8);
    RegCloseKey(key);
    WCHAR buffer[5] = {u'z', u'z', u'z', u'z', u'z'};
    // A number is refused by a reader of strings, and the buffer is emptied so that the caller
    // does not see the old 'z'.
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, u"Software\\P", u"number", buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 0);
    // Ten bytes hold the four characters and the added terminator; with eight, further down, the
    // same value is refused.
    EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, u"Software\\P", u"bare", buffer, sizeof buffer));
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, u"Software\\P", u"bare", buffer, 8))
        << "a value that fills the buffer leaves no room for its terminator";
    EXPECT_EQ(buffer[0], 0);

    // Points at the same registry folder again, now with the machine branch closed to writing.
    // REG_PC then means the current user.
    RegistrySetFolder(m_registry.Path(), RegistryMachineAccess::ReadOnly);
    EXPECT_EQ(RegRootFromName(u"REG_PC"), HKEY_CURRENT_USER);
    EXPECT_EQ(RegCreateKeyIfMissing(HKEY_LOCAL_MACHINE, u"Software\\New"), 0);
}

// Records the folders it is told about.
class RecordingListener : public CKvFolderListener {
public:
    // Stores the folder as its own string, so the record does not depend on the pointer after the
    // call.
    void OnFolder(const WCHAR* folder, INT code) override
    {
        told.emplace_back(WideToUtf8(folder), code);
    }
    std::vector<std::pair<std::string, INT>> told;
};

// Follows one folder chain from creation to lookup to the write test. The listener's code is 1 for
// a folder just made and 2 for one that was already there.
TEST_F(SystemServices, FolderChainsAreMadeAndFound)
{
    RecordingListener listener;
    CKvFolderListener::Add(&listener);
    ASSERT_TRUE(CreateFolderPathW((m_dir.WidePath() + u"\\a\\b\\file.txt").c_str()));
    const std::string root = m_dir.Path();
    ASSERT_GE(listener.told.size(), 3u);
    // How many parents are reported before these depends on where the temporary folder lies, so
    // only the last three entries are compared.
    const std::vector<std::pair<std::string, INT>> tail(
        listener.told.end() - 3, listener.told.end());
    const std::vector<std::pair<std::string, INT>> expected
        = {{root, 2}, {root + "\\a", 1}, {root + "\\a\\b", 1}};
    EXPECT_EQ(tail, expected);
    listener.told.clear();
    ASSERT_TRUE(CreateFolderPathW((m_dir.WidePath() + u"/a/b/other.txt").c_str()));
    // When the whole chain exists, a single report for the deepest folder is expected.
    EXPECT_EQ(listener.told, (std::vector<std::pair<std::string, INT>> {{root + "/a/b", 2}}));
    // The listener is a local object and must leave the shared list before it is destroyed.
    CKvFolderListener::Remove(&listener);

    INT position = -1;
    // 1 means that the whole path exists, 2 that only a leading part does.
    EXPECT_EQ(FindExistingFolderW((m_dir.WidePath() + u"/a").c_str(), &position), 1);
    const std::u16string missing = m_dir.WidePath() + u"/a/x/y";
    EXPECT_EQ(FindExistingFolderW(missing.c_str(), &position), 2);
    // The position is where the missing part starts: "/a/" adds three characters to the folder, so
    // it points at the 'x'.
    EXPECT_EQ(position, static_cast<INT>(m_dir.WidePath().size() + 3));

    // The write test must neither overwrite nor remove a file of the user's that bears this name.
    WriteFile(m_dir.File("a/test.ttt"), "the user's own file");
    EXPECT_TRUE(TestFolderW((m_dir.WidePath() + u"/a/new/deeper").c_str(), true));
    EXPECT_EQ(ReadFile(m_dir.File("a/test.ttt")), "the user's own file");
    // The two entries are the folder b and test.ttt, so the test of a/new/deeper has left no
    // folder behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("a")), {}), 2);
    EXPECT_TRUE(TestFolderW(m_dir.WideFile("a").c_str(), false));
    EXPECT_FALSE(TestFolderW(m_dir.WideFile("none").c_str(), false));
}

// A stream of a given length that records the sizes it is asked for, and can fail or cancel.
class ScriptedStream : public CKvInputStream {
public:
    // The requests are counted from one, and failAt and cancelAt are compared with that count; -1
    // matches none of them.
    explicit ScriptedStream(INT length)
        : m_length(length)
    {
    }
    // Gives the full length, not what remains, so that a copier can pick its chunk size from it
    // before reading.
    INT Available() override { return m_length; }
    INT Read(BYTE* buffer, INT length, INT offset) override
    {
        requests.push_back(length);
        if (static_cast<int>(requests.size()) == failAt)
            return -1;
        // The flag is raised in the middle of a read that still delivers its data, as when a user
        // cancels while a copy is running.
        if (static_cast<int>(requests.size()) == cancelAt)
            SetCopyCancelled(true);
        // Past the end this is zero, which tells the reader that the stream is finished.
        const INT count = std::min(length, m_length - m_position);
        // The letter changes with the request, so neighbouring chunks differ in content.
        std::fill_n(buffer + offset, count, static_cast<BYTE>('a' + requests.size() % 26));
        m_position += count;
        return count;
    }
    std::vector<INT> requests;
    int failAt = -1;
    int cancelAt = -1;

private:
    INT m_length;
    INT m_position = 0;
};

TEST_F(SystemServices, CopiesUseTheirChunksAndNeverLoseTheOldTarget)
{
    struct Case {
        INT length;
        INT chunk;
    };
    // A stream of one million bytes is read in pieces of 65,000 and one of ten million in pieces
    // of 100,000. The second copy replaces the file of the first.
    for (const Case& test : {Case {1'000'000, 65'000}, Case {10'000'000, 100'000}}) {
        SCOPED_TRACE(test.length);
        ScriptedStream stream(test.length);
        const std::u16string target = m_dir.WideFile("new/copy.bin");
        ASSERT_TRUE(CopyStreamToFile(target.c_str(), &stream, false));
        EXPECT_EQ(stream.requests.front(), test.chunk);
        EXPECT_EQ(std::filesystem::file_size(m_dir.File("new/copy.bin")),
            static_cast<std::uintmax_t>(test.length));
    }

    const std::string old = m_dir.File("target.bin");
    const std::u16string target = m_dir.WideFile("target.bin");
    WriteFile(old, "old contents");
    struct Failure {
        const char* what;
        int failAt;
        int cancelAt;
        bool failIfExists;
        bool diskFull;
    };
    // In each case the copy must fail while target.bin keeps its old contents. Cancelling comes
    // with the second read and the read error with the third, so both strike after data has been
    // delivered.
    const Failure failures[] = {
        {"cancelled", -1, 2, false, false},
        {"read error", 3, -1, false, false},
        {"exists", -1, -1, true, false},
        {"disk full", -1, -1, false, true},
    };
    for (const Failure& test : failures) {
        SCOPED_TRACE(test.what);
        ScriptedStream stream(1'000'000);
        stream.failAt = test.failAt;
        stream.cancelAt = test.cancelAt;
        if (test.diskFull)
            FsFaultAdd({FsOperation::Write, u"*", ERROR_DISK_FULL, kFaultAlways, 0});
        EXPECT_FALSE(CopyStreamToFile(target.c_str(), &stream, test.failIfExists));
        // Removed within the round, so that a full disk does not reach the later copies.
        FsFaultClear();
        // The expected two entries are the folder new from the first loop and target.bin; a
        // temporary file would make three.
        EXPECT_EQ(ReadFile(old), "old contents");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 2)
            << "no temporary file left";
    }
    WriteFile(m_dir.File("source.txt"), "fresh");
    EXPECT_FALSE(
        CopyFileCreatingFolders(m_dir.WideFile("source.txt").c_str(), target.c_str(), true));
    // The test does not clear the cancel flag raised in the first case, and this copy is expected
    // to succeed all the same.
    EXPECT_TRUE(
        CopyFileCreatingFolders(m_dir.WideFile("source.txt").c_str(), target.c_str(), false));
    EXPECT_EQ(ReadFile(old), "fresh");
    EXPECT_FALSE(CopyFileCreatingFolders(m_dir.WideFile("none").c_str(), target.c_str(), false));
}

// Names are returned relative to the root, with backslashes, and the mask matches d.TXT without
// regard to case.
TEST_F(SystemServices, ListingsDescendEverySubfolderAndFollowNoLink)
{
    std::filesystem::create_directories(m_dir.File("t/sub/deeper"));
    WriteFile(m_dir.File("t/a.txt"), "");
    WriteFile(m_dir.File("t/b.dat"), "");
    WriteFile(m_dir.File("t/sub/c.txt"), "");
    WriteFile(m_dir.File("t/sub/deeper/d.TXT"), "");
    // The link leads back to the top folder, so a search that followed it would list the same
    // files again under longer names.
    std::filesystem::create_directory_symlink(m_dir.File("t"), m_dir.File("t/sub/loop"));
    CKvPointerArray list(true);
    const std::u16string root = m_dir.WideFile("t");
    EXPECT_EQ(FindFilesByMask((root + u"\\*.txt").c_str(), root.c_str(), &list, false, true), 3);
    std::vector<std::u16string> found;
    for (INT index = 0; index < list.GetCount(); ++index)
        found.emplace_back(static_cast<const WCHAR*>(list.GetAt(index, true)));
    // The order is part of the check: a folder's own file comes before those of its subfolder.
    const std::vector<std::u16string> expected = {u"a.txt", u"sub\\c.txt", u"sub\\deeper\\d.TXT"};
    EXPECT_EQ(found, expected);

    CKvPointerArray files(true);
    // Counts a.txt and sub\c.txt. The missing file adds nothing, and d.TXT is left out because it
    // lies one folder deeper than the mask.
    EXPECT_EQ(
        CollectFilesFromList(u"a.txt;missing.txt;sub\\*.txt", root.c_str(), &files, u';', false),
        2);
    // The path does not exist, yet the free space of the place where it would lie is expected.
    EXPECT_GT(GetDriveFreeSpace(m_dir.WideFile("t/not/yet").c_str()), 0u);
    EXPECT_GT(GetDriveFreeSpace(u"Z:"), 0u);
    // Maps a share to the test's folder without a drive letter, so it can be found by its UNC name
    // alone.
    ASSERT_TRUE(DriveTableAdd({0, m_dir.Path(), DriveKind::Remote, u"", u"\\\\srv\\share"}));
    EXPECT_GT(GetDriveFreeSpace(u"\\\\srv\\share\\t"), 0u) << "a UNC path as a whole";
    EXPECT_EQ(GetDriveFreeSpace(u"\\\\srv\\other"), 0u);
    EXPECT_EQ(GetDriveFreeSpace(u"Q:"), 0u) << "a drive not in the table";
}

// Lists the same kind of fake table in the two ways used by the Windows families, then looks for
// the file's holder in both results.
TEST_F(SystemServices, ProcessListsOfBothFamilies)
{
    const std::string held = m_dir.File("dict.dat");
    WriteFile(held, "x");
    ProcessTableSetForTests({
        {40, 1, u"/opt/viewer.EXE", {u"/opt/viewer.EXE", Utf8ToWide(held)}},
        {7, 1, u"/usr/bin/saver.scr", {u"/usr/bin/saver.scr"}},
        {9, 1, u"/usr/bin/tool.so.dll", {}},
    });
    SystemVersionSet(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    // Called after the version is set, and again after it changes below, so that the process
    // functions match the family.
    EXPECT_TRUE(InitProcessApi());
    CKvMapStringToString processes(17);
    EXPECT_TRUE(EnumProcessesToolhelp(&processes));
    EXPECT_EQ(std::u16string(processes.GetText(u"40")), u"viewer.EXE");
    EXPECT_EQ(std::u16string(processes.GetText(u"7")), u"saver");
    EXPECT_EQ(std::u16string(processes.GetText(u"9")), u"tool.so.dll");
    // The lookup is given the map from the listing, and both the wide and the narrow form must
    // name process 40.
    EXPECT_EQ(GetProcessUsingFileW(Utf8ToWide(held).c_str(), &processes), 40u);
    EXPECT_EQ(GetProcessUsingFileA(held.c_str(), &processes), 40u);

    // The NT family reads the process list from the performance data: instance names without
    // extension, "_Total" left out but "_total" kept (the comparison is exact).
    ProcessTableSetForTests({
        {40, 1, u"/opt/viewer.EXE", {u"/opt/viewer.EXE", Utf8ToWide(held)}},
        {41, 1, u"/x/_Total", {}},
        {42, 1, u"/x/_total", {}},
    });
    SystemVersionSet(VER_PLATFORM_WIN32_NT, 5, 1);
    EXPECT_TRUE(InitProcessApi());
    CKvMapStringToString perf(17);
    EnumProcessesPerfData(&perf);
    EXPECT_EQ(perf.GetCount(), 2);
    EXPECT_EQ(std::u16string(perf.GetText(u"40")), u"viewer");
    EXPECT_EQ(std::u16string(perf.GetText(u"42")), u"_total");
    EXPECT_EQ(perf.GetText(u"41"), nullptr);
    // The listing holds "viewer" without its extension here, and the lookup must still find the
    // process by its id.
    EXPECT_EQ(GetProcessUsingFileW(Utf8ToWide(held).c_str(), &perf), 40u);

    ProcessTableUseSystem();
    CKvPointerArray modules(true);
    // Process id 0 is used for the calling process, whose first module is the program file itself.
    ASSERT_TRUE(EnumProcessModulesPsapi(0, &modules));
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    for (char& c : exe)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(WideToUtf8(static_cast<const WCHAR*>(modules.GetAt(0, true))), exe);
    EXPECT_TRUE(FreeProcessApi());
}

// Every third round shortens the block and four random bytes are then overwritten, so lengths and
// offsets inside it may point anywhere. The parser may return fewer entries but must not invent
// more.
TEST_F(SystemServices, DamagedPerformanceDataIsNeverReadOutsideItsBlock)
{
    ProcessTableSetForTests({{40, 1, u"/opt/viewer.exe", {}}, {41, 1, u"/opt/other.exe", {}}});
    const std::vector<std::uint8_t> good = BuildProcessPerfData(u"230");
    std::uint32_t seed = 12345;
    // Captures the seed by reference, so that successive calls continue one sequence. The low
    // eight bits are dropped because they repeat quickly in a generator of this kind.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = good;
        if (round % 3 == 0)
            damaged.resize(next() % damaged.size());
        for (int hit = 0; hit < 4; ++hit) {
            if (!damaged.empty())
                damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next());
        }
        RegistrySetPerformanceData([&damaged](std::u16string_view) { return damaged; });
        CKvMapStringToString processes(17);
        EnumProcessesPerfData(&processes);
        EXPECT_LE(processes.GetCount(), 3) << "never more than the block's instances";
    }
}

// Goes through the ways a delete can end: at once, after repeated events, after one unhandled
// event, and without an event when this process is the holder.
TEST_F(SystemServices, DeletingAHeldFileAsksTheSkin)
{
    FakeScript script;
    SystemVersionSet(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    InitProcessApi();

    const std::string open = m_dir.File("open.dat");
    WriteFile(open, "held");
    // Opening a file does not lock it on Linux, so a real failure has to be injected for held.dat
    // below.
    std::ifstream holder(open);
    DeleteFileWithEventW(Utf8ToWide(open).c_str());
    EXPECT_FALSE(std::filesystem::exists(open)) << "a file held open is deleted at once";

    const std::string held = m_dir.File("held.dat");
    WriteFile(held, "x");
    ProcessTableSetForTests({{40, 1, u"/opt/viewer.exe", {u"/opt/viewer.exe", Utf8ToWide(held)}}});
    FsFaultAdd({FsOperation::Delete, u"*held.dat", ERROR_ACCESS_DENIED, kFaultAlways, {}});
    DeleteFileWithEventW(Utf8ToWide(held).c_str());
    // Events one and two are answered as handled and lead to another try; with the third the
    // script context becomes 2, which ends the loop.
    EXPECT_EQ(script.events.size(), 3u) << "retried while handled, ended by context 2";
    EXPECT_EQ(script.seen.front(), u"5/viewer.exe");
    // The variable is set for the event and must be gone once the delete has returned.
    EXPECT_EQ(script.GetVariable(u"processName"), nullptr);

    script.events.clear();
    // Undoes the context 2 left by the run above, which would otherwise be a second reason for the
    // loop to end.
    script.SetScriptContext(0);
    script.handles = false;
    DeleteFileWithEventW(Utf8ToWide(held).c_str());
    EXPECT_EQ(script.events.size(), 1u) << "an event nobody handles ends the loop";

    script.events.clear();
    ProcessTableSetForTests({{GetCurrentProcessId(), 1, u"/self", {Utf8ToWide(held)}}});
    DeleteFileWithEventW(Utf8ToWide(held).c_str());
    EXPECT_TRUE(script.events.empty()) << "held only by this process";
}

TEST_F(SystemServices, ProgramsRunInTheirFolderAndGiveTheirExitCode)
{
    DWORD code = 0;
    // A relative output name and an unusual exit code show in one run that both the working folder
    // and the result are passed through.
    EXPECT_TRUE(RunProcessAndWait(m_dir.WidePath().c_str(), u"-c \"pwd > where.txt; exit 4\"",
        u"/bin/sh", false, true, &code));
    EXPECT_EQ(code, 4u);
    EXPECT_EQ(ReadFile(m_dir.File("where.txt")),
        std::filesystem::canonical(m_dir.Path()).string() + "\n");
    EXPECT_TRUE(RunProcessAndWait(nullptr, nullptr, u"/bin/true", true, false));
    // A program that does not exist and an empty name are both reported as failures.
    EXPECT_FALSE(
        RunProcessAndWait(nullptr, nullptr, m_dir.WideFile("missing").c_str(), true, true));
    EXPECT_FALSE(RunProcessAndWait(nullptr, nullptr, u"", true, true));
}

} // namespace

namespace {

// Reads a desktop entry into a map. The split is at the first '=', lines without one are passed
// over, and callers use count to prove that a key is absent.
std::map<std::string, std::string> ReadEntry(const std::string& path)
{
    std::map<std::string, std::string> entry;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            entry[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entry;
}

TEST_F(SystemServices, ShellLinksAreDesktopEntries)
{
    const std::string program = m_dir.File("my tool.sh");
    WriteFile(program, "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(CreateShellLink(m_dir.WideFile("Tool.lnk").c_str(), Utf8ToWide(program).c_str(),
        u"--name \"two words\" 100%", m_dir.WidePath().c_str(), u"Looks words up",
        m_dir.WideFile("tool.png").c_str()));
    const std::string launcherPath = m_dir.File("Tool.desktop");
    // The launcher must be executable as well as readable, which is mode 755.
    EXPECT_TRUE(std::filesystem::status(launcherPath).permissions()
        == (std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
            | std::filesystem::perms::others_exec));
    const auto launcher = ReadEntry(launcherPath);
    EXPECT_EQ(launcher.at("Type"), "Application");
    EXPECT_EQ(launcher.at("Name"), "Tool");
    // The arguments keep their own quotes, the path gains quotes because of its space, and "100%"
    // is written as "100%%".
    EXPECT_EQ(launcher.at("Exec"), "\"" + program + "\" --name \"two words\" 100%%");
    EXPECT_EQ(launcher.at("Path"), m_dir.Path());
    EXPECT_EQ(launcher.at("Comment"), "Looks words up");
    EXPECT_EQ(launcher.at("Icon"), m_dir.File("tool.png"));

    WriteFile(m_dir.File("guide a.html"), "<html/>");
    EXPECT_TRUE(CreateShellLink(m_dir.WideFile("Guide").c_str(),
        m_dir.WideFile("guide a.html").c_str(), nullptr, nullptr, u"two\nlines", nullptr))
        << "a bad field is left out, the rest is written";
    const auto link = ReadEntry(m_dir.File("Guide.desktop"));
    EXPECT_EQ(link.at("Type"), "Link");
    // The space in the file name is escaped as %20, as a URL requires.
    EXPECT_EQ(link.at("URL"), "file://" + m_dir.Path() + "/guide%20a.html");
    EXPECT_EQ(link.count("Comment"), 0u);

    // A save that fails (a missing folder; a read-only one where the user is bound by
    // permissions) writes nothing.
    EXPECT_FALSE(CreateShellLink(
        m_dir.WideFile("none/X.lnk").c_str(), u"/bin/true", nullptr, nullptr, nullptr, nullptr));
    // Saving a link does not create missing folders, unlike copying a file.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("none")));
    std::filesystem::create_directory(m_dir.File("locked"));
    std::filesystem::permissions(m_dir.File("locked"),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root can write despite the permissions, so the probe decides whether the refusal can be
    // checked at all.
    const bool permissionsBind = !std::ofstream(m_dir.File("locked/probe"));
    if (permissionsBind) {
        EXPECT_FALSE(CreateShellLink(m_dir.WideFile("locked/X.lnk").c_str(), u"/bin/true", nullptr,
            nullptr, nullptr, nullptr));
    }
    // Opened again so that the probe, and later the folder itself, can be deleted.
    std::filesystem::permissions(m_dir.File("locked"), std::filesystem::perms::owner_all);
    std::filesystem::remove(m_dir.File("locked/probe"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("locked/X.desktop")));
}

// Writes an executable stand-in script that records its arguments into `record`.
std::string StandIn(const TempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = dir.File(name);
    WriteFile(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The opener may still be running when OpenDocument returns. The first loop waits for the file and
// the second for the newline that ends its text; both are bounded, so a missing record fails the
// test instead of hanging it.
std::string WaitForFile(const std::string& path)
{
    for (int tries = 0; tries < 1000 && !std::filesystem::exists(path); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int tries = 0; tries < 100; ++tries) {
        const std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n')
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(path);
}

TEST_F(SystemServices, DocumentsOpenThroughTheDesktopsOpener)
{
    FakeScript script;
    EXPECT_EQ(OpenDocument(u"help\\index.html"), -1) << "no program folder";
    script.m_exeFolder = m_dir.WidePath();
    const std::string record = m_dir.File("opened.txt");
    // Puts a script in the place of xdg-open. The rename at its end makes the record appear
    // complete.
    ProcessSetProgramAlias(u"xdg-open",
        StandIn(m_dir, "opener",
            "echo \"$1\" > \"" + record + ".part\"; mv \"" + record + ".part\" \"" + record
                + "\"\n"));
    EXPECT_EQ(OpenDocument(u"help\\index.html"), 0);
    // The relative name is joined to the program folder, its backslash turned into a slash, and
    // the result passed on as a file URL.
    EXPECT_EQ(WaitForFile(record), "file://" + m_dir.Path() + "/help/index.html\n");
    // Otherwise the record of the first document would be taken for that of the second.
    std::filesystem::remove(record);
    EXPECT_EQ(OpenDocument(u"http://example.org/x.html"), 0);
    EXPECT_EQ(WaitForFile(record), "http://example.org/x.html\n");
    // With an opener that does not exist the result is 1, which differs from the -1 for a document
    // that cannot be resolved.
    ProcessSetProgramAlias(u"xdg-open", m_dir.File("no-opener"));
    EXPECT_EQ(OpenDocument(u"/x.pdf"), 1);
    EXPECT_EQ(OpenDocument(u""), -1);
}

TEST_F(SystemServices, RegistrationTellsSuccessFromFailure)
{
    // The name used on Windows is mapped to the helper program of this build, whose outcome
    // RegisterDll has to pass on.
    ProcessSetProgramAlias(u"regsvr32.exe", PDK_REGSVR_PROGRAM);
    EXPECT_TRUE(RegisterDll(Utf8ToWide(PDK_REGISTRATION_GOOD).c_str()));
    EXPECT_FALSE(RegisterDll(Utf8ToWide(PDK_REGISTRATION_FAILING).c_str()));
    EXPECT_FALSE(RegisterDll(m_dir.WideFile("missing.so").c_str()));
    EXPECT_FALSE(RegisterDll(nullptr));
}

TEST_F(SystemServices, FoldersAreChosenThroughTheDesktopsChooser)
{
    // Records what it was asked and then prints a fixed folder, which the caller reads as the
    // user's choice.
    const std::string chooser = StandIn(m_dir, "chooser",
        "for a in \"$@\"; do echo \"$a\"; done > \"" + m_dir.File("asked.txt")
            + "\"\necho /chosen/folder\n");
    ::setenv("PDK_FOLDER_CHOOSER", chooser.c_str(), 1);
    std::filesystem::create_directory(m_dir.File("start"));
    WCHAR chosen[260];
    // Only start exists, so the missing "not/yet" is dropped from the folder offered.
    BrowseForFolder(nullptr, m_dir.WideFile("start/not/yet").c_str(), chosen, 260);
    EXPECT_EQ(std::u16string(chosen), u"/chosen/folder");
    EXPECT_EQ(ReadFile(m_dir.File("asked.txt")),
        "--file-selection\n--directory\n--title=Current folder is:\n--filename=" + m_dir.Path()
            + "/start/\n");
    WCHAR small[5];
    BrowseForFolder(u"Pick", nullptr, small, 5);
    EXPECT_EQ(std::u16string(small), u"") << "a folder that does not fit is not cut";
    ::setenv("PDK_FOLDER_CHOOSER", m_dir.File("none").c_str(), 1);
    // The buffer still holds the earlier choice, so the empty text shows that a missing chooser
    // clears it.
    BrowseForFolder(u"Pick", nullptr, chosen, 260);
    EXPECT_EQ(std::u16string(chosen), u"");
    ::unsetenv("PDK_FOLDER_CHOOSER");
}

} // namespace

namespace {

TEST(SystemInfo, FamilyVersionsAndCharsetNames)
{
    // Valid for the version in force at the start, so these checks must stay ahead of the first
    // SystemVersionSet.
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(IsWindowsXP());
    EXPECT_FALSE(IsWindows2000());
    SystemVersionSet(VER_PLATFORM_WIN32_NT, 5, 0);
    EXPECT_TRUE(IsWindows2000());
    SystemVersionSet(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    EXPECT_FALSE(IsWindowsNT());
    EXPECT_FALSE(IsWindowsXP());

    struct Case {
        INT id;
        const char16_t* name;
    };
    const Case cases[] = {{0, u"ANSI"}, {77, u"Mac"}, {128, u"Shift JIS"}, {136, u"Chinese Big5"},
        {163, u"Vietnamese"}, {238, u"East Europe"}, {255, u"OEM"}, {3, u"unknown charset"},
        {-1, u"unknown charset"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        EXPECT_EQ(std::u16string(GetCharsetName(test.id)), test.name);
    }
}

TEST(SystemInfo, VersionsOfOurProgramAndOfAFileWithoutOne)
{
    WCHAR version[32];
    GetOwnVersionString(version, 32);
    EXPECT_EQ(WideToUtf8(version), PDK_PROJECT_VERSION);
    WCHAR small[4];
    GetOwnVersionString(small, 4);
    // A text too long for the buffer is shortened to three characters with a terminator.
    EXPECT_EQ(WideToUtf8(small).size(), 3u);
    // A program without a version note and a missing file give the same answer, zero.
    EXPECT_EQ(GetFileVersionPacked(u"/bin/true"), 0u);
    EXPECT_EQ(GetFileVersionPacked(u"/no/such/file"), 0u);
    EXPECT_EQ(GetFileVersionPacked(Utf8ToWide(PDK_REGSVR_PROGRAM).c_str()),
        GetFileVersionPacked(
            Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").string()).c_str()));
}

} // namespace

namespace {

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Checks the packing of four parts into one number, then reads 200 damaged copies of a valid file.
TEST(SystemInfo, LargeVersionPartsNeverSpillAndDamagedFilesHaveNone)
{
    TempDir dir;
    WriteBytes(
        dir.File("v.bin"), elfbuilder::BuildElfWithNotes({elfbuilder::VersionNote(1, 2, 300, 4)}));
    // 300 is 0x12C; its low byte 2C is stored, and the 1 above it must not turn the minor version
    // 2 into 3.
    EXPECT_EQ(GetFileVersionPacked(dir.WideFile("v.bin").c_str()), 0x01022C04u)
        << "build 300 keeps to its own byte";
    WriteBytes(dir.File("other.bin"),
        elfbuilder::BuildElfWithNotes({{"GNU", 3, std::vector<std::uint8_t>(20, 1)}}));
    EXPECT_EQ(GetFileVersionPacked(dir.WideFile("other.bin").c_str()), 0u);

    // A note of another owner comes first, so that finding the version depends on skipping it by
    // its stated size.
    const std::vector<std::uint8_t> good = elfbuilder::BuildElfWithNotes(
        {{"GNU", 3, {1, 2, 3, 4}}, elfbuilder::VersionNote(7, 0, 0, 1)});
    WriteBytes(dir.File("d.bin"), good);
    EXPECT_EQ(GetFileVersionPacked(dir.WideFile("d.bin").c_str()), 0x07000001u);
    std::uint32_t seed = 99;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> damaged = good;
        seed = seed * 1103515245u + 12345u;
        if (round % 2 == 0)
            damaged.resize((seed >> 8) % damaged.size());
        // The check for an empty vector matters after a cut to zero bytes, where the modulo would
        // divide by zero.
        for (int hit = 0; hit < 3 && !damaged.empty(); ++hit) {
            seed = seed * 1103515245u + 12345u;
            damaged[(seed >> 8) % damaged.size()] = static_cast<std::uint8_t>(seed >> 20);
        }
        WriteBytes(dir.File("d.bin"), damaged);
        GetFileVersionPacked(dir.WideFile("d.bin").c_str()); // must not read outside the file
    }
}

} // namespace

namespace {

TEST(SystemInfo, NationalTablesHaveThreeEqualSections)
{
    struct Case {
        INT id;
        std::size_t length;
    };
    const Case cases[] = {{77, 112}, {43, 123}, {25, 100}, {0, 104}, {16, 111}, {99, 111}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        const std::string table = GetCodePageLetters(test.id);
        // Checked with ASSERT because the indexing below relies on this size.
        ASSERT_EQ(table.size(), 3 * (test.length + 1));
        for (std::size_t section = 0; section < 3; ++section)
            EXPECT_EQ(table[section * (test.length + 1) + test.length], '|');
        const std::string characters = table.substr(0, test.length);
        EXPECT_TRUE(std::all_of(characters.begin(), characters.end(),
            [](char c) { return static_cast<unsigned char>(c) > 127; }));
        // Runs from behind the first separator to the end of the table, so both remaining sections
        // have to be printable ASCII without spaces.
        const std::string codes = table.substr(test.length + 1);
        EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](char c) {
            return static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127;
        }));
    }
    const std::string central = GetCodePageLetters(77);
    EXPECT_EQ(central.substr(0, 4), "\xC1\xC2\xC4\xC7");
    // With 112 letters and a separator the sections of table 77 begin at 0, 113 and 226, and equal
    // positions belong together.
    EXPECT_EQ(central.substr(113, 4), "AAAC");
    EXPECT_EQ(central.substr(226, 4), "'^:,");
    EXPECT_EQ(GetCodePageLetters(16), GetCodePageLetters(1252));
}

} // namespace

namespace {

TEST(Keyboard, LayoutsAreAskedForByLanguage)
{
    EXPECT_TRUE(ActivateKeyboardLayoutFor(0x05, 1, 0)) << "Czech";
    // Eight hex digits and the terminator.
    WCHAR name[9];
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000405");
    EXPECT_TRUE(ActivateKeyboardLayoutFor(0x05, 1, 0)) << "already active";
    EXPECT_TRUE(ActivateKeyboardLayoutFor(0x07, 1, 0));
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000407");
    EXPECT_FALSE(ActivateKeyboardLayoutFor(0x7F, 0, 0)) << "no such layout";
    // Read once more after the refusal, to show that the layout chosen before is still active.
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000407");
}

} // namespace
