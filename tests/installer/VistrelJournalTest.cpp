// The install journal against whole, repeated, partial and interrupted installs: a removal takes
// back exactly what the installs added and leaves everything the user had or changed.

#include "tests/installer/VistrelTestSupport.h"

#include "installer/vistrel/Journal.h"
#include "tests/platform/com/servers/TestServerIds.h"

#include "platform/base/Utf.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace vistrel_test {
namespace {

using testing::Contains;
using testing::HasSubstr;

const std::string kKey = "SOFTWARE\\Kelvor\\Pandrik\\5.0";
// The keys of the lookup server the tests install as the product's: its ProgID and its class.
std::string ServerProgId()
{
    return WideToUtf8(kTestServerProgId);
}

std::string ServerClassKey()
{
    OLECHAR text[39];
    StringFromGUID2(CLSID_TestServer, text, 39);
    return "CLSID\\" + WideToUtf8(text);
}

// The entries that differ between two snapshots, each with its state before and after.
std::map<std::string, std::pair<std::string, std::string>> Difference(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    std::map<std::string, std::pair<std::string, std::string>> differences;
    for (const auto& [path, state] : before) {
        const auto found = after.find(path);
        if (found == after.end() || found->second != state)
            differences[path] = {state, found == after.end() ? "<none>" : found->second};
    }
    for (const auto& [path, state] : after) {
        if (!before.contains(path))
            differences[path] = {"<none>", state};
    }
    return differences;
}

class VistrelRemoval : public VistrelTest {
protected:
    // A user's machine with the hosts the steps look for and things of the user's own that an
    // install must not take: a template in a start-up folder, a desktop shortcut of the same
    // name, a sound-folder list with two other folders, a chosen language.
    void SetUp() override
    {
        VistrelTest::SetUp();
        WriteDescription(std::string(kDefaultDescription) + "link2=Orbund.exe;Orbund.lnk\r\n");
        std::filesystem::copy_file(PDK_TEST_SERVER, Product() + "/syst/Tessil.dll");
        PlaceProductFile("syst/Tessil.dot", "template");
        PlaceProductFile("syst/Pdk4Acro.api", "plug-in");
        PlaceProductFile("syst/KV_Mozilla2.xpi", "package");
        m_word = Other() + "/Word";
        std::filesystem::create_directories(m_word + "/Startup");
        std::filesystem::create_directories(m_word + "/Starten");
        PlaceFile(m_word + "/Startup/Tessil.dot", "the user's own template");
        std::filesystem::create_directories(Other() + "/Reader/Plug_ins");
        ASSERT_TRUE(SetText(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Office\\12.0\\Word\\Options", "PROGRAMDIR", m_word));
        ASSERT_TRUE(SetText(HKEY_CURRENT_USER, "SOFTWARE\\Adobe\\Acrobat Reader\\9.0\\InstallPath", "", Other() + "/Reader"));
        PlaceFile(Desktop() + "/Pandrik.desktop", "the user's own shortcut");
        ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kKey, "DirWbx", "/sounds/one;/sounds/two"));
        ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kKey, "ActLang", "de"));
        m_filesBefore = FileTree();
        m_registryBefore = RegistryTree();
    }

    std::string Group() const { return Applications() + "/Kelvor Pandrik"; }

    void ExpectAsBefore(const char* when)
    {
        EXPECT_THAT(Difference(m_filesBefore, FileTree()), testing::IsEmpty()) << when;
        EXPECT_THAT(Difference(m_registryBefore, RegistryTree()), testing::IsEmpty()) << when;
    }

    std::string m_word;
    std::map<std::string, std::string> m_filesBefore;
    std::map<std::string, std::string> m_registryBefore;
};

