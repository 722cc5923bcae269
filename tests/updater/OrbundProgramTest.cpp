// The program on the headless backend: tray icon, menu, daily timer, the automatic check's gate,
// a missing notification area, and commands that arrive while a check is busy.

#include "updater/UpdateProgram.h"
#include "updater/ProgramIcons.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ScopedVariable.h"
#include "tests/updater/OrbundTestFiles.h"
#include "updater/UpdateCheck.h"
#include "updater/UpdateDialogs.h"
#include "updater/UpdateFormat.h"
#include "updater/UpdateInstall.h"
#include "updater/UpdateSettings.h"
#include "tools/elfbuilder/ElfNoteBuilder.h"

#include "platform/base/Utf.h"
#include "platform/crypto/Signature.h"
#include "platform/gdi/Icon.h"
#include "platform/headless/Headless.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/proc/Process.h"
#include "platform/proc/ProcessEnd.h"
#include "platform/proc/ProcessTable.h"
#include "platform/shell/Tray.h"
#include "platform/win/Resources.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace orbund;
using namespace orbundtest;
using testsupport::LoopbackHttpServer;
namespace fs = std::filesystem;

namespace {

std::string Sign(const std::string& bytes)
{
    std::string hex = ReadFile(PDK_SAMPLE_SIGNING_KEY);
    hex.resize(2 * kSignatureSecretKeySize);
    const SignatureBytes signature
        = SignatureSign(Bytes(bytes), SignatureKeyFromHex<kSignatureSecretKeySize>(hex).value());
    return std::string(signature.begin(), signature.end());
}

class OrbundProgram : public ::testing::Test {
protected:
    OrbundProgram()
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
        product = sandbox.Root() + "/pdk";
        program = sandbox.Root() + "/program";
        fs::create_directories(product);
        fs::create_directories(program);
        WriteFile(product + "/words.lld", "old words");
        WriteFile(program + "/Orbund.exe", "not a program");
        ASSERT_TRUE(sandbox.Seed({
            {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"InstDir",
                Utf8ToWide(product)},
            {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"ProductId", u"PDK5"},
        }));
        setup.programPath = program + "/Orbund.exe";
        setup.journalPath = sandbox.Root() + "/state/install.journal";
        setup.timeoutMs = 2000;
        setup.handOverWaitMs = 300;
    }

    void TearDown() override
    {
        headless::TakeWouldBlockReports();
        headless::Reset();
    }

    // Runs the idle steps one per idle of the main loop; the last one should end the program.
    int Run(std::vector<std::function<void()>> steps)
    {
        auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        headless::SetIdleHandler([remaining] {
            if (remaining->empty())
                return;
            const auto step = remaining->front();
            remaining->erase(remaining->begin());
            step();
        });
        return RunUpdateCenter(setup);
    }

    static HWND MainWindow() { return FindWindowW(u"Orbund", nullptr); }

    testsupport::Sandbox sandbox;
    std::string product, program;
    ProgramSetup setup;
};

const std::string kRecord = "ID=PDK5\r\nNAME_en=Dictionary "
                            "5\r\nFILE=pdk502.bin\r\nPATH=$PDK5\r\nTYPE=update\r\nSYST=win\r\n";

} // namespace

