// The installer's steps in the sandbox: the sound-folder list, registrations through the real
// registration program, the word processor's and PDF reader's add-ins, the browser's pieces and
// the shortcuts.

#include "tests/installer/VistrelTestSupport.h"

#include "tests/platform/com/servers/TestServerIds.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StubProgram.h"

#include "platform/base/Utf.h"
#include "platform/com/Com.h"
#include "platform/proc/Process.h"

// The define must stand before the include, because the header reads it there to turn its throws
// into aborts. That is why the manifest is parsed below with exceptions switched off and its
// result tested before use.
#define JSON_NOEXCEPTION 1
#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace vistrel_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The same path is used under HKLM and HKCU, so a test has to name the root to say which list it
// means.
const std::string kKey = "SOFTWARE\\Kelvor\\Pandrik\\5.0";

// One row of the sound-folder table. In the optional fields an empty string and nullopt differ: ""
// is a value that exists and is empty, nullopt is no value at all, both when seeding and when
// checking. The texts may hold <audio> or <AUDIO>, which the test swaps for the sandbox's real
// path in its own or in upper case.
struct SoundCase {
    const char* name;
    std::optional<std::string> machineBefore; // nullopt: absent
    bool machineKey; // the key exists under HKLM
    // Takes effect after the seeding, so a row can have a machine list and still refuse the
    // installer's write.
    bool machineReadOnly;
    std::optional<std::string> userBefore;
    std::optional<std::string> machineAfter;
    std::optional<std::string> userAfter;
    std::string outcome; // the report line's ending
};

class VistrelSoundFolders : public VistrelTest, public testing::WithParamInterface<SoundCase> {};

// Seeds both roots from the row, runs a bare /E and compares the report line and both registry
// values. Checking both roots catches a write to the wrong one even when the report reads
// correctly.
TEST_P(VistrelSoundFolders, TheAudioFolderIsMergedIntoTheRightList)
{
    const SoundCase& entry = GetParam();
    const std::string audio = Product() + "/audio";
    // The product folder is known only at run time, so the table carries placeholders. With a
    // product folder of /t/p, "/snd;<AUDIO>/" becomes "/snd;/T/P/AUDIO/". The search is
    // case-sensitive, so the first loop leaves <AUDIO> for the second.
    auto expand = [&](std::string text) {
        for (std::size_t at = text.find("<audio>"); at != std::string::npos; at = text.find("<audio>"))
            text.replace(at, 7, audio);
        for (std::size_t at = text.find("<AUDIO>"); at != std::string::npos; at = text.find("<AUDIO>")) {
            std::string upper = audio;
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char holds for non-ASCII path bytes.
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            text.replace(at, 7, upper);
        }
        return text;
    };
    // An unrelated value brings the key into being without a DirWbx, which separates "key there,
    // list absent" from "no key at all".
    if (entry.machineKey) {
        ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kKey, "Other", "x"));
    }
    if (entry.machineBefore) {
        ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kKey, "DirWbx", expand(*entry.machineBefore)));
    }
    if (entry.userBefore) {
        ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kKey, "DirWbx", expand(*entry.userBefore)));
    }
    // Comes after the seeds, since they write to the same root.
    if (entry.machineReadOnly)
        m_sandbox.SetReadOnly(HKEY_LOCAL_MACHINE, true);
    const RunResult result = Run({"/E"});
    EXPECT_EQ(result.exitCode, 0);
    // Fatal on a mismatch, because the next line reads element 0. It also pins down that a bare /E
    // reports the sound folders and nothing else.
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_THAT(result.lines[0], testing::EndsWith(entry.outcome));
    // Keeps nullopt as nullopt, so a row without an expected text demands that the value is
    // absent, not merely empty.
    auto expected = [&](const std::optional<std::string>& text) {
        return text ? std::optional<std::string>(expand(*text)) : std::nullopt;
    };
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kKey, "DirWbx"), expected(entry.machineAfter));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kKey, "DirWbx"), expected(entry.userAfter));
}

// 300 + 1 + 300 = 601 characters, past the 512 bytes in the row's name. The expected result is the
// whole list plus ";<audio>", so any cut in reading or writing shows.
const std::string kLongList = std::string(300, 'a') + ";" + std::string(300, 'b');

