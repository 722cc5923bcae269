/*
 * Tests starting programs, writing desktop entries, opening documents, registering libraries and
 * choosing folders. Small shell scripts written into the test's folder take the place of the
 * desktop's opener and folder chooser, and record the arguments they were given. The tests then
 * read those records, or the written entries, and compare them with the expected text. The
 * opener's record is waited for, because it may appear after the call has returned.
 */
#include "framework/system/ShellOps.h"

#include "platform/base/Utf.h"
#include "platform/proc/Process.h"
#include "tests/framework/system/SystemFixture.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace systemfixture;

// Splits a line at its first '=', so a value may contain more of them. Lines without one, such as
// a group header, are skipped, and a repeated key keeps its last value.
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

// Writes an executable stand-in script that records its arguments into `record`.
std::string StandIn(const TempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = dir.File(name);
    WriteFile(path, "#!/bin/sh\n" + body);
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Waits up to about ten seconds for the file to appear, then about one more for its text to end in
// a newline. After that it returns whatever is there, so a timeout shows up as a failed comparison
// in the caller.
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

TEST_F(SystemServices, ProgramsRunInTheirFolderAndGiveTheirExitCode)
{
    DWORD code = 0;
    // The shell writes where.txt by a relative name, so finding it in m_dir proves the working
    // folder, and exit 4 proves that the code is passed back.
    EXPECT_TRUE(RunProcessAndWait(m_dir.WidePath().c_str(), u"-c \"pwd > where.txt; exit 4\"",
        u"/bin/sh", false, true, &code));
    EXPECT_EQ(code, 4u);
    // The folder is compared in canonical form, because a temporary path that runs through a
    // symbolic link may be printed resolved.
    EXPECT_EQ(ReadFile(m_dir.File("where.txt")),
        std::filesystem::canonical(m_dir.Path()).string() + "\n");
    EXPECT_TRUE(RunProcessAndWait(nullptr, nullptr, u"/bin/true", true, false));
    EXPECT_FALSE(
        RunProcessAndWait(nullptr, nullptr, m_dir.WideFile("missing").c_str(), true, true));
    EXPECT_FALSE(RunProcessAndWait(nullptr, nullptr, u"", true, true));
}

TEST_F(SystemServices, ShellLinksAreDesktopEntries)
{
    const std::string program = m_dir.File("my tool.sh");
    WriteFile(program, "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(CreateShellLink(m_dir.WideFile("Tool.lnk").c_str(), Utf8ToWide(program).c_str(),
        u"--name \"two words\" 100%", m_dir.WidePath().c_str(), u"Looks words up",
        m_dir.WideFile("tool.png").c_str()));
    // The .lnk ending asked for is replaced by .desktop, and the Name entry below comes from the
    // same stem.
    const std::string launcherPath = m_dir.File("Tool.desktop");
    EXPECT_TRUE(std::filesystem::status(launcherPath).permissions()
        == (std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
            | std::filesystem::perms::others_exec));
    const auto launcher = ReadEntry(launcherPath);
    EXPECT_EQ(launcher.at("Type"), "Application");
    EXPECT_EQ(launcher.at("Name"), "Tool");
    // The program path is quoted for its space, and the percent sign is doubled because a single
    // one introduces a field code in an Exec line.
    EXPECT_EQ(launcher.at("Exec"), "\"" + program + "\" --name \"two words\" 100%%");
    EXPECT_EQ(launcher.at("Path"), m_dir.Path());
    EXPECT_EQ(launcher.at("Comment"), "Looks words up");
    EXPECT_EQ(launcher.at("Icon"), m_dir.File("tool.png"));

    WriteFile(m_dir.File("guide a.html"), "<html/>");
    // The target is a plain document, so the entry becomes a Link with a URL, its space written as
    // %20. A line break cannot stand in a one-line value, so the Comment key is missing.
    EXPECT_TRUE(CreateShellLink(m_dir.WideFile("Guide").c_str(),
        m_dir.WideFile("guide a.html").c_str(), nullptr, nullptr, u"two\nlines", nullptr))
        << "a bad field is left out, the rest is written";
    const auto link = ReadEntry(m_dir.File("Guide.desktop"));
    EXPECT_EQ(link.at("Type"), "Link");
    EXPECT_EQ(link.at("URL"), "file://" + m_dir.Path() + "/guide%20a.html");
    EXPECT_EQ(link.count("Comment"), 0u);

    // A save that fails (a missing folder; a read-only one where the user is bound by
    // permissions) writes nothing.
    EXPECT_FALSE(CreateShellLink(
        m_dir.WideFile("none/X.lnk").c_str(), u"/bin/true", nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("none")));
    std::filesystem::create_directory(m_dir.File("locked"));
    std::filesystem::permissions(m_dir.File("locked"),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Tries to create a file in the read-only folder. A privileged user such as root succeeds
    // despite the permissions, and the refusal cannot be tested then.
    const bool permissionsBind = !std::ofstream(m_dir.File("locked/probe"));
    if (permissionsBind) {
        EXPECT_FALSE(CreateShellLink(m_dir.WideFile("locked/X.lnk").c_str(), u"/bin/true", nullptr,
            nullptr, nullptr, nullptr));
    }
    // Write permission has to return before the probe can be removed.
    std::filesystem::permissions(m_dir.File("locked"), std::filesystem::perms::owner_all);
    std::filesystem::remove(m_dir.File("locked/probe"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("locked/X.desktop")));
}

TEST_F(SystemServices, DocumentsOpenThroughTheDesktopsOpener)
{
    FakeScript script;
    // A relative document needs the program folder as its base, and the script interface has none
    // yet.
    EXPECT_EQ(OpenDocument(u"help\\index.html"), -1) << "no program folder";
    script.m_exeFolder = m_dir.WidePath();
    const std::string record = m_dir.File("opened.txt");
    // The script writes to a .part file and renames it, so the record appears under its final name
    // with its text complete.
    ProcessSetProgramAlias(u"xdg-open",
        StandIn(m_dir, "opener",
            "echo \"$1\" > \"" + record + ".part\"; mv \"" + record + ".part\" \"" + record
                + "\"\n"));
    EXPECT_EQ(OpenDocument(u"help\\index.html"), 0);
    EXPECT_EQ(WaitForFile(record), "file://" + m_dir.Path() + "/help/index.html\n");
    // The old record must go first, or WaitForFile would return it at once for the next document.
    std::filesystem::remove(record);
    EXPECT_EQ(OpenDocument(u"http://example.org/x.html"), 0);
    EXPECT_EQ(WaitForFile(record), "http://example.org/x.html\n");
    ProcessSetProgramAlias(u"xdg-open", m_dir.File("no-opener"));
    EXPECT_EQ(OpenDocument(u"/x.pdf"), 1);
    EXPECT_EQ(OpenDocument(u""), -1);
}

TEST_F(SystemServices, RegistrationTellsSuccessFromFailure)
{
    ProcessSetProgramAlias(u"regsvr32.exe", PDK_REGSVR_PROGRAM);
    EXPECT_TRUE(RegisterDll(Utf8ToWide(PDK_REGISTRATION_GOOD).c_str()));
    EXPECT_FALSE(RegisterDll(Utf8ToWide(PDK_REGISTRATION_FAILING).c_str()));
    EXPECT_FALSE(RegisterDll(m_dir.WideFile("missing.so").c_str()));
    EXPECT_FALSE(RegisterDll(nullptr));
}

TEST_F(SystemServices, FoldersAreChosenThroughTheDesktopsChooser)
{
    // Prints its arguments one per line into asked.txt, then answers on standard output with the
    // chosen folder.
    const std::string chooser = StandIn(m_dir, "chooser",
        "for a in \"$@\"; do echo \"$a\"; done > \"" + m_dir.File("asked.txt")
            + "\"\necho /chosen/folder\n");
    testsupport::ScopedVariable chooserVariable("PDK_FOLDER_CHOOSER", chooser);
    std::filesystem::create_directory(m_dir.File("start"));
    WCHAR chosen[260];
    // The start folder does not exist, so the chooser is given its nearest existing parent, start,
    // with a closing slash. The null title is replaced by a default text.
    BrowseForFolder(nullptr, m_dir.WideFile("start/not/yet").c_str(), chosen, 260);
    EXPECT_EQ(std::u16string(chosen), u"/chosen/folder");
    EXPECT_EQ(ReadFile(m_dir.File("asked.txt")),
        "--file-selection\n--directory\n--title=Current folder is:\n--filename=" + m_dir.Path()
            + "/start/\n");
    WCHAR small[5];
    // The answer has 14 characters and needs room for 15, so a buffer of five is left empty.
    BrowseForFolder(u"Pick", nullptr, small, 5);
    EXPECT_EQ(std::u16string(small), u"") << "a folder that does not fit is not cut";
}

// A cancel says nothing; a missing chooser is told, or the folder button would do nothing at all.
TEST_F(SystemServices, AFolderDialogWithoutAChooserSaysSo)
{
    const struct {
        const char* what;
        const char* script; // the chooser's body; nullptr: none installed
        int boxes;
    } cases[] = {
        {"cancelled", "exit 1\n", 0},
        {"no chooser", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Reset();
        const std::string chooser
            = c.script ? StandIn(m_dir, "chooser", c.script) : m_dir.File("none");
        testsupport::ScopedVariable chooserVariable("PDK_FOLDER_CHOOSER", chooser);
        // Starts with old text, so that an empty result shows that the call cleared the buffer.
        WCHAR chosen[260] = u"old";
        BrowseForFolder(u"Pick", nullptr, chosen, 260);
        EXPECT_EQ(std::u16string(chosen), u"");
        // Stops the test on a wrong count, since the first box is read below.
        ASSERT_EQ(headless::MessageBoxes().size(), std::size_t(c.boxes));
        if (c.boxes > 0) {
            EXPECT_EQ(headless::MessageBoxes()[0].text,
                u"No folder chooser is installed: type the folder's path into the field.");
            EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
        }
    }
}

} // namespace
