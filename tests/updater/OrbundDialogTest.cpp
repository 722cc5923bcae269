// The update center's dialogs through the dialog manager's test driver, and the
// self-replacement's two stages.

#include "updater/UpdateDialogs.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TempDir.h"
#include "tests/support/StubProgram.h"
#include "tests/updater/OrbundTestFiles.h"
#include "updater/UpdateCheck.h"
#include "updater/UpdateProgram.h"
#include "updater/UpdateSettings.h"

#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/win/ResourceTables.h"
#include "platform/win/WinUser.h"
#include "platform/x11/DisplayBackend.h"
#include "tools/langfiles/LangFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace orbund;
using namespace orbundtest;
namespace fs = std::filesystem;

namespace {

class OrbundDialogs : public ::testing::Test {
protected:
    OrbundDialogs()
        : sandbox(NoData())
    {
    }
    static testsupport::Sandbox::Options NoData()
    {
        testsupport::Sandbox::Options options;
        options.sampleData = false;
        return options;
    }
    void SetUp() override
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        headless::Reset();
        program = sandbox.Root() + "/program";
        fs::create_directories(program);
        settings.Read(program);
    }
    void TearDown() override
    {
        headless::TakeWouldBlockReports();
        headless::Reset();
    }

    testsupport::Sandbox sandbox;
    std::string program;
    Settings settings;
    UiLanguage language;
};

std::vector<UpdateRecord> Records()
{
    UpdateRecord first;
    first.displayName = "Dictionary 5";
    first.description = "Fixes for the dictionary";
    UpdateRecord second;
    second.displayName = "Lookup server";
    second.description = "A faster lookup";
    return {first, second};
}

} // namespace

TEST_F(OrbundDialogs, TheMessageBoxGrowsByItsLaterLines)
{
    RECT one {}, three {};
    RECT labelOne {}, labelThree {};
    headless::SetDialogHandler(kDialogMessage, [&](headless::DialogDriver& driver) {
        RECT& box = driver.Text(260).find(u'\n') == std::u16string::npos ? one : three;
        RECT& label = &box == &one ? labelOne : labelThree;
        box = driver.Rect();
        GetWindowRect(driver.Control(260), &label);
        EXPECT_FALSE(driver.Visible(IDCANCEL));
        driver.Click(IDOK);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, language, u"Information", u"One line"), IDOK);
    EXPECT_EQ(ShowMessageBox(nullptr, language, u"Information", u"One line\nTwo\nThree"), IDOK);
    const int lineHeight = labelOne.bottom - labelOne.top;
    EXPECT_GT(lineHeight, 0);
    EXPECT_EQ((three.bottom - three.top) - (one.bottom - one.top), 2 * lineHeight);
    EXPECT_EQ(labelThree.bottom - labelThree.top, 3 * lineHeight);
    // Its vertical centre stays.
    EXPECT_NEAR((three.top + three.bottom) / 2.0, (one.top + one.bottom) / 2.0, 1.0);
}

TEST_F(OrbundDialogs, AMessageWithoutTextShowsNoBox)
{
    // The check's messages go through a program's CheckUi; its box is shown only for a non-empty
    // string. An id no message uses has none; every message the program shows has a built-in
    // text, so without a language file a failure is never an empty box.
    EXPECT_EQ(language.String(32787), u"");
    for (const int id : {kStringNothingToOffer, kStringInstalled, kStringInstallFailed,
             kStringFolderError, kStringNothingToFetch, kStringDownloadFailed, kStringDownloading,
             kStringInstalling, kStringProgramsRunning, kStringNoServer, kStringDamagedDescription,
             kStringNotVerified, kStringSeveralNotVerified, kStringNoServerConfigured,
             kStringNoFolderChooser, kStringInformation, kStringError})
        EXPECT_FALSE(language.String(id).empty()) << id;
}

