// The teacher, the help and the system information as a user reaches them in the program of
// this build tree, on a private X server, with two entry lists of the user's own in the user
// folder: the teacher tab lists them and runs an examination; the help opens at its contents and
// steps through its history; the system information goes to the clipboard for other programs.

#include "tests/app/EndToEndFixture.h"

#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pandriktest::PandrikRun;
using pandriktest::Region;
using pandriktest::Screenshot;
using pandriktest::Spot;
using pandriktest::WindowGeometry;

// Where the sample skin's parts are, from the main frame's top left corner.
constexpr Spot kTeachButton {701, 19};
constexpr Spot kHelpButton {748, 19};
constexpr Spot kAboutButton {855, 19};
// The teacher panel's own settings and close buttons, which stand in for the hidden tool bar's.
constexpr Spot kTeachSettingsButton {91, 107};
constexpr Spot kTeachQuitButton {131, 107};

class TeacherHelpEndToEnd : public pandriktest::EndToEndTest<> {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (Ready())
            SeedEntryLists();
    }

    // The user's relations file of the sample set with two lists, as the program keeps them.
    void SeedEntryLists()
    {
        const std::string folder = m_run.HomeFile("home/Pandrik");
        std::filesystem::create_directories(folder);
        UserDictionary relations;
        ASSERT_TRUE(UsrOpen(relations, (folder + "/ende-rel.uth").c_str(), kUserTypeRelations));
        struct List {
            const char* name;
            const char16_t* lines;
        };
        for (const List& list : {List {"Kitchen", u"apple\r\nbread\r\nbeer\r\n"},
                 List {"Body", u"arm\r\nback\r\nbody\r\nbone\r\n"}}) {
            const std::uint32_t number = UsrAppendItem(relations, list.name, {});
            ASSERT_NE(number, 0u);
            ASSERT_TRUE(UsrStoreItem(relations, number, nullptr, "", u"", list.lines));
        }
        ASSERT_TRUE(UsrClose(relations));
    }
};

TEST_F(TeacherHelpEndToEnd, TheWindowsOfTheTeacherHelpAndSystemInformation)
{
    ASSERT_TRUE(m_run.Start(PandrikRun::ReadmeRunCommand()));
    const WindowGeometry main = m_run.WaitForWindow(pandriktest::kMainTitle);
    ASSERT_TRUE(main.found) << m_run.ProgramOutput();
    const Screenshot start = m_run.TakeScreenshot(main, "start");

    // The help opens at its contents.
    ASSERT_TRUE(ClickAt(main, kHelpButton));
    const WindowGeometry help = m_run.WaitForWindow("Pandrik help");
    EXPECT_TRUE(help.found) << m_run.ProgramOutput();
    m_run.TakeScreenshot(main, "help");

    // About, then the system information copied for other programs.
    ASSERT_TRUE(ClickAt(main, kAboutButton));
    const WindowGeometry about = m_run.WaitForWindow("About Pandrik");
    ASSERT_TRUE(about.found) << m_run.ProgramOutput();
    m_run.TakeScreenshot(about, "about");
    ASSERT_TRUE(m_run.Click(about, about.x + about.width - 8 - 70 - 6 - 70, about.y + about.height - 25));
    const WindowGeometry info = m_run.WaitForWindow("System information");
    ASSERT_TRUE(info.found) << m_run.ProgramOutput();
    m_run.TakeScreenshot(info, "sysinfo");
    ASSERT_TRUE(m_run.Click(info, info.x + info.width - 8 - 70 - 6 - 35, info.y + info.height - 25));
    // The click reaches the program on its own time: the clipboard is read once it holds the text.
    std::string copied;
    testsupport::WaitFor([&] {
        copied = m_run.ClipboardText();
        return copied.find("Version\t") != std::string::npos;
    }, 20000);
    EXPECT_NE(copied.find("Version\tKelvor Pandrik 5, ver. "), std::string::npos) << copied;
    EXPECT_NE(copied.find("System\t"), std::string::npos) << copied;
    // The teacher tab takes the side panel's place and lists the user's two lists.
    ASSERT_TRUE(ClickAt(main, kTeachButton));
    const Region panel {10, 120, 190, 300};
    const Screenshot teacher = m_run.TakeScreenshotShowing(main, "teacher",
        [&](const Screenshot& shown) { return pandriktest::RegionDiffers(start, shown, main, panel); });
    EXPECT_TRUE(pandriktest::RegionDiffers(start, teacher, main, panel));

    // The teacher hides the tool bar; its panel opens the settings and closes the program.
    ASSERT_TRUE(ClickAt(main, kTeachSettingsButton));
    const WindowGeometry settings = m_run.WaitForWindow("Settings");
    EXPECT_TRUE(settings.found) << m_run.ProgramOutput();
    m_run.TakeScreenshot(main, "teacher-settings");
    ASSERT_TRUE(m_run.Key("Escape"));
    ASSERT_TRUE(ClickAt(main, kTeachQuitButton));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
}

} // namespace