// The rows fix the choice of list: HKLM when its key exists and can be written, otherwise HKCU. An
// entry counts as present despite other letter case and a trailing slash. Merging appends at the
// end and drops empty pieces: ";;/user;" becomes "/user;<audio>". In that last row the machine's
// "/snd" stays as it was and is not copied to the user's list. The names become parts of test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, VistrelSoundFolders,
    testing::Values(
        SoundCase {"PresentInOtherLetterCase", "/snd;<AUDIO>/", true, false, std::nullopt,
            "/snd;<AUDIO>/", std::nullopt, "HKLM\\" + kKey + " DirWbx: already present"},
        SoundCase {"MachineListEmpty", "", true, false, std::nullopt, "<audio>", std::nullopt,
            "HKLM\\" + kKey + " DirWbx: done"},
        SoundCase {"MachineListMerged", "/snd;/more", true, false, std::nullopt, "/snd;/more;<audio>",
            std::nullopt, "HKLM\\" + kKey + " DirWbx: done"},
        SoundCase {"AbsentWithTheMachineKeyWritable", std::nullopt, true, false, std::nullopt, "<audio>",
            std::nullopt, "HKLM\\" + kKey + " DirWbx: done"},
        SoundCase {"AbsentWithoutTheMachineKey", std::nullopt, false, false, "/user", std::nullopt,
            "/user;<audio>", "HKCU\\" + kKey + " DirWbx: done"},
        SoundCase {"LongerThan512Bytes", kLongList, true, false, std::nullopt, kLongList + ";<audio>",
            std::nullopt, "HKLM\\" + kKey + " DirWbx: done"},
        SoundCase {"MachineReadOnly", std::nullopt, true, true, std::nullopt, std::nullopt, "<audio>",
            "HKCU\\" + kKey + " DirWbx: done"},
        SoundCase {"MachineWriteFailsWithAListThere", "/snd", true, true, ";;/user;", "/snd",
            "/user;<audio>", "HKCU\\" + kKey + " DirWbx: done"}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(VistrelTest, TheLookupServerIsRegisteredForEveryProcessAndUnregisteredByTheRemoval)
{
    // The test server takes the file name that the office step registers, so the step runs
    // unchanged on a library whose class id the test knows.
    std::filesystem::copy_file(PDK_TEST_SERVER, Product() + "/syst/Tessil.dll");
    RunResult result = Run({"/E:office"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.lines, testing::Contains("office: <product>/syst/Tessil.dll: done"));

    // A fresh process creates the class through the registry alone.
    testsupport::ChildProcess child([] {
        // COM is initialised per thread, so the child has to do this itself before it creates
        // anything.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IUnknown* object = nullptr;
        const HRESULT created = CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_INPROC_SERVER,
            IID_IUnknown, reinterpret_cast<void**>(&object));
        // The object is released before CoUninitialize, which may unload the library that holds
        // its code.
        if (object)
            object->Release();
        CoUninitialize();
        return SUCCEEDED(created) ? 0 : 1;
    });
    // The lambda's return value arrives here as the exit code: 0 when the class was created, 1
    // when not.
    EXPECT_EQ(child.Wait(30000), 0);

    result = Run({"/U"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.lines, testing::Contains("uninstall: HKCR\\" + WideToUtf8(kTestServerProgId) + ": removed"));
    CLSID clsid {};
    // CO_E_CLASSSTRING is the answer for a ProgID that is not registered, so the registry itself
    // confirms what the report line claims.
    EXPECT_EQ(CLSIDFromProgID(kTestServerProgId, &clsid), CO_E_CLASSSTRING);
}

#ifdef PDK_TESSIL_LIBRARY
// Built only where the build names the real library. Unlike the test above, it starts from the
// ProgID, so both the ProgID's entry and the class's entry must be right for the creation to
// succeed.
TEST_F(VistrelTest, TheRealLookupServerIsCreatedByItsProgIdInAFreshProcessAfterTheInstall)
{
    std::filesystem::copy_file(PDK_TESSIL_LIBRARY, Product() + "/syst/Tessil.dll");
    const RunResult result = Run({"/E:office"});
    EXPECT_EQ(result.exitCode, 0) << testing::PrintToString(result.lines);
    EXPECT_THAT(result.lines, testing::Contains("office: <product>/syst/Tessil.dll: done"));
    // Each call starts a new child, so the second answer comes from the registry after the removal
    // and not from a library or class still loaded from the first.
    auto creates = [] {
        testsupport::ChildProcess child([] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            CLSID clsid {};
            IUnknown* object = nullptr;
            HRESULT created = CLSIDFromProgID(u"Tessil.PdkWord", &clsid);
            if (SUCCEEDED(created))
                created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                    reinterpret_cast<void**>(&object));
            if (object)
                object->Release();
            CoUninitialize();
            return SUCCEEDED(created) ? 0 : 1;
        });
        return child.Wait(60000);
    };
    EXPECT_EQ(creates(), 0);
    EXPECT_EQ(Run({"/U"}).exitCode, 0);
    // Asks for exactly 1, the child's own report of a failed creation, so another exit code does
    // not pass as a successful removal.
    EXPECT_EQ(creates(), 1);
}
#endif

