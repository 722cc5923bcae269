// The program as a user starts it: the README's run command, run with run.sh's PANDRIK_TREE set
// to this test's own build tree (nothing is configured or built), on a private X server, with
// HOME, the XDG folders and the registry in a temporary folder and the null sound backend. A
// headword is typed into the search field, the screen is read back and checked against the same
// entry rendered by the headless backend, the window is closed as a window manager's close
// button closes it, and the registry file must hold what the next start restores. The
// screenshots of a failed test are kept beside the build tree's Testing/ folder.

#include "tests/app/PandrikRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pandriktest::PandrikRun;
using pandriktest::WindowGeometry;

constexpr char kTitle[] = " - Kelvor Pandrik 5";
constexpr char kHeadword[] = "house";

class PandrikEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        m_run = std::make_unique<PandrikRun>();
        if (!m_run->CanRun(m_skipReason)) {
            if (PandrikRun::Required())
                FAIL() << m_skipReason;
            GTEST_SKIP() << m_skipReason;
        }
    }
    void TearDown() override
    {
        if (m_run)
            m_run->Finish(HasFailure(), testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::unique_ptr<PandrikRun> m_run;
    std::string m_skipReason;
};

TEST_F(PandrikEndToEnd, TypedHeadwordShowsItsEntryAndTheRegistryKeepsTheSession)
{
    const std::string command = m_run->ReadmeRunCommand();
    ASSERT_EQ(command, "bash scripts/run.sh") << "the README's run command changed";

    // First start: the window comes, a typed headword shows its entry.
    ASSERT_TRUE(m_run->Start(command));
    const WindowGeometry window = m_run->WaitForWindow(kTitle);
    ASSERT_TRUE(window.found) << "no window titled \"..." << kTitle << "\" came up; the program said:\n"
                              << m_run->ProgramOutput();
    ASSERT_TRUE(m_run->TypeIntoSearchField(window, kHeadword));
    const pandriktest::Screenshot shot = m_run->TakeScreenshot("typed");
    ASSERT_TRUE(shot.valid);
    m_run->CheckTypedWord(shot, window, kHeadword);

    // Closed by the window manager's close request: the program ends by itself, with status 0.
    ASSERT_TRUE(m_run->CloseWindow(window));
    const int status = m_run->WaitForExit();
    EXPECT_EQ(status, 0) << m_run->ProgramOutput();

    const std::string registry = m_run->UserRegistry();
    EXPECT_NE(registry.find("\"Hist1\"=\"" + std::string(kHeadword)), std::string::npos) << registry;
    for (const char* value : {"\"WinStnd\"", "\"WinSplit\"", "\"ActFont\""})
        EXPECT_NE(registry.find(value), std::string::npos) << value << " missing in\n" << registry;

    // Second start: the placement and the split position written at close are restored (moved
    // first, so that restoring shows), and the history is there again.
    ASSERT_TRUE(m_run->SetUserValue("WinStnd", "40,30,840,590"));
    ASSERT_TRUE(m_run->SetUserValue("WinSplit", "260"));
    ASSERT_TRUE(m_run->Start(command));
    const WindowGeometry again = m_run->WaitForWindow(kTitle);
    ASSERT_TRUE(again.found) << m_run->ProgramOutput();
    EXPECT_EQ(again.x, 40);
    EXPECT_EQ(again.y, 30);
    EXPECT_EQ(again.width, 800);
    EXPECT_EQ(again.height, 560);
    const pandriktest::Screenshot second = m_run->TakeScreenshot("restored");
    ASSERT_TRUE(second.valid);
    m_run->CheckSplitAt(second, again, 260);
    ASSERT_TRUE(m_run->CloseWindow(again));
    EXPECT_EQ(m_run->WaitForExit(), 0) << m_run->ProgramOutput();
    const std::string after = m_run->UserRegistry();
    EXPECT_NE(after.find("\"Hist1\"=\"" + std::string(kHeadword)), std::string::npos) << after;
    EXPECT_NE(after.find("\"WinSplit\"=\"260\""), std::string::npos) << after;
}

} // namespace
