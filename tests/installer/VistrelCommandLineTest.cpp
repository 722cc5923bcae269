// The installer's command line, through the whole run: each command line gives its report lines
// in the order of its steps, from a fresh sandbox.

#include "tests/installer/VistrelTestSupport.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace vistrel_test {
namespace {

// The run's report lines are compared whole with these, so they name the sandbox's folders by the
// same placeholders.
const std::string kDesktop = "desktop: <home>/Desktop/Pandrik.desktop: done";
const std::string kGroup = "group: <home>/.local/share/applications/Kelvor Pandrik/Pandrik.desktop: done";
const std::vector<std::string> kBase = {
    "base: <product>/syst/KV_Office2.dll: not found: syst/KV_Office2.dll",
    "base: <product>/syst/KV_Shared2.dll: not found: syst/KV_Shared2.dll"};
// The test places the extension package, so the second line reports the missing browser and not a
// missing file.
const std::vector<std::string> kFirefox = {
    "firefox: <home>/.mozilla/native-messaging-hosts/kelvor_brisel.json: done",
    "firefox: <product>/syst/KV_Mozilla2.xpi: not found: browser"};
const std::string kAcrobat = "acrobat: plug-in: not found: PDF reader";
// The order matters twice: it is the order of the step's report, and the table below picks single
// lines by index, such as kOffice[2] for the language and kOffice[3] for the product folder.
const std::vector<std::string> kOffice = {
    "office: <product>/syst/Tessil.dll: not found: syst/Tessil.dll",
    "office: template: not found: word processor",
    "office: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 ActLang: done",
    "office: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 DirPdk: done",
    "office: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 InstDir: done"};
const std::string kSound = "sound folders: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 DirWbx: done";

// Joins groups of lines into one list. A single line needs braces of its own, as in {kSound}, to
// count as a group.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

struct CommandLineCase {
    // Becomes part of the test's name, so it must be unique in the table and consist of letters
    // and digits.
    const char* name;
    std::vector<std::string> arguments; // "<other>" stands for another existing folder
    // The product folder follows from this: for "syst" it is the folder above, while for "bin" it
    // is that folder itself.
    std::string programFolder;
    std::vector<std::string> lines;
    std::string dirPdk; // the DirPdk written ("" when none)
    std::string actLangHkcu; // "" when none
};

class VistrelCommandLine : public VistrelTest, public testing::WithParamInterface<CommandLineCase> {};

TEST_P(VistrelCommandLine, GivesTheStepsInOrder)
{
    const CommandLineCase& entry = GetParam();
    PlaceProductFile("syst/KV_Mozilla2.xpi");
    WriteDescription(kDefaultDescription, entry.programFolder);
    std::vector<std::string> arguments;
    for (const std::string& argument : entry.arguments)
        arguments.push_back(argument == "<other>" ? Other() : argument);
    const RunResult result = Run(arguments, entry.programFolder);
    // Lines that say "not found" or "skipped" are no failure: every case of the table ends with 0.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.lines, entry.lines);
    const std::string key = "SOFTWARE\\Kelvor\\Pandrik\\5.0";
    // The registry holds real paths, so the expected folder has its placeholder put back:
    // "<product>/bin/" loses its first 9 characters and gains Product(). An empty text passes
    // unchanged and so matches a value that was not written.
    auto placeholders = [&](std::string text) {
        if (text.starts_with("<product>"))
            text = Product() + text.substr(9);
        if (text.starts_with("<other>"))
            text = Other() + text.substr(7);
        return text;
    };
    EXPECT_EQ(Text(HKEY_CURRENT_USER, key, "DirPdk").value_or(""), placeholders(entry.dirPdk));
    // The product's registration the update center finds it by: the same folder.
    EXPECT_EQ(Text(HKEY_CURRENT_USER, key, "InstDir").value_or(""), placeholders(entry.dirPdk));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, key, "ActLang").value_or(""), entry.actLangHkcu);
}