// Covers two ways to fail, each with its own report text but the same exit code: a library whose
// registration returns an error, and a registration program that does not finish in time.
TEST_F(VistrelTest, AFailingOrHangingRegistrationIsReportedAndEndsWithTwo)
{
    std::filesystem::copy_file(PDK_TEST_FAILING_SERVER, Product() + "/syst/Tessil.dll");
    RunResult result = Run({"/E:office"});
    EXPECT_EQ(result.exitCode, vistrel::kExitFailed);
    EXPECT_THAT(result.lines,
        testing::Contains("office: <product>/syst/Tessil.dll: failed: the library's registration failed"));

    // A registration program that never ends is ended after the bound.
    testsupport::StubBehaviour hang;
    // The three times work together: the stub would run for 60 s, the installer may wait 300 ms,
    // and the test allows 20 s. A run that waited for the stub's own end would break the 20 s
    // limit, while a slow machine still has ample room.
    hang.exitAfterMilliseconds = 60000;
    std::string stub;
    ASSERT_TRUE(testsupport::PlaceStub(Bin(), "hanging-regsvr", hang, &stub));
    // Replaces the alias that SetUp made for this name. SetUp makes it again before each test, so
    // nothing has to be undone here.
    ProcessSetProgramAlias(u"regsvr32.exe", stub);
    m_options.registrationTimeoutMs = 300;
    const auto started = std::chrono::steady_clock::now();
    result = Run({"/E:office"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(result.exitCode, vistrel::kExitFailed);
    EXPECT_THAT(result.lines, testing::Contains("office: <product>/syst/Tessil.dll: failed: timed out"));
}

// Both add-in files are in place, so "not found" can only refer to the missing host programs. A
// missing host is no failure, and the exit code stays 0.
TEST_F(VistrelTest, WithoutTheHostsEveryHostIsNotFoundAndTheRunSucceeds)
{
    PlaceProductFile("syst/Tessil.dot");
    PlaceProductFile("syst/Pdk4Acro.api");
    const RunResult result = Run({"/E:acrobat,office"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.lines, testing::Contains("acrobat: plug-in: not found: PDF reader"));
    EXPECT_THAT(result.lines, testing::Contains("office: template: not found: word processor"));
}

// Seeds several versions of each host and checks the exact lines and their order. One failed copy
// sets the exit code but does not stop the steps after it.
TEST_F(VistrelTest, SeededHostsGetTheTemplateAndThePlugInOncePerFolder)
{
    PlaceProductFile("syst/Tessil.dot", "template");
    PlaceProductFile("syst/Pdk4Acro.api", "plug-in");
    const std::string word = Other() + "/Word";
    std::filesystem::create_directories(word + "/Startup");
    std::filesystem::create_directories(word + "/Starten");
    std::filesystem::create_directories(Other() + "/Reader/Plug_ins");
    std::filesystem::create_directories(Other() + "/Acrobat/Plug_ins");
    const std::string office = "SOFTWARE\\Microsoft\\Office\\";
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, office + "12.0\\Word\\Options", "PROGRAMDIR", word));
    // The same folder as for 12.0, written with a trailing slash. Its two targets are therefore
    // reported as "already present" instead of being copied again.
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, office + "11.0\\Word\\Options", "PROGRAMDIR", word + "/"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, office + "9.0\\Word\\Options", "PROGRAMDIR", word));
    // A Startup value takes precedence over PROGRAMDIR: for 9.0 the report has one line, for the
    // Missing folder, and none for the Word folder.
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, office + "9.0\\Word\\Options", "Startup", Other() + "/Missing"));
    // The empty name stands for the key's default value. The reader is seeded under HKCU and the
    // other product under HKLM, so both roots have to be searched.
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, "SOFTWARE\\Adobe\\Acrobat Reader\\9.0\\InstallPath", "", Other() + "/Reader"));
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Adobe\\Adobe Acrobat\\8.0\\InstallPath", "", Other() + "/Acrobat/"));
    const RunResult result = Run({"/E:acrobat,office"});
    EXPECT_EQ(result.exitCode, vistrel::kExitFailed) << "the copy into the missing folder failed";
    // ElementsAre demands these twelve lines and no others. The missing library is "not found"
    // without being a failure, and the sound folder goes to HKCU because no test step made the key
    // under HKLM.
    EXPECT_THAT(result.lines, ElementsAre(
        "acrobat: <other>/Reader/Plug_ins/Pdk4Acro.api: done",
        "acrobat: <other>/Acrobat/Plug_ins/Pdk4Acro.api: done",
        "office: <product>/syst/Tessil.dll: not found: syst/Tessil.dll",
        "office: <other>/Word/Startup/Tessil.dot: done",
        "office: <other>/Word/Starten/Tessil.dot: done",
        "office: <other>/Word/Startup/Tessil.dot: already present",
        "office: <other>/Word/Starten/Tessil.dot: already present",
        testing::StartsWith("office: <other>/Missing/Tessil.dot: failed: "),
        "office: HKCU\\" + kKey + " ActLang: done", "office: HKCU\\" + kKey + " DirPdk: done",
        "office: HKCU\\" + kKey + " InstDir: done", "sound folders: HKCU\\" + kKey + " DirWbx: done"));
    EXPECT_EQ(ReadFile(word + "/Startup/Tessil.dot"), "template");
    EXPECT_EQ(ReadFile(Other() + "/Acrobat/Plug_ins/Pdk4Acro.api"), "plug-in");

    // The removal takes exactly those copies.
    PlaceFile(word + "/Starten/Other.dot", "user's");
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0);
    // ReadFile gives nullopt for a file that cannot be opened, so false here means the copy is
    // gone.
    EXPECT_FALSE(ReadFile(word + "/Startup/Tessil.dot"));
    EXPECT_FALSE(ReadFile(Other() + "/Reader/Plug_ins/Pdk4Acro.api"));
    EXPECT_EQ(ReadFile(word + "/Starten/Other.dot"), "user's");
}

