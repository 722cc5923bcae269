// The update center on a real display: its icon docks in a minimal tray host with its tip and the
// idle icon's colours, and a right click on the docked icon opens its menu, which keys close
// again; the program then ends at the menu's Exit command with its icon gone. "Check for updates"
// chosen from that menu against a loopback server offers the sample update in a dialog that is
// drawn whole, and Install shows the progress dialog and installs the sample's file.

#include "updater/UpdateProgram.h"

#include "tests/platform/x11/X11TestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Sandbox.h"
#include "tests/updater/OrbundTestFiles.h"
#include "updater/UpdateSettings.h"

#include "platform/base/Utf.h"
#include "platform/dlg/Dialogs.h"
#include "platform/gdi/Surface.h"
#include "platform/image/Image.h"
#include "platform/proc/ProcessTable.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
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

#ifdef PDK_ORBUND_PROGRAM
// A control's part of a screenshot of its dialog.
struct Region {
    int id = 0;
    RECT area {}; // relative to the dialog's top-left corner
};

// The pixels of one region cut out of a capture `width` pixels wide.
std::vector<std::uint32_t> Cut(
    const std::vector<std::uint32_t>& shot, int width, const RECT& area)
{
    std::vector<std::uint32_t> out;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            out.push_back(shot[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    return out;
}

// The colour most pixels of a region have: its background.
std::uint32_t Background(const std::vector<std::uint32_t>& pixels)
{
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t pixel : pixels)
        ++counts[pixel];
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->first;
}

int InkCount(const std::vector<std::uint32_t>& pixels, std::uint32_t background)
{
    return int(std::count_if(pixels.begin(), pixels.end(),
        [background](std::uint32_t pixel) { return pixel != background; }));
}

// The last column and the last row of a region hold only its background: what is drawn in it ends
// inside it instead of running over its edge.
bool EdgesClear(const std::vector<std::uint32_t>& pixels, int width, int height,
    std::uint32_t background)
{
    for (int y = 0; y < height; ++y)
        if (pixels[std::size_t(y) * std::size_t(width) + std::size_t(width - 1)] != background)
            return false;
    for (int x = 0; x < width; ++x)
        if (pixels[std::size_t(height - 1) * std::size_t(width) + std::size_t(x)] != background)
            return false;
    return true;
}

class X11OrbundCheck : public X11OrbundTray {
protected:
    void SetUp() override
    {
        X11OrbundTray::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The built program (its version note matches the sample description's first line) and
        // its English texts, in a program folder of the sandbox.
        const std::string program = m_sandbox->Root() + "/program";
        fs::copy_file(PDK_ORBUND_PROGRAM, m_setup.programPath, fs::copy_options::overwrite_existing);
        fs::create_directories(program + "/lang");
        fs::copy_file(std::string(PDK_ORBUND_LANG) + "/Orbund-en.lng",
            program + "/lang/Orbund-en.lng", fs::copy_options::overwrite_existing);
        m_product = m_sandbox->Root() + "/pdk";
        fs::create_directories(m_product);
        // The sample's record names the main program, which must not be running.
        ProcessTableSetForTests({});
        ASSERT_TRUE(m_sandbox->Seed({
            {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"InstDir",
                Utf8ToWide(m_product)},
            {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"ProductId",
                u"PDK5"},
            {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"ActLang", u"en"},
            // Saved, from the Internet, no automatic check: only the menu starts one.
            {REG_SZ, HKEY_CURRENT_USER, orbund::kSettingsKey, u"Options", u"5"},
        }));
    }
    void TearDown() override
    {
        ProcessTableUseSystem();
        X11OrbundTray::TearDown();
    }

    // The dialog's pixels as the server shows them, and its controls' places in them.
    void CaptureOffer(HWND dialog)
    {
        GetWindowRect(dialog, &m_offerArea);
        m_offerShot = ScreenArea(m_offerArea);
        RECT client {};
        GetClientRect(dialog, &client);
        POINT origin {0, 0};
        ClientToScreen(dialog, &origin);
        m_offerClient = {origin.x - m_offerArea.left, origin.y - m_offerArea.top,
            origin.x - m_offerArea.left + client.right, origin.y - m_offerArea.top + client.bottom};
        for (const int id : {230, 232, 235, 236, 237}) {
            RECT area {};
            GetWindowRect(GetDlgItem(dialog, id), &area);
            m_offerRegions.push_back({id,
                {area.left - m_offerArea.left, area.top - m_offerArea.top,
                    area.right - m_offerArea.left, area.bottom - m_offerArea.top}});
        }
        char16_t text[256] = {};
        GetDlgItemTextW(dialog, 232, text, 256);
        m_offerDescription = WideToUtf8(text);
        const LRESULT chosen = SendDlgItemMessageW(dialog, 230, CB_GETCURSEL, 0, 0);
        if (chosen >= 0
            && SendDlgItemMessageW(dialog, 230, CB_GETLBTEXTLEN, WPARAM(chosen), 0) < 256) {
            SendDlgItemMessageW(dialog, 230, CB_GETLBTEXT, WPARAM(chosen), LPARAM(text));
            m_offerName = WideToUtf8(text);
        }
        m_installChecked = IsDlgButtonChecked(dialog, 235) == BST_CHECKED;
        SaveArtefact(m_offerShot, m_offerArea, "X11OrbundOffer.png");
    }

    // The progress dialog's pixels and its bar's place in them.
    void CaptureProgress(HWND dialog)
    {
        GetWindowRect(dialog, &m_progressArea);
        m_progressShot = ScreenArea(m_progressArea);
        GetWindowRect(GetDlgItem(dialog, 234), &m_progressBar);
        m_progressBar = {m_progressBar.left - m_progressArea.left,
            m_progressBar.top - m_progressArea.top, m_progressBar.right - m_progressArea.left,
            m_progressBar.bottom - m_progressArea.top};
        SaveArtefact(m_progressShot, m_progressArea, "X11OrbundProgress.png");
    }

    // A screenshot as a test artefact, to be looked at ($PDK_TEST_ARTEFACTS, else
    // test-artefacts/ in the working folder).
    static void SaveArtefact(
        const std::vector<std::uint32_t>& pixels, const RECT& area, const std::string& name)
    {
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        if (width <= 0 || pixels.size() != std::size_t(width) * std::size_t(height))
            return;
        std::unique_ptr<Surface> shot = Surface::Create(width, height, PixelFormat::Xrgb32);
        for (int y = 0; shot && y < height; ++y)
            for (int x = 0; x < width; ++x)
                shot->SetPixel(x, y, pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
        const char* folder = std::getenv("PDK_TEST_ARTEFACTS");
        const std::string target = folder && *folder ? folder : "test-artefacts";
        std::error_code error;
        fs::create_directories(target, error);
        if (shot)
            WritePngFile(*shot, target + "/" + name);
    }

    std::string m_product;
    RECT m_offerArea {};
    RECT m_offerClient {};
    std::vector<std::uint32_t> m_offerShot;
    std::vector<Region> m_offerRegions;
    std::string m_offerDescription;
    std::string m_offerName;
    bool m_installChecked = false;
    RECT m_progressArea {};
    RECT m_progressBar {};
    std::vector<std::uint32_t> m_progressShot;
};

// The whole road on a real display: the tray menu's "Check for updates", the offer of the sample
// update (drawn whole: the list, the description and the three choices each show their text
// inside the dialog), a click on OK, the progress dialog while the package comes in slowly, and
// the sample's file installed into the product's folder.
TEST_F(X11OrbundCheck, CheckForUpdatesFromTheMenuOffersAndInstallsTheSampleUpdate)
{
    const std::string samples = PDK_SAMPLE_UPDATES;
    const std::string package = orbundtest::ReadFile(samples + "/pdk502.bin");
    ASSERT_FALSE(package.empty());
    // The package comes in slowly (a pause every few bytes), so the progress dialog stands.
    testsupport::LoopbackHttpServer::Route slow;
    slow.path = "/updates/pdk502.bin";
    slow.behaviour = testsupport::LoopbackHttpServer::Behaviour::Raw;
    const std::string header
        = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(package.size()) + "\r\n\r\n";
    slow.rawReply = header + package;
    slow.rawHeadReply = header;
    for (std::size_t at = header.size() + 8; at < slow.rawReply.size(); at += 8)
        slow.pauseAt.push_back(at);
    testsupport::LoopbackHttpServer server({
        {"/updates/config.txt", orbundtest::ReadFile(samples + "/config.txt")},
        {"/updates/config.txt.sig", orbundtest::ReadFile(samples + "/config.txt.sig")},
        slow,
        {"/updates/pdk502.bin.sig", orbundtest::ReadFile(samples + "/pdk502.bin.sig")},
    });
    ASSERT_TRUE(server.Started());
    m_setup.defaultHosts = server.Host() + ":" + std::to_string(server.Port());

    m_tray = std::make_unique<x11test::TrayHost>(m_server->Name(), kTrayX, kTrayY);
    ASSERT_TRUE(m_tray->Ready());
    const std::string display = m_server->Name();
    enum class Phase { Docking, Offer, Installing, Done };
    Phase phase = Phase::Docking;
    std::future<int> menu;
    std::future<int> click;
    std::chrono::steady_clock::time_point offerSeen {};
    bool downloadingShown = false;
    std::chrono::steady_clock::time_point progressSeen {};
    std::string doneText;
    const auto started = std::chrono::steady_clock::now();
    const auto visible = [](const char16_t* title) {
        const HWND window = FindWindowW(nullptr, title);
        return window && IsWindowVisible(window) ? window : nullptr;
    };
    Step() = [&] {
        const HWND main = FindWindowW(u"Orbund", nullptr);
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(60)) {
            ADD_FAILURE() << "the steps did not finish";
            Step() = nullptr;
            for (const char16_t* title : {u"Updates available", u"Information", u"Error"})
                if (const HWND box = visible(title))
                    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(main, WM_COMMAND, kCommandExit, 0);
            return;
        }
        switch (phase) {
        case Phase::Docking:
            if (!m_tray->Poll())
                return;
            // A right click on the docked icon; once the menu is up, its first item by keys.
            menu = std::async(std::launch::async, [display] {
                return x11test::RunOnDisplay(display,
                    "sh -c 'xdotool mousemove " + std::to_string(kTrayX + 18) + " "
                        + std::to_string(kTrayY + 18)
                        + " click 3 && timeout 15 xdotool search --sync --onlyvisible --classname "
                          "pandrik >/dev/null && sleep 0.2 && xdotool key Down Return'");
            });
            phase = Phase::Offer;
            return;
        case Phase::Offer: {
            const HWND offer = visible(u"Updates available");
            if (!offer)
                return;
            const auto now = std::chrono::steady_clock::now();
            if (offerSeen == std::chrono::steady_clock::time_point {})
                offerSeen = now;
            if (now - offerSeen < std::chrono::milliseconds(500))
                return; // painted by then
            CaptureOffer(offer);
            RECT ok {};
            GetWindowRect(GetDlgItem(offer, IDOK), &ok);
            const std::string at = std::to_string((ok.left + ok.right) / 2) + " "
                + std::to_string((ok.top + ok.bottom) / 2);
            click = std::async(std::launch::async, [display, at] {
                return x11test::RunOnDisplay(display, "xdotool mousemove " + at + " click 1");
            });
            phase = Phase::Installing;
            return;
        }
        case Phase::Installing:
            if (const HWND progress = visible(u"Downloading the update...")) {
                downloadingShown = true;
                const auto now = std::chrono::steady_clock::now();
                if (progressSeen == std::chrono::steady_clock::time_point {})
                    progressSeen = now;
                else if (m_progressShot.empty() && now - progressSeen > std::chrono::milliseconds(200))
                    CaptureProgress(progress);
            }
            if (const HWND box = visible(u"Information")) {
                char16_t text[256] = {};
                GetDlgItemTextW(box, 260, text, 256);
                doneText = WideToUtf8(text);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                phase = Phase::Done;
            }
            return;
        case Phase::Done:
            if (visible(u"Information"))
                return;
            Step() = nullptr;
            PostMessageW(main, WM_COMMAND, kCommandExit, 0);
            return;
        }
    };
    SetTimer(nullptr, 0, 50, &OnTimer);
    EXPECT_EQ(RunUpdateCenter(m_setup), 0);
    ASSERT_TRUE(menu.valid()) << "the icon never docked";
    EXPECT_EQ(menu.get(), 0) << "the menu did not come up for the right click";
    ASSERT_TRUE(click.valid()) << "no offer came up";
    EXPECT_EQ(click.get(), 0);

    // The offer: the sample's record, "Install" chosen, and every region drawn inside the dialog.
    EXPECT_EQ(m_offerName, "Pandrik sample dictionaries");
    EXPECT_EQ(m_offerDescription.rfind("A newer release note for the sample dictionaries", 0), 0u)
        << m_offerDescription;
    EXPECT_TRUE(m_installChecked);
    const int width = m_offerArea.right - m_offerArea.left;
    const int height = m_offerArea.bottom - m_offerArea.top;
    ASSERT_EQ(m_offerShot.size(), std::size_t(width) * std::size_t(height))
        << "the offer dialog could not be read from the screen";
    for (const Region& region : m_offerRegions) {
        SCOPED_TRACE(region.id);
        const RECT& area = region.area;
        // Not clipped: the control lies wholly inside the dialog's client area.
        ASSERT_GE(area.left, m_offerClient.left);
        ASSERT_GE(area.top, m_offerClient.top);
        ASSERT_LE(area.right, m_offerClient.right);
        ASSERT_LE(area.bottom, m_offerClient.bottom);
        ASSERT_GT(area.right - area.left, 4);
        ASSERT_GT(area.bottom - area.top, 4);
        if (region.id == 230) {
            // The closed list: inside its frame, the chosen name's text left of the drop button,
            // ending before it.
            const int side = area.bottom - area.top;
            const RECT field {area.left + 3, area.top + 3, area.right - side, area.bottom - 3};
            const std::vector<std::uint32_t> pixels = Cut(m_offerShot, width, field);
            const std::uint32_t background = Background(pixels);
            EXPECT_GT(InkCount(pixels, background), 40) << "no name in the list";
            const int fieldWidth = field.right - field.left;
            const int fieldHeight = field.bottom - field.top;
            for (int y = 0; y < fieldHeight; ++y)
                for (int x = fieldWidth - 4; x < fieldWidth; ++x)
                    EXPECT_EQ(pixels[std::size_t(y * fieldWidth + x)], background)
                        << "the name runs into the drop button at " << x << "," << y;
            // The field is not the dialog's face: the list is drawn, not left empty.
            const std::uint32_t face
                = m_offerShot[std::size_t(m_offerClient.top + 2) * std::size_t(width)
                    + std::size_t(m_offerClient.left + 2)];
            EXPECT_NE(background, face);
            continue;
        }
        const std::vector<std::uint32_t> pixels = Cut(m_offerShot, width, area);
        const std::uint32_t background = Background(pixels);
        // Text (and, for the choices, the radio's circle) is drawn, and ends inside the control.
        EXPECT_GT(InkCount(pixels, background), region.id == 232 ? 200 : 40) << "empty";
        EXPECT_TRUE(EdgesClear(
            pixels, area.right - area.left, area.bottom - area.top, background))
            << "drawn over the control's edge";
    }

    // The progress dialog stood while the package came in, its bar drawn inside it, and was gone
    // with the message.
    EXPECT_TRUE(downloadingShown);
    const int progressWidth = m_progressArea.right - m_progressArea.left;
    if (!m_progressShot.empty()) {
        ASSERT_GE(m_progressBar.left, 0);
        ASSERT_GE(m_progressBar.top, 0);
        ASSERT_LE(m_progressBar.right, progressWidth);
        ASSERT_LE(m_progressBar.bottom, m_progressArea.bottom - m_progressArea.top);
        ASSERT_GT(m_progressBar.right - m_progressBar.left, 4);
        ASSERT_GT(m_progressBar.bottom - m_progressBar.top, 4);
        const std::vector<std::uint32_t> bar = Cut(m_progressShot, progressWidth, m_progressBar);
        EXPECT_GT(InkCount(bar, Background(bar)), 2 * (m_progressBar.right - m_progressBar.left))
            << "the bar's frame is not drawn";
    }
    EXPECT_EQ(doneText, "The update was installed.");
    EXPECT_NE(orbundtest::ReadFile(m_product + "/update-notes.txt").find("update 5.0.2"),
        std::string::npos);
    EXPECT_EQ(FindWindowW(u"Orbund", nullptr), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"Installing the update..."), nullptr);
}
#endif

} // namespace