TEST_F(VistrelRemoval, ARemovalLeavesTheMachineAsItWasBeforeTheInstall)
{
    const RunResult install = Run({});
    EXPECT_EQ(install.exitCode, 0) << testing::PrintToString(install.lines);
    EXPECT_THAT(install.lines, Contains("desktop: <home>/Desktop/Pandrik.desktop: already present"));
    EXPECT_THAT(install.lines, Contains("office: <other>/Word/Startup/Tessil.dot: already present"));
    EXPECT_THAT(install.lines, Contains("office: <other>/Word/Starten/Tessil.dot: done"));
    EXPECT_THAT(install.lines, Contains("office: HKCU\\" + kKey + " ActLang: already present"));
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kKey, "DirWbx"), "/sounds/one;/sounds/two;" + Product() + "/audio");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kKey, "ActLang"), "de");
    EXPECT_TRUE(std::filesystem::exists(Group() + "/Orbund.desktop"));

    // The user puts a file of their own into the program group: it stays, with its folder, and
    // the journal keeps the folder for a later removal.
    PlaceFile(Group() + "/notes.txt", "the user's notes");
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0) << testing::PrintToString(removal.lines);
    EXPECT_THAT(removal.lines, Contains("uninstall: <home>/.local/share/applications/Kelvor Pandrik: kept: not empty"));
    const auto left = Difference(m_filesBefore, FileTree());
    std::vector<std::string> added;
    for (const auto& [path, states] : left)
        added.push_back(path);
    const vistrel::Journal journal(Product() + "/");
    EXPECT_THAT(added, testing::UnorderedElementsAre(Group(), Group() + "/notes.txt",
                           State() + "/pandrik", journal.Path()));
    EXPECT_THAT(Difference(m_registryBefore, RegistryTree()), testing::IsEmpty());

    // Once the user's file is gone, the next removal takes the folder and the journal.
    std::filesystem::remove(Group() + "/notes.txt");
    const RunResult second = Run({"/U"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_THAT(second.lines, Contains("uninstall: <home>/.local/share/applications/Kelvor Pandrik: removed"));
    ExpectAsBefore("after the second removal");
}

TEST_F(VistrelRemoval, TwoInstallsAndOneRemovalLeaveTheMachineAsItWas)
{
    EXPECT_EQ(Run({}).exitCode, 0);
    const vistrel::Journal journal(Product() + "/");
    const std::vector<vistrel::JournalRecord> first = journal.Read();
    const RunResult again = Run({"/L:fr"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kKey, "ActLang"), "fr");
    // The user removes the shortcuts in the program group; the next install makes them again.
    std::filesystem::remove_all(Group());
    const RunResult third = Run({});
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_THAT(third.lines, Contains("office: <product>/syst/Tessil.dll: already registered"));
    // Each change is recorded once, however often it was made: the lookup server's
    // registration, the group's folder and shortcuts.
    std::vector<vistrel::JournalRecord> records = journal.Read();
    EXPECT_EQ(std::set(records.begin(), records.end()).size(), records.size())
        << testing::PrintToString(records);
    EXPECT_EQ(std::count(records.begin(), records.end(), vistrel::JournalRecord {"key", "HKCR", ServerProgId()}), 1);
    EXPECT_EQ(records.size(), first.size() + 1) << "the language value is the one change added";
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0) << testing::PrintToString(removal.lines);
    EXPECT_EQ(std::count(removal.lines.begin(), removal.lines.end(), "uninstall: HKCR\\" + ServerProgId() + ": removed"), 1);
    ExpectAsBefore("after the removal");
}

// A registration of the lookup server the user made before the install is theirs: the removal
// leaves it, or gives it back where the install pointed the class at its own library.
TEST_F(VistrelRemoval, ARegistrationTheUserHadBeforeTheInstallStays)
{
    const std::string copy = Other() + "/older/Tessil.dll";
    std::filesystem::create_directories(Other() + "/older");
    std::filesystem::copy_file(PDK_TEST_SERVER, copy);
    const struct {
        const char* what;
        std::string library; // the one the user registered
        std::string line; // what the install says of the registration
    } cases[] = {
        {"the product's library", Product() + "/syst/Tessil.dll",
            "office: <product>/syst/Tessil.dll: already registered"},
        {"another copy", copy, "office: <product>/syst/Tessil.dll: done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string registration = std::string(PDK_REGSVR_PROGRAM) + " /s '" + c.library + "'";
        ASSERT_EQ(std::system(registration.c_str()), 0);
        m_filesBefore = FileTree();
        m_registryBefore = RegistryTree();
        const RunResult install = Run({"/E:office"});
        EXPECT_EQ(install.exitCode, 0) << testing::PrintToString(install.lines);
        EXPECT_THAT(install.lines, Contains(c.line));
        EXPECT_EQ(Text(HKEY_CLASSES_ROOT, ServerClassKey() + "\\InprocServer32", ""),
            Product() + "/syst/Tessil.dll");
        const RunResult removal = Run({"/U"});
        EXPECT_EQ(removal.exitCode, 0) << testing::PrintToString(removal.lines);
        EXPECT_THAT(removal.lines, testing::Not(Contains(HasSubstr("unregistered"))));
        ExpectAsBefore("after the removal");
        ASSERT_EQ(std::system((std::string(PDK_REGSVR_PROGRAM) + " /s /u '" + c.library + "'").c_str()), 0);
    }
}

TEST_F(VistrelRemoval, TheFoldersMadeForTheJournalGoWithIt)
{
    // A fresh home: no state folder yet, nor the folder above it.
    std::filesystem::remove_all(State());
    m_filesBefore = FileTree();
    EXPECT_EQ(Run({}).exitCode, 0);
    EXPECT_TRUE(vistrel::Journal(Product() + "/").Exists());
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0) << testing::PrintToString(removal.lines);
    ExpectAsBefore("after the removal");
}