// Runs the step twice, first with no browser registered and then with a stub in its place. The
// manifest does not depend on the browser: the first run writes it although the package finds no
// taker.
TEST_F(VistrelTest, TheBrowserStepWritesTheManifestAndHandsThePackageToTheBrowser)
{
    PlaceProductFile("syst/KV_Mozilla2.xpi");
    RunResult result = Run({"/E:firefox"});
    EXPECT_THAT(result.lines, ElementsAre(
        "firefox: <home>/.mozilla/native-messaging-hosts/kelvor_brisel.json: done",
        "firefox: <product>/syst/KV_Mozilla2.xpi: not found: browser",
        testing::StartsWith("sound folders: ")));
    EXPECT_EQ(result.exitCode, 0);
    const std::optional<std::string> text = ReadFile(Home() + "/.mozilla/native-messaging-hosts/kelvor_brisel.json");
    ASSERT_TRUE(text);
    // With exceptions off, bad text yields a discarded value, which the is_object check rejects.
    const nlohmann::json manifest = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest.value("name", ""), "kelvor_brisel");
    EXPECT_EQ(manifest.value("path", ""), Product() + "/syst/BriselHost");
    EXPECT_EQ(manifest.value("type", ""), "stdio");
    EXPECT_EQ(manifest["allowed_extensions"], nlohmann::json::array({"brisel@kelvor.example"}));

    // A browser named by the registry gets the package as its one argument, and the manifest
    // already there is left.
    testsupport::StubBehaviour browser;
    std::string stub;
    // The blank in the folder's name makes the test fail if the program's path is split at spaces.
    ASSERT_TRUE(testsupport::PlaceStub(Other() + "/browser dir", "firefox-bin", browser, &stub));
    // CurrentVersion names the subkey to look in, so its text and the key in the next line must
    // match exactly.
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mozilla\\Mozilla Firefox", "CurrentVersion", "115.0 (en-US)"));
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mozilla\\Mozilla Firefox\\115.0 (en-US)\\Main", "PathToExe", stub));
    result = Run({"/E:firefox"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.lines, ElementsAre(
        "firefox: <home>/.mozilla/native-messaging-hosts/kelvor_brisel.json: already present",
        "firefox: <product>/syst/KV_Mozilla2.xpi: done", testing::StartsWith("sound folders: ")));
    // The stub runs as a separate process, so its record has to be awaited before it is read.
    ASSERT_TRUE(testsupport::WaitForStub(stub + ".record", 1, 1));
    const testsupport::StubRecord record = testsupport::ReadStubRecord(stub + ".record");
    ASSERT_EQ(record.starts.size(), 1u);
    EXPECT_EQ(record.starts[0].arguments, std::vector<std::string> {Product() + "/syst/KV_Mozilla2.xpi"});
}