TEST_F(OrbundProgram, TrayMenuAndTheDailyCheck)
{
    LoopbackHttpServer server({});
    setup.defaultHosts = server.Host() + ":" + std::to_string(server.Port());
    std::vector<std::u16string> menuTexts;
    int menus = 0;
    headless::SetPopupMenuHandler(
        [&](const std::vector<MenuItem>& items, UINT flags, POINT) -> UINT_PTR {
            EXPECT_EQ(flags & TPM_RIGHTALIGN, TPM_RIGHTALIGN);
            menuTexts.clear();
            for (const MenuItem& item : items)
                menuTexts.push_back(item.text);
            return ++menus == 1 ? kCommandAbout : kCommandExit;
        });
    headless::SetDialogHandler(107, [](headless::DialogDriver& driver) {
        EXPECT_NE(driver.Text(260).find(u"Kelvor Update Center, ver. "), std::u16string::npos);
        driver.Click(IDOK);
    });
    std::size_t requestsAtStart = 0;
    const int code = Run({
        [&] {
            // The check at start asked the server once.
            requestsAtStart = server.Requests().size();
            EXPECT_EQ(requestsAtStart, 1u);
            ASSERT_EQ(headless::Backend().trayIcons.size(), 1u);
            EXPECT_EQ(headless::Backend().trayIcons[0].tip, u"Kelvor Update Center");
            EXPECT_EQ(headless::Backend().trayIcons[0].id, kTrayIconId);
            headless::Advance(24ull * 3600 * 1000); // the daily timer
        },
        [&] {
            EXPECT_EQ(server.Requests().size(), requestsAtStart + 1);
            headless::TrayClick(kTrayIconId, WM_RBUTTONDOWN); // About
        },
        [&] { headless::TrayClick(kTrayIconId, WM_RBUTTONDOWN); }, // Exit
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(menuTexts,
        (std::vector<std::u16string> {
            u"Check for updates", u"Settings...", u"About", u"", u"Exit"}));
    EXPECT_TRUE(headless::Backend().trayIcons.empty()); // deleted at exit
}

// Started with "/n" (or "-n"), the program checks once, interactively (the offer is shown though
// the automatic check is off), with its own folder as the installation medium whose "appl=" names
// the product, and ends without entering its loop.
TEST_F(OrbundProgram, SlashNChecksOnceInteractivelyAndEnds)
{
    const std::string description
        = BuildUpdateDescription("0.0.0.0", "Orbund.bin", kRecord).value();
    WriteFile(program + "/Autorun.inf", "[autorun]\r\nappl=PDK5\r\n");
    ASSERT_TRUE(sandbox.Seed({{REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"13"}}));
    for (const char* word : {"/n", "-n"}) {
        SCOPED_TRACE(word);
        headless::Reset();
        LoopbackHttpServer server(
            {{"/updates/config.txt", description}, {"/updates/config.txt.sig", Sign(description)}});
        setup.defaultHosts = server.Host() + ":" + std::to_string(server.Port());
        setup.word = word;
        std::vector<std::string> offered;
        headless::SetDialogHandler(kDialogOffer, [&](headless::DialogDriver& driver) {
            offered.push_back(WideToUtf8(driver.Text(232)));
            driver.Click(IDCANCEL);
        });
        bool looped = false;
        const int code = Run({[&] {
            looped = true;
            PostMessageW(MainWindow(), WM_COMMAND, kCommandExit, 0);
        }});
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(looped) << "the program went on after its one check";
        EXPECT_EQ(offered.size(), 1u);
        std::size_t fetches = 0; // the description and its signature
        for (const std::string& request : server.Requests())
            fetches += request.starts_with("GET ") ? 1 : 0;
        EXPECT_EQ(fetches, 2u);
        EXPECT_EQ(MainWindow(), nullptr);
        EXPECT_TRUE(headless::Backend().trayIcons.empty());
    }
    // Without the medium's "appl=" the record is not for this medium: nothing is offered, the
    // user is told so, and the program still ends after its check.
    fs::remove(program + "/Autorun.inf");
    headless::Reset();
    LoopbackHttpServer server(
        {{"/updates/config.txt", description}, {"/updates/config.txt.sig", Sign(description)}});
    setup.defaultHosts = server.Host() + ":" + std::to_string(server.Port());
    setup.word = "/n";
    int offers = 0;
    headless::SetDialogHandler(kDialogOffer, [&](headless::DialogDriver& driver) {
        ++offers;
        driver.Click(IDCANCEL);
    });
    std::vector<std::u16string> messages;
    headless::SetDialogHandler(kDialogMessage, [&](headless::DialogDriver& driver) {
        messages.push_back(driver.Text(260));
        driver.Click(IDOK);
    });
    bool looped = false;
    Run({[&] {
        looped = true;
        PostMessageW(MainWindow(), WM_COMMAND, kCommandExit, 0);
    }});
    EXPECT_FALSE(looped);
    EXPECT_EQ(offers, 0);
    // An interactive check that offers nothing says so.
    EXPECT_EQ(messages,
        std::vector<std::u16string> {u"No updates are available for the installed products."});
}

TEST_F(OrbundProgram, TheAutomaticGateMakesNoConnection)
{
    LoopbackHttpServer server({});
    setup.defaultHosts = server.Host() + ":" + std::to_string(server.Port());
    ASSERT_TRUE(sandbox.Seed({{REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"13"}}));
    Run({[&] { PostMessageW(MainWindow(), WM_COMMAND, kCommandExit, 0); }});
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(OrbundProgram, WithoutANotificationAreaTheIconComesLater)
{
    headless::SetTrayHost(false);
    Run({
        [&] {
            EXPECT_TRUE(headless::Backend().trayIcons.empty());
            headless::SetTrayHost(true);
            headless::Advance(60'000);
        },
        [&] {
            EXPECT_EQ(headless::Backend().trayIcons.size(), 1u);
            PostMessageW(MainWindow(), WM_COMMAND, kCommandExit, 0);
        },
    });
}

// A second start is passed on to the first: with no tray icon to click, it is how the user asks
// for a check; with one, it changes nothing.
TEST_F(OrbundProgram, WithoutANotificationAreaAnotherStartChecksForUpdates)
{
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        headless::Reset();
        headless::SetTrayHost(tray);
        std::vector<std::u16string> messages;
        headless::SetDialogHandler(kDialogMessage, [&](headless::DialogDriver& driver) {
            messages.push_back(driver.Text(260));
            driver.Click(IDOK);
        });
        Run({
            [&] { PostMessageW(MainWindow(), kAnotherStartMessage, 0, 0); },
            [&] {},
            [&] { PostMessageW(MainWindow(), WM_COMMAND, kCommandExit, 0); },
        });
        // The check at start stays quiet about the missing server; the interactive one says so.
        if (tray) {
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(messages, std::vector<std::u16string> {u"No update server is configured."});
        }
    }
}

TEST_F(OrbundProgram, CommandsDuringABusyCheckStartNothingAndExitEndsIt)
{
    const std::string description
        = BuildUpdateDescription("0.0.0.0", "Orbund.bin", kRecord).value();
    const std::vector<std::uint8_t> package = Package(
        {{"words.lld", Bytes("new words"), updateformat::PackTimeStamp(2099, 1, 1, 0, 0)}});
    const std::string packageBytes(package.begin(), package.end());
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "WM_QUIT" : "Exit");
        headless::Reset();
        LoopbackHttpServer::Route slow;
        slow.path = "/updates/pdk502.bin";
        slow.behaviour = LoopbackHttpServer::Behaviour::Raw;
        slow.rawReply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(package.size())
            + "\r\n\r\n" + packageBytes;
        slow.byteDelayMilliseconds = 50;
        LoopbackHttpServer server(
            {{"/updates/config.txt", description}, {"/updates/config.txt.sig", Sign(description)},
                slow, {"/updates/pdk502.bin.sig", Sign(packageBytes)}});
        setup.defaultHosts = server.Host() + ":" + std::to_string(server.Port());
        ASSERT_TRUE(sandbox.Seed({{REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"13"}}));
        int offers = 0;
        headless::SetDialogHandler(103, [&](headless::DialogDriver& driver) {
            ++offers;
            const HWND main = MainWindow();
            PostMessageW(main, WM_COMMAND, kCommandCheck, 0);
            PostMessageW(main, WM_COMMAND, kCommandSettings, 0);
            PostMessageW(main, WM_TIMER, kDailyTimer, 0);
            if (quit)
                PostQuitMessage(7);
            else
                PostMessageW(main, WM_COMMAND, kCommandExit, 0);
            driver.Click(IDOK);
        });
        const int code = Run({[&] { PostMessageW(MainWindow(), WM_COMMAND, kCommandCheck, 0); }});
        EXPECT_EQ(code, quit ? 7 : 0);
        EXPECT_EQ(offers, 1);
        EXPECT_EQ(ReadFile(product + "/words.lld"), "old words");
        for (const DialogRecord& shown : headless::ShownDialogs())
            EXPECT_NE(shown.templateId, UINT(kDialogSettings));
        std::size_t descriptionFetches = 0;
        for (const std::string& request : server.Requests())
            descriptionFetches += request.starts_with("GET /updates/config.txt ") ? 1 : 0;
        EXPECT_EQ(descriptionFetches, 1u); // no second check was started
        EXPECT_FALSE(fs::exists(setup.journalPath));
    }
}

// The tray shows icon 112 while the description is fetched and while the chosen update is
// downloaded and installed, and icon 110 while the user is asked to choose, once it is installed,
// and when the check fails (its error is shown with the idle icon back).
TEST_F(OrbundProgram, TheTrayIconShowsARunningCheck)
{
    const auto pixels = [](HICON icon) {
        const IconImage* image = GetIconImage(icon);
        return image ? image->argb : std::vector<std::uint32_t> {};
    };
    const auto programIcon = [&](UINT id) {
        const HICON icon = static_cast<HICON>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
        const std::vector<std::uint32_t> argb = pixels(icon);
        DestroyIcon(icon);
        return argb;
    };
    const auto shown = [&] {
        const auto& icons = headless::Backend().trayIcons;
        return icons.size() == 1 ? pixels(icons[0].icon) : std::vector<std::uint32_t> {};
    };
    const std::string description = BuildUpdateDescription(
        "0.0.0.0", "Orbund.bin", kRecord + "APPL=Pandrik\r\n").value();
    const std::vector<std::uint8_t> package = Package(
        {{"words.lld", Bytes("new words"), updateformat::PackTimeStamp(2099, 1, 1, 0, 0)}});
    const std::string packageBytes(package.begin(), package.end());
    // The built English texts.
    fs::create_directories(program + "/lang");
    fs::copy_file(std::string(PDK_ORBUND_LANG) + "/Orbund-en.lng", program + "/lang/Orbund-en.lng",
        fs::copy_options::overwrite_existing);
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "an update installed" : "no server");
        headless::Reset();
        WriteFile(product + "/words.lld", "old words");
        LoopbackHttpServer server(
            {{"/updates/config.txt", description}, {"/updates/config.txt.sig", Sign(description)},
                {"/updates/pdk502.bin", packageBytes},
                {"/updates/pdk502.bin.sig", Sign(packageBytes)}});
        setup.defaultHosts = reachable ? server.Host() + ":" + std::to_string(server.Port())
                                       : server.Host() + ":1";
        ASSERT_TRUE(sandbox.Seed({{REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"13"}}));
        // The main program runs: the installation asks for it to be closed, while it is busy.
        ProcessRecord running;
        running.id = 4242;
        running.executable = Utf8ToWide(product + "/Pandrik.exe");
        ProcessTableSetForTests({running});
        std::vector<std::uint32_t> idle, busy;
        std::vector<std::pair<UINT, std::vector<std::uint32_t>>> seen; // dialog, icon then
        headless::SetDialogHandler(kDialogOffer, [&](headless::DialogDriver& driver) {
            seen.push_back({kDialogOffer, shown()});
            driver.Click(IDOK);
        });
        headless::SetDialogHandler(kDialogMessage, [&](headless::DialogDriver& driver) {
            seen.push_back({kDialogMessage, shown()});
            ProcessTableSetForTests({}); // closed
            driver.Click(IDOK);
        });
        Run({
            [&] {
                idle = programIcon(kIconIdle);
                busy = programIcon(kIconBusy);
                EXPECT_EQ(shown(), idle);
                PostMessageW(MainWindow(), WM_COMMAND, kCommandCheck, 0);
            },
            [&] {
                EXPECT_EQ(shown(), idle);
                PostMessageW(MainWindow(), WM_COMMAND, kCommandExit, 0);
            },
        });
        ProcessTableSetForTests({});
        ASSERT_FALSE(idle.empty());
        EXPECT_NE(idle, busy);
        const std::vector<std::pair<UINT, std::vector<std::uint32_t>>> expected = reachable
            ? std::vector<std::pair<UINT, std::vector<std::uint32_t>>> {{kDialogOffer, idle},
                {kDialogMessage, busy}, {kDialogMessage, idle}}
            : std::vector<std::pair<UINT, std::vector<std::uint32_t>>> {{kDialogMessage, idle}};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(ReadFile(product + "/words.lld"), reachable ? "new words" : "old words");
    }
}