// Options work in the order given. With /L:de first, the office step finds the language already
// present; with /E:office first, that step writes "cz" itself and the language step finds it. A
// list after /E: keeps its own order, but unknown names are reported ahead of it. Naming any
// option leaves out the shortcuts unless /D asks for them, and only the office step writes DirPdk.
// The sound folder line closes every run except the removal, which ends at once.
INSTANTIATE_TEST_SUITE_P(Table, VistrelCommandLine,
    testing::Values(
        CommandLineCase {"NoArgument", {}, "syst",
            Join({{kDesktop, kGroup}, kBase, kFirefox, {kAcrobat}, kOffice, {kSound}}), "<product>/", "en"},
        CommandLineCase {"AllIntegrations", {"/E:*"}, "syst",
            Join({kBase, kFirefox, {kAcrobat}, kOffice, {kSound}}), "<product>/", "en"},
        CommandLineCase {"ListInItsOwnOrderAndCaseWithAnUnknownName", {"/e=OFFICE,Base,word"}, "syst",
            Join({{"integrations: word: skipped: no such integration"}, kOffice, kBase, {kSound}}),
            "<product>/", "en"},
        CommandLineCase {"EAlone", {"/E"}, "syst", {kSound}, "", ""},
        CommandLineCase {"LanguageBeforeOffice", {"/L:de", "/E:office"}, "syst",
            Join({{"language: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 ActLang: done"},
                {kOffice[0], kOffice[1], "office: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 ActLang: already present",
                    kOffice[3], kOffice[4]},
                {kSound}}),
            "<product>/", "de"},
        CommandLineCase {"LanguageCodeOfTheRunForOffice", {"/E:office", "/L-cz"}, "syst",
            Join({{kOffice[0], kOffice[1], "office: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 ActLang: done",
                      kOffice[3], kOffice[4]},
                {"language: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 ActLang: already present"}, {kSound}}),
            "<product>/", "cz"},
        CommandLineCase {"LAlone", {"/L"}, "syst",
            {"language: ActLang: skipped: no language code", kSound}, "", ""},
        CommandLineCase {"UninstallWithoutJournalEndsAtOnce", {"/U", "/D"}, "syst",
            {"uninstall: <product>: no install recorded for <product>"}, "", ""},
        CommandLineCase {"MissingFolderFirstIsIgnored", {"/nonexistent/folder", "/D"}, "syst",
            {kDesktop, kSound}, "", ""},
        CommandLineCase {"FolderFirst", {"<other>", "/D", "/E:office"}, "syst",
            {kDesktop, "office: <other>/syst/Tessil.dll: not found: syst/Tessil.dll", kOffice[1],
                kOffice[2], kOffice[3], kOffice[4],
                "sound folders: HKCU\\SOFTWARE\\Kelvor\\Pandrik\\5.0 DirWbx: done"},
            "<other>/", "en"},
        CommandLineCase {"OutsideSystTheProgramFolderIsTheProduct", {"/E:office"}, "bin",
            {"office: <product>/bin/syst/Tessil.dll: not found: syst/Tessil.dll", kOffice[1], kOffice[2],
                kOffice[3], kOffice[4], kSound},
            "<product>/bin/", "en"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST_F(VistrelTest, AMissingDescriptionChangesNothingAndEndsWithOne)
{
    // Removed before the snapshots are taken, so that this deletion does not count as a change
    // made by the run.
    std::filesystem::remove(Product() + "/syst/Vistrel.inf");
    const auto files = FileTree();
    const auto registry = RegistryTree();
    // Without arguments a run would carry out all its steps, so unchanged trees show that the
    // description is read before the first of them.
    const RunResult result = Run({});
    EXPECT_EQ(result.exitCode, vistrel::kExitNoDescription);
    // Asserted, since the next line reads the first element.
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_THAT(result.lines[0], testing::HasSubstr("not found"));
    EXPECT_EQ(FileTree(), files);
    EXPECT_EQ(RegistryTree(), registry);
}

} // namespace
} // namespace vistrel_test