TEST_F(OrbundDialogs, TheOfferInstallsTheChosenRecordOrRemindsLater)
{
    const auto records = Records();
    headless::SetDialogHandler(kDialogOffer, [&](headless::DialogDriver& driver) {
        EXPECT_EQ(driver.Text(232), u"Fixes for the dictionary");
        EXPECT_EQ(driver.Checked(235), BST_CHECKED);
        driver.Select(230, 1);
        EXPECT_EQ(driver.Text(232), u"A faster lookup");
        driver.Click(IDOK);
    });
    EXPECT_EQ(ShowOfferDialog(nullptr, language, records, settings, 1000), 1);

    for (const auto& [radio, days] : {std::pair {236, 7}, std::pair {237, 30}}) {
        headless::SetDialogHandler(kDialogOffer, [radio = radio](headless::DialogDriver& driver) {
            driver.Click(radio);
            driver.Click(IDOK);
        });
        EXPECT_EQ(ShowOfferDialog(nullptr, language, records, settings, 1000), -1);
        EXPECT_EQ(settings.GetNumber("NextChk"), 1000 + days * 86400LL);
        Settings stored;
        stored.Read(program);
        EXPECT_EQ(stored.GetNumber("NextChk"), 1000 + days * 86400LL); // written
    }
    headless::SetDialogHandler(
        kDialogOffer, [](headless::DialogDriver& driver) { driver.Click(IDCANCEL); });
    EXPECT_EQ(ShowOfferDialog(nullptr, language, records, settings, 1000), -1);
}