TEST_F(OrbundProgram, ASecondCopyBringsTheFirstForwardAndEnds)
{
    // The first copy: its lock and its main window (minimised), which counts the second's word.
    static int anotherStarts = 0;
    anotherStarts = 0;
    SharedImageSection first(Utf8ToWide(setup.programPath));
    ASSERT_TRUE(first.TakeFirst());
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kAnotherStartMessage)
            ++anotherStarts;
        return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.lpszClassName = u"Orbund";
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, u"Orbund", u"Orbund", WS_OVERLAPPEDWINDOW, 0, 0, 100,
        100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    EXPECT_EQ(RunUpdateCenter(setup), 0);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(headless::Backend().trayIcons.empty()); // the second copy made nothing
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    EXPECT_EQ(anotherStarts, 1);
    DestroyWindow(window);
}

#ifdef PDK_ORBUND_PROGRAM
TEST(OrbundProgramRun, TheBuiltProgramRecoversAnInterruptedInstallationAtStart)
{
    testsupport::Sandbox::Options options;
    options.sampleData = false;
    testsupport::Sandbox sandbox(options);
    const std::string product = sandbox.Root() + "/pdk";
    const std::string state = sandbox.Root() + "/state";
    fs::create_directories(product);
    fs::create_directories(state + "/kelvor");
    fs::create_directories(sandbox.Root() + "/updates");
    // An installation killed after its first commit: the next start puts the old file back.
    WriteFile(product + "/words.lld", "new words");
    WriteFile(product + "/words-sav.lld", "old words");
    WriteFile(state + "/kelvor/install.journal", "begin " + product + "|p.bin\ntmp " + product + "/words.lld\nsav "
            + product + "/words.lld\ncommit " + product + "/words.lld\n");
    ASSERT_TRUE(sandbox.Seed({
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"DirDown", Utf8ToWide(sandbox.Root() + "/updates")},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"13"},
    }));
    const std::string command = "env PANDRIK_BACKEND=headless XDG_STATE_HOME='" + state + "' timeout 5 '"
        + std::string(PDK_ORBUND_PROGRAM) + "' 2>'" + sandbox.Root() + "/stderr'";
    // The tray program keeps running until the time is up; what counts is what its start did.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(status == 0 || status == 124 << 8) << status << ReadFile(sandbox.Root() + "/stderr");
    EXPECT_EQ(ReadFile(product + "/words.lld"), "old words");
    EXPECT_FALSE(fs::exists(product + "/words-sav.lld"));
    EXPECT_FALSE(fs::exists(state + "/kelvor/install.journal"));
}