TEST_F(VistrelRemoval, AShortcutWhoseWriterWasKilledLeavesNothingAfterTheRemoval)
{
    EXPECT_EQ(Run({}).exitCode, 0);
    // What a kill while the shortcut was written leaves: its hidden temporary (no process has the
    // largest id).
    PlaceFile(Desktop() + "/.Orbund.desktop.tmp-2147483647-0", "[Desktop Entry]\nNa");
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0) << testing::PrintToString(removal.lines);
    ExpectAsBefore("after the removal");
}

TEST_F(VistrelRemoval, APartlyFailedInstallIsTakenBackAsFarAsItWent)
{
    // No desktop folder: the desktop's shortcuts are left out, which is no failure. A file where
    // the program group's folder goes: the group fails, the rest goes on.
    std::filesystem::remove_all(Desktop());
    PlaceFile(Group(), "the user's file");
    m_filesBefore = FileTree();
    const RunResult install = Run({});
    EXPECT_EQ(install.exitCode, vistrel::kExitFailed);
    EXPECT_THAT(install.lines, Contains("desktop: shortcuts: skipped: no desktop folder (<home>/Desktop does not exist)"));
    EXPECT_THAT(install.lines,
        Contains("group: <home>/.local/share/applications/Kelvor Pandrik: failed: a file of that name is in the way"));
    EXPECT_THAT(install.lines, Contains("office: <other>/Word/Starten/Tessil.dot: done"));
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0) << testing::PrintToString(removal.lines);
    for (const std::string& line : removal.lines) {
        EXPECT_THAT(line, testing::Not(HasSubstr("Desktop"))) << "nothing on the desktop was recorded";
        EXPECT_THAT(line, testing::Not(HasSubstr("Kelvor Pandrik"))) << "nothing of the group was recorded";
    }
    EXPECT_EQ(ReadFile(Group()), "the user's file");
    ExpectAsBefore("after the removal");
}

TEST_F(VistrelRemoval, WhatTheUserChangedOrMadeSinceStaysAndAnInterruptedRecordIsHarmless)
{
    EXPECT_EQ(Run({"/E:office"}).exitCode, 0);
    // The user chooses another product folder value, and makes a file where a record of an
    // interrupted run (written, but its change never made) names one.
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kKey, "DirPdk", "/somewhere/else"));
    vistrel::Journal journal(Product() + "/");
    ASSERT_TRUE(journal.Append({"file", Other() + "/never-made.txt"}));
    ASSERT_TRUE(journal.Append({"value", "HKCU", kKey, "Never", "absent", "1:610000"}));
    ASSERT_TRUE(journal.Append({"unknown record"}));
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0) << testing::PrintToString(removal.lines);
    EXPECT_THAT(removal.lines, Contains("uninstall: <other>/never-made.txt: already gone"));
    EXPECT_THAT(removal.lines, Contains("uninstall: HKCU\\" + kKey + " DirPdk: kept: changed since"));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kKey, "DirPdk"), "/somewhere/else");
    EXPECT_FALSE(journal.Exists());
    EXPECT_FALSE(ReadFile(m_word + "/Starten/Tessil.dot"));
    EXPECT_EQ(ReadFile(m_word + "/Startup/Tessil.dot"), "the user's own template");
}

TEST_F(VistrelRemoval, ARemovalWithoutAJournalRemovesNoFile)
{
    EXPECT_EQ(Run({}).exitCode, 0);
    const vistrel::Journal journal(Product() + "/");
    ASSERT_TRUE(journal.Exists());
    std::filesystem::remove(journal.Path());
    const auto installed = FileTree();
    const RunResult removal = Run({"/U"});
    EXPECT_EQ(removal.exitCode, 0);
    EXPECT_THAT(removal.lines, testing::ElementsAre(
        "uninstall: <product>: no install recorded for <product>",
        "uninstall: <product>/syst/Tessil.dll: unregistered"));
    EXPECT_THAT(Difference(installed, FileTree()), testing::IsEmpty());
}

TEST_F(VistrelRemoval, TheBuiltProgramInstallsAndRemovesFromItsSystFolder)
{
    std::filesystem::copy_file(PDK_VISTREL_PROGRAM, Product() + "/syst/Vistrel.exe");
    std::filesystem::create_symlink(PDK_REGSVR_PROGRAM, Product() + "/syst/pdkregsvr");
    m_filesBefore = FileTree();
    const std::string program = Product() + "/syst/Vistrel.exe";
    EXPECT_EQ(std::system((program + " /D /E:office >/dev/null").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(Desktop() + "/Orbund.desktop"));
    EXPECT_TRUE(std::filesystem::exists(m_word + "/Starten/Tessil.dot"));
    EXPECT_EQ(std::system((program + " /U >/dev/null").c_str()), 0);
    ExpectAsBefore("after the program's removal");
}

} // namespace
} // namespace vistrel_test