// English shows the English variants (the offer's list owner-drawn); another language the
// language-neutral ones (the list drawn by the control, the settings in "Tahoma"), each with the
// language file's texts.
TEST_F(OrbundDialogs, EnglishAndOtherLanguagesGetTheirDialogVariants)
{
    for (const char* code : {"en", "de"}) {
        LanguageFileSource source;
        source.title = code;
        source.tables[0].push_back({231, 103, std::string("Choose (") + code + ")"});
        source.tables[0].push_back({241, 105, std::string("From (") + code + ")"});
        WriteBytes(program + "/lang/Orbund-" + code + ".lng", BuildLanguageFile(source));
    }
    struct Case {
        const char* code;
        bool ownerDrawn;
        const char16_t* face;
    };
    const Case cases[] = {{"en", true, u"MS Shell Dlg 2"}, {"de", false, u"Tahoma"}};
    const auto styleOf = [](HWND control) { return DWORD(GetWindowLongPtrW(control, GWL_STYLE)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(language.Load(program, {c.code}), c.code);
        EXPECT_EQ(UsesEnglishDialogs(c.code), c.ownerDrawn);
        const std::u16string code = Utf8ToWide(c.code);
        bool offered = false;
        headless::SetDialogHandler(kDialogOffer, [&](headless::DialogDriver& driver) {
            offered = true;
            EXPECT_EQ((styleOf(driver.Control(230)) & CBS_OWNERDRAWFIXED) != 0, c.ownerDrawn);
            EXPECT_EQ(driver.Text(231), u"Choose (" + code + u")");
            EXPECT_EQ(driver.Text(232), u"Fixes for the dictionary");
            driver.Select(230, 1);
            EXPECT_EQ(driver.Text(232), u"A faster lookup");
            driver.Click(IDOK);
        });
        EXPECT_EQ(ShowOfferDialog(nullptr, language, Records(), settings, 1000), 1);
        EXPECT_TRUE(offered);
        bool shown = false;
        headless::SetDialogHandler(kDialogSettings, [&](headless::DialogDriver& driver) {
            shown = true;
            const DialogTemplate* dialog = FindDialogTemplate(nullptr, MAKEINTRESOURCEW(kDialogSettings));
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(std::u16string(dialog->fontFace), c.face);
            EXPECT_EQ(driver.Text(241), u"From (" + code + u")");
            driver.Click(IDCANCEL);
        });
        bool changed = false;
        EXPECT_EQ(ShowSettingsDialog(nullptr, language, settings, program, changed), IDCANCEL);
        EXPECT_TRUE(shown);
    }
}

TEST_F(OrbundDialogs, SettingsKeepTheDialogOpenForABadFolder)
{
    LanguageFileSource source;
    source.title = "Deutsch";
    source.tables[0].push_back({242, 105, "Internet (de)"});
    WriteBytes(program + "/lang/Orbund-de.lng", BuildLanguageFile(source));
    source.title = "English";
    source.tables[0] = {};
    WriteBytes(program + "/lang/Orbund-en.lng", BuildLanguageFile(source));
    language.Load(program, {"en"});
    WriteFile(sandbox.Root() + "/file", "x");
    int errors = 0;
    headless::SetDialogHandler(kDialogMessage, [&](headless::DialogDriver& driver) {
        ++errors;
        // 32793 in its built-in text: the English file here does not carry it.
        EXPECT_EQ(driver.Text(260), u"The folder with the update files cannot be used.");
        driver.Click(IDOK);
    });
    int step = 0;
    headless::SetDialogHandler(kDialogSettings, [&](headless::DialogDriver& driver) {
        switch (step++) {
        case 0:
            EXPECT_EQ(driver.Checked(242), BST_CHECKED); // options 15
            EXPECT_EQ(driver.Checked(247), BST_CHECKED);
            driver.SetText(244, u"");
            driver.Click(IDOK); // empty: refused
            break;
        case 1:
            driver.SetText(244, Utf8ToWide(sandbox.Root() + "/file/sub"));
            driver.Click(IDOK); // cannot be made: refused
            break;
        case 2:
            driver.Click(243);
            driver.Click(247);
            driver.SetText(244, Utf8ToWide(sandbox.Root() + "/new\\updates"));
            driver.Select(249, 1); // German
            driver.Click(IDOK);
            break;
        }
    });
    bool changed = false;
    EXPECT_EQ(ShowSettingsDialog(nullptr, language, settings, program, changed), IDOK);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(errors, 2); // the empty folder and the one that cannot be made
    EXPECT_EQ(settings.OptionBits(), kOptionSaved | kOptionAutomatic);
    EXPECT_EQ(settings.DownloadFolder(), sandbox.Root() + "/new\\updates/");
    EXPECT_TRUE(fs::is_directory(sandbox.Root() + "/new/updates")); // each level made
    EXPECT_TRUE(changed);
    EXPECT_EQ(language.Code(), "de");
    EXPECT_EQ(settings.Get("ActLang"), "de");
    EXPECT_EQ(language.DialogText(105, 242), u"Internet (de)");
}

TEST_F(OrbundDialogs, TheFolderButtonFillsTheFieldOrSaysWhyItCannot)
{
    const std::string chooser = sandbox.Root() + "/chooser";
    const std::string start = sandbox.Root() + "/start";
    struct Case {
        const char* what;
        const char* script; // the chooser's body; nullptr: no chooser installed
        std::u16string field; // the folder field afterwards
        int messages;
    };
    const Case cases[] = {
        {"a folder chosen", "echo /chosen/folder", u"/chosen/folder", 0},
        {"cancelled", "exit 1", Utf8ToWide(start), 0},
        {"no chooser installed", nullptr, Utf8ToWide(start), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Reset();
        fs::remove(chooser);
        if (c.script) {
            WriteFile(chooser, std::string("#!/bin/sh\n") + c.script + "\n");
            fs::permissions(chooser, fs::perms::owner_all);
        }
        setenv("PDK_FOLDER_CHOOSER", chooser.c_str(), 1);
        int messages = 0;
        headless::SetDialogHandler(kDialogMessage, [&](headless::DialogDriver& driver) {
            ++messages;
            EXPECT_EQ(driver.Text(260),
                u"No folder chooser is installed: type the folder's path into the field.");
            driver.Click(IDOK);
        });
        std::u16string field;
        int step = 0;
        headless::SetDialogHandler(kDialogSettings, [&](headless::DialogDriver& driver) {
            if (step++ != 0)
                return;
            driver.SetText(244, Utf8ToWide(start));
            driver.Click(245);
            field = driver.Text(244);
            driver.Click(IDCANCEL);
        });
        bool changed = false;
        ShowSettingsDialog(nullptr, language, settings, program, changed);
        unsetenv("PDK_FOLDER_CHOOSER");
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(OrbundDialogs, SelfReplacementHandsOverOrWaits)
{
    const std::string folder = sandbox.Root() + "/program";
    const std::string record = sandbox.Root() + "/stub.record";
    testsupport::StubBehaviour behaviour;
    behaviour.record = record;
    ASSERT_TRUE(testsupport::PlaceStub(folder, "Orbund.exe", behaviour));
    ASSERT_TRUE(testsupport::PlaceStub(folder, "Orbund-tmp.exe", behaviour));
    {
        std::ofstream mark(folder + "/Orbund-tmp.exe", std::ios::app | std::ios::binary);
        mark << "NEW COPY";
    }
    const std::string oldBytes = ReadFile(folder + "/Orbund.exe");
    // The old copy still holds its lock: the new one gives up and leaves every file.
    {
        SharedImageSection old(Utf8ToWide(folder + "/Orbund.exe"));
        ASSERT_TRUE(old.TakeFirst());
        EXPECT_TRUE(SelfReplaceFirstStage(folder + "/Orbund-tmp.exe", "/n", 300));
        EXPECT_EQ(ReadFile(folder + "/Orbund.exe"), oldBytes);
        EXPECT_TRUE(fs::exists(folder + "/Orbund-tmp.exe"));
    }
    // Free: it replaces "Orbund.exe" (still a program) and starts it with the same word.
    EXPECT_TRUE(SelfReplaceFirstStage(folder + "/Orbund-tmp.exe", "/n", 300));
    const std::string replaced = ReadFile(folder + "/Orbund.exe");
    EXPECT_TRUE(replaced.ends_with("NEW COPY"));
    EXPECT_EQ(unsigned(fs::status(folder + "/Orbund.exe").permissions()) & 0100, 0100u);
    ASSERT_TRUE(testsupport::WaitForStub(record, 1, 1));
    const auto starts = testsupport::ReadStubRecord(record).starts;
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].program.ends_with("Orbund.exe"));
    EXPECT_EQ(starts[0].arguments, std::vector<std::string> {"/n"});
    // Run as "Orbund.exe", the first stage deletes a "-tmp" left behind.
    EXPECT_FALSE(SelfReplaceFirstStage(folder + "/Orbund.exe", "", 300));
    EXPECT_FALSE(fs::exists(folder + "/Orbund-tmp.exe"));
    // The second stage starts a "-tmp" only when it is newer; otherwise deletes it.
    ASSERT_TRUE(testsupport::PlaceStub(folder, "Orbund-tmp.exe", behaviour));
    EXPECT_FALSE(SelfReplaceSecondStage(folder + "/Orbund.exe", "", 0xFFFFFFFF));
    EXPECT_FALSE(fs::exists(folder + "/Orbund-tmp.exe"));
}

namespace {

// The update center as a test starts it in a second process: no display, so the headless backend
// on real time with its channel to our other programs (a thread of its own), and a box nobody
// answers (arguments: the runtime folder for the channel). 0 when the box ended as cancelled.
int BoxNobodyAnswers(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return 5;
    setenv("XDG_RUNTIME_DIR", arguments[0].c_str(), 1);
    setenv("PANDRIK_BACKEND", "headless", 1);
    std::string error;
    if (!InstallDisplayBackend(&error))
        return 2;
    if (!headless::Backend().channel)
        return 3; // the case in question needs the channel's thread
    headless::Backend().modalQuietMilliseconds = 300;
    const UiLanguage language;
    const int answer = ShowMessageBox(nullptr, language, u"Information", u"Nobody reads this");
    return answer == IDCANCEL ? 0 : 4;
}

constexpr const char* kBoxNobodyAnswers = "OrbundBoxNobodyAnswers";
const bool g_boxNobodyAnswers = testsupport::RegisterChildMain(kBoxNobodyAnswers, &BoxNobodyAnswers);

} // namespace

// Without a display nobody but another process can answer a dialog; a program whose box nobody
// drives ends the box instead of waiting for good, also with the channel's thread running.
TEST_F(OrbundDialogs, ABoxOfAProgramWithoutADisplayEndsWhenNobodyAnswers)
{
    const testsupport::TempDir runtime;
    testsupport::ChildProcess child(kBoxNobodyAnswers, {runtime.Path()});
    ASSERT_TRUE(child.Started());
    const std::optional<int> status = child.Wait(60'000);
    ASSERT_TRUE(status.has_value()) << "the box waited for good";
    EXPECT_EQ(*status, 0);
}