// Starts the built program without a display (arguments: its path and its words).
int StartBuiltProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return 5;
    setenv("PANDRIK_BACKEND", "headless", 1);
    std::vector<std::string> words = arguments;
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    return 127;
}

constexpr const char* kStartBuiltProgram = "OrbundStartBuiltProgram";
const bool g_startBuiltProgram = testsupport::RegisterChildMain(kStartBuiltProgram, &StartBuiltProgram);

// The user starts the update center while it already runs (a second login item, a menu entry):
// the second process ends at once with 0 and the first one keeps running with its lock.
TEST(OrbundProgramRun, ASecondProcessOfTheBuiltProgramEndsAndTheFirstRunsOn)
{
    testsupport::Sandbox::Options options;
    options.sampleData = false;
    testsupport::Sandbox sandbox(options);
    ASSERT_TRUE(sandbox.Seed({
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"DirDown", Utf8ToWide(sandbox.Root() + "/updates")},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"9"}, // no automatic check
    }));
    // The lock and the channel in a runtime folder of this test's own.
    const std::string runtime = sandbox.Root() + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const testsupport::ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime);
    const testsupport::ScopedVariable stateFolder("XDG_STATE_HOME", sandbox.Root() + "/state");
    {
        const SharedImageSection lock(Utf8ToWide(PDK_ORBUND_PROGRAM));
        testsupport::ChildProcess first(kStartBuiltProgram, {PDK_ORBUND_PROGRAM});
        ASSERT_TRUE(first.Started());
        EXPECT_TRUE(testsupport::WaitFor([&] { return lock.HeldByAnother(); }, 30'000))
            << "the first copy never took its lock";
        testsupport::ChildProcess second(kStartBuiltProgram, {PDK_ORBUND_PROGRAM});
        ASSERT_TRUE(second.Started());
        const std::optional<int> status = second.Wait(30'000);
        ASSERT_TRUE(status.has_value()) << "the second copy did not end";
        EXPECT_EQ(*status, 0);
        EXPECT_FALSE(first.Wait(0).has_value()) << "the first copy ended";
        EXPECT_TRUE(lock.HeldByAnother());
        first.Kill();
        EXPECT_TRUE(first.Wait(30'000).has_value());
    }
}

// Two copies of the built program whose version notes differ: the second stage starts the newer
// "Orbund-tmp.exe", which replaces "Orbund.exe" by a rename (a reader of the file meanwhile sees
// the old or the new program whole, never a mix) and starts it; the new copy deletes the "-tmp".
// An older "-tmp" is deleted and starts nothing.
TEST(OrbundProgramRun, TheNewerCopyOfTheBuiltProgramReplacesIt)
{
    testsupport::Sandbox::Options options;
    options.sampleData = false;
    testsupport::Sandbox sandbox(options);
    const std::string folder = sandbox.Root() + "/program";
    const std::string program = folder + "/Orbund.exe";
    const std::string temporary = folder + "/Orbund-tmp.exe";
    fs::create_directories(folder);
    const std::string built = ReadFile(PDK_ORBUND_PROGRAM);
    std::vector<std::uint8_t> bytes(built.begin(), built.end());
    ASSERT_TRUE(elfbuilder::RewriteVersionNote(bytes, 9, 8, 7, 6));
    const std::string newer(bytes.begin(), bytes.end());
    ASSERT_TRUE(elfbuilder::RewriteVersionNote(bytes, 0, 0, 0, 1));
    const std::string older(bytes.begin(), bytes.end());
    const auto place = [](const std::string& path, const std::string& content) {
        WriteFile(path, content);
        fs::permissions(path, fs::perms(0755));
    };
    place(program, built);
    std::uint32_t ownVersion = 0;
    ASSERT_TRUE(ParseVersion(PDK_PROJECT_VERSION, ownVersion));
    ASSERT_EQ(FileVersion(program), ownVersion);

    // Started with "/n" and no update server: the new copy asks nobody.
    ASSERT_TRUE(sandbox.Seed({
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"DirDown", Utf8ToWide(sandbox.Root() + "/updates")},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"5"},
    }));
    const std::string state = sandbox.Root() + "/state";
    const testsupport::ScopedVariable backend("PANDRIK_BACKEND", "headless");
    const testsupport::ScopedVariable stateFolder("XDG_STATE_HOME", state);

    // An older "-tmp": deleted, nothing started, the program untouched.
    place(temporary, older);
    EXPECT_FALSE(SelfReplaceSecondStage(program, "/n", FileVersion(program)));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(ReadFile(program), built);

    place(temporary, newer);
    ASSERT_EQ(FileVersion(temporary), updateformat::PackVersion(9, 8, 7, 6));
    std::atomic<bool> stop {false};
    std::atomic<int> mixed {0};
    std::atomic<int> reads {0};
    std::thread reader([&] {
        while (!stop) {
            const std::string seen = ReadFile(program);
            if (seen != built && seen != newer)
                ++mixed;
            ++reads;
        }
    });
    EXPECT_TRUE(SelfReplaceSecondStage(program, "/n", FileVersion(program)));
    // The new copy deletes the "-tmp" once it runs as "Orbund.exe" (holding its lock by then).
    const auto until = [](const std::function<bool()>& done) {
        for (int waited = 0; waited < 60'000; waited += 50) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    EXPECT_TRUE(until([&] { return !fs::exists(temporary); })) << "the new copy never ran";
    // The new copy runs from the replaced file; it shows its box (no update server is
    // configured), which nobody answers without a display: the box ends after a while, and with
    // it the "/n" run. It is ended here if it still runs, so the test need not wait for that.
    SharedImageSection lock(Utf8ToWide(program));
    ProcessTableUseSystem();
    const std::u16string running = Utf8ToWide(fs::canonical(program).string());
    for (const ProcessRecord& process : ProcessTableList()) {
        if (process.executable != running)
            continue;
        const HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, process.id);
        if (handle) {
            TerminateProcess(handle, 0);
            CloseHandle(handle);
        }
    }
    EXPECT_TRUE(until([&] { return !lock.HeldByAnother(); }));
    stop = true;
    reader.join();
    EXPECT_EQ(ReadFile(program), newer);
    EXPECT_EQ(FileVersion(program), updateformat::PackVersion(9, 8, 7, 6));
    EXPECT_EQ(unsigned(fs::status(program).permissions()) & 0777, 0755u);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(mixed.load(), 0) << "a reader saw a program neither old nor new";
    // Nothing but the program is left beside it (no sibling copy of the hand-over).
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> {"Orbund.exe"});
}
#endif

// Icons 110 and 112 come as drawn at build time, each at 16 and 32 pixels: the size asked for
// picks the image (another size the smallest wider one, else the largest).
TEST_F(OrbundProgram, TheIconsComeIn16And32Pixels)
{
    for (const unsigned id : {kIconIdle, kIconBusy})
        RegisterResource(nullptr, id, ResourceKind::Icon, ProgramIconFile(id));
    const struct {
        unsigned id;
        int asked, width;
        std::uint32_t badge; // the colour left of the arrow, at the middle row
    } cases[] = {
        {kIconIdle, 16, 16, 0xFF2060C0u},
        {kIconIdle, 32, 32, 0xFF2060C0u},
        {kIconBusy, 16, 16, 0xFFE07020u},
        {kIconBusy, 32, 32, 0xFFE07020u},
        {kIconIdle, 24, 32, 0xFF2060C0u},
        {kIconIdle, 48, 32, 0xFF2060C0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.asked));
        const HICON icon = static_cast<HICON>(LoadImageW(
            nullptr, MAKEINTRESOURCEW(c.id), IMAGE_ICON, c.asked, c.asked, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr);
        const IconImage* image = GetIconImage(icon);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.width);
        const int middle = c.width / 2;
        EXPECT_EQ(image->argb[std::size_t(middle * c.width + c.width / 4)], c.badge);
        EXPECT_EQ(image->argb[std::size_t(middle * c.width + middle)], 0xFFFFFFFFu) << "the arrow";
        EXPECT_EQ(image->argb[0] >> 24, 0u) << "transparent corner";
        DestroyIcon(icon);
    }
}
