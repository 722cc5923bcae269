// The update center on a real display: its icon docks in a minimal tray host with its tip and the
// idle icon's colours, and a right click on the docked icon opens its menu, which keys close
// again; the program then ends at the menu's Exit command with its icon gone.

#include "updater/UpdateProgram.h"

#include "tests/platform/x11/X11TestSupport.h"
#include "tests/support/Sandbox.h"

#include "platform/base/Utf.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

using namespace orbund;
namespace fs = std::filesystem;

namespace {

constexpr int kTrayX = 300;
constexpr int kTrayY = 300;

// The test's steps, run from a thread timer inside the program's own loop.
std::function<void()>& Step()
{
    static std::function<void()> step;
    return step;
}

void OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (Step())
        Step()();
}

class X11OrbundTray : public x11test::X11Test {
protected:
    static testsupport::Sandbox::Options NoData()
    {
        testsupport::Sandbox::Options options;
        options.sampleData = false;
        return options;
    }
    void SetUp() override
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        m_sandbox = std::make_unique<testsupport::Sandbox>(NoData());
        X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string program = m_sandbox->Root() + "/program";
        fs::create_directories(program);
        m_setup.programPath = program + "/Orbund.exe";
        m_setup.journalPath = m_sandbox->Root() + "/state/install.journal";
        m_setup.timeoutMs = 2000; // no host is configured: the check at start asks nobody
        m_setup.handOverWaitMs = 300;
    }
    void TearDown() override
    {
        Step() = nullptr;
        m_tray.reset();
        X11Test::TearDown();
        m_sandbox.reset();
    }

    std::unique_ptr<testsupport::Sandbox> m_sandbox;
    std::unique_ptr<x11test::TrayHost> m_tray;
    ProgramSetup m_setup;
};

TEST_F(X11OrbundTray, TheIconDocksAndARightClickOpensTheMenu)
{
    m_tray = std::make_unique<x11test::TrayHost>(m_server->Name(), kTrayX, kTrayY);
    ASSERT_TRUE(m_tray->Ready());
    const std::string display = m_server->Name();
    std::string tip;
    std::uint32_t pixel = 0;
    std::future<int> menu;
    bool exitPosted = false;
    bool menuShown = false;
    const auto started = std::chrono::steady_clock::now();
    Step() = [&] {
        const HWND window = FindWindowW(u"Orbund", nullptr);
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
            ADD_FAILURE() << "the steps did not finish";
            PostMessageW(window, WM_COMMAND, kCommandExit, 0);
            Step() = nullptr;
            return;
        }
        if (!m_tray->Poll())
            return;
        // The timer also runs inside the menu's own loop.
        if (const HWND popup = FindWindowW(u"#PopupMenu", nullptr); popup && IsWindowVisible(popup))
            menuShown = true;
        if (!menu.valid()) {
            tip = m_tray->IconName();
            // A right click on the docked icon; the menu is found on the screen, then closed.
            menu = std::async(std::launch::async, [display] {
                return x11test::RunOnDisplay(display,
                    "sh -c 'xdotool mousemove " + std::to_string(kTrayX + 18) + " "
                        + std::to_string(kTrayY + 18)
                        + " click 3 && timeout 15 xdotool search --sync --onlyvisible --classname "
                          "pandrik >/dev/null && sleep 0.2 && xdotool key Escape'");
            });
            return;
        }
        if (!exitPosted && menu.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            exitPosted = true;
            pixel = m_tray->IconPixel(8, 8); // painted by now
            PostMessageW(window, WM_COMMAND, kCommandExit, 0);
        }
    };
    SetTimer(nullptr, 0, 50, &OnTimer);
    EXPECT_EQ(RunUpdateCenter(m_setup), 0);
    ASSERT_TRUE(menu.valid()) << "the icon never docked";
    EXPECT_EQ(menu.get(), 0) << "no menu came up for the right click";
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(tip, "Kelvor Update Center");
    // The idle icon (110): a blue badge.
    EXPECT_EQ(pixel & 0xFFFFFF, 0x2060C0u) << std::hex << pixel;
    EXPECT_EQ(FindWindowW(u"Orbund", nullptr), nullptr);
}

} // namespace