TEST_F(VistrelTest, ShortcutsAreValidExecutableDesktopEntries)
{
    // Adds a second link in the form target;name. The .lnk ending is replaced by .desktop in the
    // file that results.
    WriteDescription(std::string(kDefaultDescription) + "link2=Orbund.exe;Update center.lnk\r\n");
    const RunResult result = Run({"/D", "/S"});
    EXPECT_EQ(result.exitCode, 0);
    // Two links in two places, desktop and menu, make four lines, and the sound folders add the
    // fifth.
    ASSERT_EQ(result.lines.size(), 5u);
    const std::vector<std::string> entries = {Desktop() + "/Pandrik.desktop",
        Desktop() + "/Update center.desktop", Applications() + "/Kelvor Pandrik/Pandrik.desktop",
        Applications() + "/Kelvor Pandrik/Update center.desktop"};
    for (const std::string& entry : entries) {
        ASSERT_TRUE(std::filesystem::exists(entry)) << entry;
        const auto permissions = std::filesystem::status(entry).permissions();
        EXPECT_NE(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none) << entry;
#ifdef PDK_DESKTOP_FILE_VALIDATE
        // The quotes keep "Update center.desktop" together as one argument in the shell.
        const std::string validate = std::string(PDK_DESKTOP_FILE_VALIDATE) + " '" + entry + "'";
        EXPECT_EQ(std::system(validate.c_str()), 0) << entry;
#endif
    }
    EXPECT_THAT(*ReadFile(entries[0]), HasSubstr(Product() + "/Pandrik.exe"));
}

// One row of the desktop table: what the user's configuration names, what exists on disk, and the
// line the installer must report.
struct DesktopCase {
    const char* name;
    const char* desktopLine; // XDG_DESKTOP_DIR's line in user-dirs.dirs; none when null
    const char* folder; // a folder made under the home folder; none when null
    std::string line; // the desktop's report line
};

class VistrelDesktop : public VistrelTest, public testing::WithParamInterface<DesktopCase> {};

// The shortcuts go to the folder the desktop shows; without one the step is left out and the
// install succeeds.
TEST_P(VistrelDesktop, ShortcutsGoWhereTheDesktopFindsItsFolder)
{
    const DesktopCase& entry = GetParam();
    // SetUp has already made this folder. Left in place, it would hide the cases in which the
    // default folder is missing.
    std::filesystem::remove_all(Desktop());
    if (entry.desktopLine)
        PlaceFile(Home() + "/.config/user-dirs.dirs", std::string("# written by the user-dirs tool\n") + entry.desktopLine + "\n");
    if (entry.folder)
        std::filesystem::create_directories(Home() + "/" + entry.folder);
    const RunResult result = Run({"/D"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.lines, ElementsAre(entry.line, testing::StartsWith("sound folders: ")));
    // Matters most for the HomeFolder row, where a shortcut written to the configured folder would
    // land directly in the home folder.
    EXPECT_FALSE(std::filesystem::exists(Home() + "/Pandrik.desktop"));
}

// A folder named in the configuration wins even when it is missing: NamedMissing has a Desktop
// folder, yet the step is skipped with Bureau in the message and does not fall back.
INSTANTIATE_TEST_SUITE_P(Folders, VistrelDesktop,
    testing::Values(
        DesktopCase {"Default", nullptr, "Desktop", "desktop: <home>/Desktop/Pandrik.desktop: done"},
        DesktopCase {"Named", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", "Schreibtisch",
            "desktop: <home>/Schreibtisch/Pandrik.desktop: done"},
        DesktopCase {"DefaultMissing", nullptr, nullptr,
            "desktop: shortcuts: skipped: no desktop folder (<home>/Desktop does not exist)"},
        DesktopCase {"NamedMissing", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"", "Desktop",
            "desktop: shortcuts: skipped: no desktop folder (<home>/Bureau does not exist)"},
        DesktopCase {"HomeFolder", "XDG_DESKTOP_DIR=\"$HOME/\"", "Desktop",
            "desktop: shortcuts: skipped: no desktop folder (the desktop is the home folder <home>)"}),
    [](const testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vistrel_test
