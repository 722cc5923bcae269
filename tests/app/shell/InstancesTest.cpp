// Instances of the program side by side: a start waits while another instance closes (and only
// then), a closer that dies holds nothing, a refused close holds nothing, and SIGTERM closes a
// running program as its close button does.

#include "tests/app/shell/ShellFixture.h"

#include "engine/doc/SettingsTable.h"
#include "platform/base/Clock.h"
#include "platform/base/WinError.h"
#include "platform/proc/SharedClosingFlag.h"
#include "tests/app/document/DocumentFixture.h"
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace shelltest {
namespace {

using testsupport::ChildProcess;
using testsupport::WaitFor;

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

void Touch(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path) << text;
}

using doctest::RegistryText;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class InstancesTest : public ShellTest {
protected:
    // A child instance that starts, closes, and in its ExitApp (the flag raised) runs hold.
    std::unique_ptr<ChildProcess> StartClosingChild(std::function<void()> hold)
    {
        return std::make_unique<ChildProcess>([this, hold] {
            RecordingApp& app = Create();
            app.after = [hold](const std::string& step) {
                if (step == "ExitApp")
                    hold();
            };
            if (!Start())
                return 2;
            PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
            return RunLoop();
        });
    }
};

TEST_F(InstancesTest, AStartWaitsWhileAnotherInstanceCloses)
{
    WriteSkinText(MainFrameSkin());
    const std::string closing = m_temp.File("closing");
    const std::string finished = m_temp.File("exit-app-finished");
    std::unique_ptr<ChildProcess> child = StartClosingChild([&] {
        Touch(closing);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Touch(finished);
    });
    ASSERT_TRUE(WaitFor([&] { return Exists(closing); }, 20000));
    EXPECT_TRUE(SharedClosingFlag("Pandrik", ClosingFolder()).IsRaised());
    headless::SetRealTime(true); // the wait runs on the real clock
    Create();
    ASSERT_TRUE(Start());
    // The start went on only once the other instance had finished its shut-down.
    EXPECT_TRUE(Exists(finished));
    EXPECT_EQ(child->Wait(20000), 0);
}

TEST_F(InstancesTest, ACloserKilledWhileClosingHoldsNoLaterStart)
{
    WriteSkinText(MainFrameSkin());
    const std::string closing = m_temp.File("closing");
    std::unique_ptr<ChildProcess> child = StartClosingChild([&] {
        Touch(closing);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    ASSERT_TRUE(WaitFor([&] { return Exists(closing); }, 20000));
    EXPECT_TRUE(SharedClosingFlag("Pandrik", ClosingFolder()).IsRaised());
    child->Kill();
    ASSERT_TRUE(child->Wait(20000).has_value());
    // The flag died with its holder, so the start does not wait for it (a wait to the end says
    // "still closing"); how long the start takes says nothing on a loaded machine.
    EXPECT_FALSE(SharedClosingFlag("Pandrik", ClosingFolder()).IsRaised());
    headless::SetRealTime(true);
    Create();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Start());
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("still closing"), std::string::npos);
}

TEST_F(InstancesTest, ARefusedCloseLeavesLaterStartsFree)
{
    WriteSkinText(MainFrameSkin("  <define name=\"askWhenClosing\" value=\"1\"/>\n"
                                "  <define name=\"readyToClose\" value=\"0\"/>\n"));
    RecordingApp& app = Create();
    ASSERT_TRUE(Start());
    const HWND main = MainWindow();
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    headless::RunUntilIdle();
    app.Quit();
    headless::RunUntilIdle();
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "OnClose"), 0);
    EXPECT_FALSE(SharedClosingFlag("Pandrik", ClosingFolder()).IsRaised());
    // A start meanwhile does not wait.
    ClockSetVirtual(1'700'000'000'000, 1000);
    const ULONGLONG before = GetTickCount64();
    EXPECT_TRUE(SharedClosingFlag("Pandrik", ClosingFolder()).WaitUntilLowered(10000));
    EXPECT_EQ(GetTickCount64(), before);
}

TEST_F(InstancesTest, AQuitWithoutAMainFrameRaisesNothing)
{
    WriteSkinText(MainFrameSkin());
    RecordingApp& app = Create();
    app.Quit();
    EXPECT_FALSE(app.ClosingFlag().IsRaised());
    EXPECT_TRUE(Start());
}

TEST_F(InstancesTest, SigtermClosesTheRunningProgramAndItsSettingsAreSaved)
{
    WriteSkinText(MainFrameSkin());
    const std::string ready = m_temp.File("ready");
    const std::string saved = m_temp.File("saved");
    ChildProcess child([&] {
        headless::SetRealTime(true);
        RecordingApp& app = Create(true);
        app.onDocumentClose = [&] {
            const char* font = DocConfigGet("ActFont", 0);
            const ConfigRow* row = DocConfigFindRow("ActFont", 0);
            Touch(saved,
                std::string(font ? font : "-")
                    + (row && (row->flags & kConfigRowChanged) ? " changed" : ""));
        };
        app.after = [&](const std::string& step) {
            if (step != "PostInit")
                return;
            app.CurrentFont().face = u"DejaVu Sans";
            app.CurrentFont().height = -16;
            app.CurrentFont().weight = 700;
            Touch(ready);
        };
        return RunApplication(*m_application);
    });
    ASSERT_TRUE(WaitFor([&] { return Exists(ready); }, 30000));
    child.Terminate();
    EXPECT_EQ(child.Wait(30000), 0);
    EXPECT_EQ(ReadText(saved), "DejaVu Sans:12:0:700:0: changed");
    // The document wrote the changed rows under the skin's key.
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\ShellTest", u"ActFont"),
        u"DejaVu Sans:12:0:700:0:");
}

} // namespace
} // namespace shelltest
