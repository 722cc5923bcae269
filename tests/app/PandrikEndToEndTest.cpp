// The program as a user starts it: the README's run command, run with run.sh's PANDRIK_TREE set
// to this test's own build tree (nothing is configured or built), on a private X server, with
// HOME, the XDG folders and the registry in a temporary folder and the null sound backend. A
// headword is typed into the search field, the screen is read back and compared with the same
// entry rendered by the headless backend in this process, the window is closed as a window
// manager's close button closes it, and the registry file must hold what the next start
// restores. The screenshots of a failed test are kept in the build tree's
// Testing/PandrikEndToEnd/ folder.

#include "tests/app/EndToEndFixture.h"

#include "app/document/Histories.h"
#include "app/document/MainParts.h"
#include "app/shell/MainFrameBinding.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/system/Messages.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Surface.h"
#include "platform/ipc/IpcChannel.h"
#include "platform/win/WinUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/app/shell/ShellFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/lists/CKvListExt.h"
#include "tools/skinimages/SkinImages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

using pandriktest::kMainTitle;
using pandriktest::PandrikRun;
using pandriktest::Screenshot;
using pandriktest::WindowGeometry;

constexpr char kHeadword[] = "house";
constexpr char16_t kWideHeadword[] = u"house";

// A component's rectangle inside the main frame.
template <class Component> RECT PlaceInFrame(HWND frame, Component* component)
{
    RECT rect {};
    if (!component)
        return rect;
    GetWindowRect(component->GetSafeHwnd(), &rect);
    RECT origin {};
    GetWindowRect(frame, &origin);
    return RECT {rect.left - origin.left, rect.top - origin.top, rect.right - origin.left,
        rect.bottom - origin.top};
}

// The main frame as the headless backend paints it with the headword typed: its picture and the
// places of the parts the test compares.
struct Reference {
    std::unique_ptr<Surface> picture;
    RECT edit {};
    RECT wordList {};
    RECT entry {};
    RECT toolSplit {};
};

class PandrikEndToEnd : public pandriktest::EndToEndTest<shelltest::ShellTest> {
protected:

    // The application of the build tree's program folder, started on the headless backend, the
    // headword put into its search field.
    Reference RenderReference()
    {
        Reference reference;
        PdkApplicationOptions options;
        const std::u16string module = Utf8ToWide(std::string(PDK_BUILD_ROOT) + "/Pandrik");
        options.modulePath = module.c_str();
        options.closeOnTermination = false;
        const std::string closing = ClosingFolder();
        options.makeApp = [closing](const WCHAR* path) -> std::unique_ptr<CPdkApp> {
            auto app = std::make_unique<CPdkApp>(path);
            app->SetClosingFlagFolder(closing);
            return app;
        };
        m_application = CreateApplication(options);
        CPdkApp& app = m_application->App();
        if (!app.InitInstance()) {
            ADD_FAILURE() << "the reference application did not start";
            app.ExitInstance();
            m_application.reset();
            return reference;
        }
        PdkMainParts& parts = PdkBoundParts();
        const HWND frame = parts.mainFrame ? parts.mainFrame->GetSafeHwnd() : nullptr;
        // As the user does it: a click into the search field, then the word typed.
        if (parts.dictEdit) {
            RECT edit {};
            GetWindowRect(parts.dictEdit->GetSafeHwnd(), &edit);
            headless::Click(POINT {(edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2});
            PumpWaitingMessages();
            for (const char16_t character : std::u16string_view(kWideHeadword)) {
                headless::Type(std::u16string(1, character));
                PumpWaitingMessages();
            }
            WCHAR text[64] = {};
            parts.dictEdit->GetText(text, 64);
            EXPECT_EQ(std::u16string(text), kWideHeadword) << "typing does not build the word up";
            // Return commits the word to the search history.
            headless::Tap(VK_RETURN);
            PumpWaitingMessages();
            std::vector<std::u16string> history;
            CollectComboItems(history, parts.dictCombo);
            EXPECT_EQ(history, std::vector<std::u16string> {kWideHeadword}) << "Return keeps no history";
        }
        PumpWaitingMessages();
        UpdateWindow(frame);
        reference.picture = headless::Capture(frame);
        reference.edit = PlaceInFrame(frame, parts.dictEdit);
        reference.wordList = PlaceInFrame(frame, parts.wordList);
        reference.entry = PlaceInFrame(frame, parts.dictEntry);
        reference.toolSplit = PlaceInFrame(frame, parts.toolSplit);
        app.ExitInstance();
        m_application.reset();
        return reference;
    }

    // Pixels of the screen's region (the window's part at the frame rectangle) against the
    // reference's; the differing columns, when there are any, are given back.
    static std::set<int> DifferingColumns(const Screenshot& shot, const WindowGeometry& window,
        const Reference& reference, const RECT& rect, int* differing)
    {
        std::set<int> columns;
        *differing = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (shot.Pixel(window.x + x, window.y + y) != (reference.picture->Pixel(x, y) & 0xffffffu)) {
                    ++*differing;
                    columns.insert(x);
                }
        return columns;
    }

    // Whether a region holds something drawn: more than a few pixels of more than two colours.
    static bool HasContent(const Screenshot& shot, const WindowGeometry& window, const RECT& rect)
    {
        std::set<std::uint32_t> colours;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                colours.insert(shot.Pixel(window.x + x, window.y + y));
        return colours.size() > 2;
    }

    // "AutoGet" and "EasyGet" stored as the options would store them, before the program starts.
    void StoreAutoGetAndEasyGet()
    {
        std::filesystem::create_directories(m_run.RegistryFolder());
        RegistrySetFolder(m_run.RegistryFolder());
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const std::u16string letters = u"CE";
        RegSetValueExW(key, u"OptAuto", 0, REG_SZ, reinterpret_cast<const BYTE*>(letters.c_str()),
            DWORD((letters.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }

    // The reference rendered, "AutoGet" and "EasyGet" set (the program takes words from other
    // programs), and the program started by the README's command: its main window.
    void StartTakingWordsFromOthers(Reference& reference, WindowGeometry& window)
    {
        const std::string command = PandrikRun::ReadmeRunCommand();
        ASSERT_FALSE(command.empty());
        reference = RenderReference();
        ASSERT_TRUE(reference.picture);
        ASSERT_NO_FATAL_FAILURE(StoreAutoGetAndEasyGet());
        ASSERT_TRUE(m_run.Start(command));
        window = m_run.WaitForWindow(kMainTitle);
        ASSERT_TRUE(window.found) << m_run.ProgramOutput();
    }

    // Whether the window's settled picture comes to show the reference's entry, column for column
    // (`shown`), or something else (!shown): the program may take seconds to react to a word on a
    // loaded machine, so the wait ends only in that state or when the bound is up.
    bool EntryComesTo(const WindowGeometry& window, const Reference& reference, const char* name, bool shown)
    {
        const Screenshot shot = m_run.TakeScreenshotShowing(
            window, name, [&](const Screenshot& picture) { return ShowsEntry(picture, window, reference) == shown; });
        return shot.valid && ShowsEntry(shot, window, reference) == shown;
    }
    static bool ShowsEntry(const Screenshot& shot, const WindowGeometry& window, const Reference& reference)
    {
        int differing = 0;
        return DifferingColumns(shot, window, reference, reference.entry, &differing).empty();
    }
};

TEST_F(PandrikEndToEnd, TypedHeadwordShowsItsEntryAndTheRegistryKeepsTheSession)
{
    const std::string command = PandrikRun::ReadmeRunCommand();
    ASSERT_FALSE(command.empty()) << "README.md names no run command";
    const Reference reference = RenderReference();
    ASSERT_TRUE(reference.picture);
    ASSERT_GT(reference.entry.right, reference.entry.left);
    const std::string referencePath = m_run.HomeFile("reference.png");
    if (WritePngFile(*reference.picture, referencePath))
        m_run.Keep(referencePath);

    // First start: the window comes, the headword typed into the search field shows its entry.
    ASSERT_TRUE(m_run.Start(command));
    const WindowGeometry window = m_run.WaitForWindow(kMainTitle);
    ASSERT_TRUE(window.found) << "no window titled \"..." << kMainTitle << "\" came up; the program said:\n"
                              << m_run.ProgramOutput();
    EXPECT_EQ(window.width, reference.picture->Width());
    EXPECT_EQ(window.height, reference.picture->Height());
    ASSERT_TRUE(m_run.Click(window, window.x + (reference.edit.left + reference.edit.right) / 2,
        window.y + (reference.edit.top + reference.edit.bottom) / 2));
    ASSERT_TRUE(m_run.Type(kHeadword));
    ASSERT_TRUE(m_run.Key("Return"));
    // The word list and the entry window are the last to change after the typing.
    const Screenshot shot = m_run.TakeScreenshotShowing(window, "typed", [&](const Screenshot& shown) {
        int differing = 0;
        return ShowsEntry(shown, window, reference)
            && DifferingColumns(shown, window, reference, reference.wordList, &differing).empty();
    });
    ASSERT_TRUE(shot.valid);

    // The search field shows the word (only the blinking caret may differ: one narrow band).
    int differing = 0;
    const std::set<int> editColumns = DifferingColumns(shot, window, reference, reference.edit, &differing);
    EXPECT_TRUE(editColumns.empty() || *editColumns.rbegin() - *editColumns.begin() < 3)
        << differing << " pixels of the search field differ, in columns " << *editColumns.begin() << "-"
        << *editColumns.rbegin();
    // The word list selects the headword's row, the entry window shows its entry.
    EXPECT_TRUE(DifferingColumns(shot, window, reference, reference.wordList, &differing).empty())
        << differing << " pixels of the word list differ";
    EXPECT_TRUE(DifferingColumns(shot, window, reference, reference.entry, &differing).empty())
        << differing << " pixels of the entry window differ";
    EXPECT_TRUE(HasContent(shot, window, reference.entry)) << "the entry window is blank";

    // Closed by the window manager's close request: the program ends by itself, with status 0.
    ASSERT_TRUE(m_run.CloseWindow(window));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
    const std::string registry = m_run.UserRegistry();
    EXPECT_NE(registry.find("\"Hist1\"=\"" + std::string(kHeadword)), std::string::npos) << registry;
    for (const char* value : {"\"WinStnd\"=", "\"WinSplit\"=", "\"ActFont\"="})
        EXPECT_NE(registry.find(value), std::string::npos) << value << " missing in\n" << registry;

    // Second start: the placement and the split position of the registry are restored (moved
    // first, so that restoring shows), and the history is kept.
    RegistrySetFolder(m_run.RegistryFolder());
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
        for (const auto& [name, value] : {std::pair {u"WinStnd", u"40,30,840,590"}, std::pair {u"WinSplit", u"260"}}) {
            const std::u16string text(value);
            EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(char16_t))),
                ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    ASSERT_TRUE(m_run.Start(command));
    const WindowGeometry again = m_run.WaitForWindow(kMainTitle);
    ASSERT_TRUE(again.found) << m_run.ProgramOutput();
    EXPECT_EQ(again.x, 40);
    EXPECT_EQ(again.y, 30);
    EXPECT_EQ(again.width, 800);
    EXPECT_EQ(again.height, 560);
    // The tool bar's divider stands at 260 now, not at the 200 of the first start.
    const auto dividerIn = [&](const Screenshot& second, int position) {
        const int x = again.x + reference.toolSplit.left + position;
        const int y = again.y + (reference.toolSplit.top + reference.toolSplit.bottom) / 2;
        for (int dx = -2; dx <= 2; ++dx)
            if (second.Pixel(x + dx, y) == SkinPalette::kDividerFill || second.Pixel(x + dx, y) == SkinPalette::kDividerGrip)
                return true;
        return false;
    };
    const Screenshot second = m_run.TakeScreenshotShowing(
        again, "restored", [&](const Screenshot& shown) { return dividerIn(shown, 260); });
    ASSERT_TRUE(second.valid);
    EXPECT_TRUE(dividerIn(second, 260));
    EXPECT_FALSE(dividerIn(second, 200));
    ASSERT_TRUE(m_run.CloseWindow(again));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
    const std::string after = m_run.UserRegistry();
    EXPECT_NE(after.find("\"Hist1\"=\"" + std::string(kHeadword)), std::string::npos) << after;
    EXPECT_NE(after.find("\"WinSplit\"=\"260\""), std::string::npos) << after;
    EXPECT_NE(after.find("\"WinStnd\"=\"40,30,840,590\""), std::string::npos) << after;
}

TEST_F(PandrikEndToEnd, InstalledTreeStartsFromItsCommandAndCloses)
{
    // cmake --install of this build tree into a temporary prefix.
    const std::string prefix = m_run.HomeFile("prefix");
    const std::string log = m_run.HomeFile("install.log");
    const std::string install = std::string(PDK_CMAKE_COMMAND) + " --install '" + PDK_BUILD_ROOT + "' --prefix '"
        + prefix + "' >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << "cmake --install failed; see " << log;
    for (const char* file : {"bin/pandrik", "lib/pandrik/Pandrik", "lib/pandrik/icons/128.ico",
             "lib/pandrik/skin/Pandrik.mbx", "lib/pandrik/data/sample.ddf", "lib/pandrik/lang/pdk-en.lng",
             "lib/pandrik/fonts", "lib/pandrik/syst", "share/applications/pandrik.desktop",
             "share/icons/hicolor/48x48/apps/pandrik.png", "share/icons/hicolor/128x128/apps/pandrik.png"})
        EXPECT_TRUE(std::filesystem::exists(prefix + "/" + file)) << file;
    EXPECT_TRUE(std::filesystem::is_symlink(prefix + "/bin/pandrik"));

    // The installed command starts the program of its own tree, which shows the sample set.
    ASSERT_TRUE(m_run.StartInstalled(prefix + "/bin/pandrik"));
    const WindowGeometry window = m_run.WaitForWindow(kMainTitle);
    ASSERT_TRUE(window.found) << m_run.ProgramOutput();
    const RECT whole {0, 0, window.width, window.height};
    const Screenshot shot = m_run.TakeScreenshotShowing(
        window, "installed", [&](const Screenshot& shown) { return HasContent(shown, window, whole); });
    ASSERT_TRUE(shot.valid);
    EXPECT_TRUE(HasContent(shot, window, whole));
    ASSERT_TRUE(m_run.CloseWindow(window));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
}

// ---- Words from other programs: a second process, the selection, the clipboard ----

// The word message to the program's window, found by its title through the per-user channel of
// the run, as the lookup server sends it.
bool SendWordFromAnotherProcess(IpcChannel& channel, const std::u16string& word)
{
    HWND target = nullptr;
    testsupport::WaitFor(
        [&] {
            for (const HWND window : channel.TopLevels())
                if (channel.IsVisible(window) && channel.Text(window).find(u" - Kelvor Pandrik 5") != std::u16string::npos)
                    target = window;
            return target != nullptr;
        },
        20000);
    if (!target)
        return false;
    std::vector<std::uint8_t> bytes {2, 0};
    const std::u16string text = word + u'\0';
    const auto* raw = reinterpret_cast<const std::uint8_t*>(text.data());
    bytes.insert(bytes.end(), raw, raw + text.size() * sizeof(char16_t));
    COPYDATASTRUCT data {0, DWORD(bytes.size()), bytes.data()};
    return SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) == TRUE;
}

TEST_F(PandrikEndToEnd, WordsFromOtherProgramsShowTheirEntries)
{
    Reference reference;
    WindowGeometry window;
    ASSERT_NO_FATAL_FAILURE(StartTakingWordsFromOthers(reference, window));
    const auto entryShown = [&](const char* name) { return EntryComesTo(window, reference, name, true); };
    const auto entryNotShown = [&](const char* name) { return EntryComesTo(window, reference, name, false); };

    // (c) Another program copies the headword: "AutoGet" looks it up.
    ASSERT_TRUE(m_run.RunOnDisplay("printf house | xclip -selection clipboard"));
    EXPECT_TRUE(entryShown("clipboard")) << m_run.ProgramOutput();

    // (a) A second process sends words as the lookup server does.
    std::string error;
    std::unique_ptr<IpcChannel> channel = IpcChannel::Start(m_run.HomeFile("runtime") + "/pandrik", &error);
    ASSERT_TRUE(channel) << error;
    headless::AttachChannel(channel.get());
    ASSERT_TRUE(SendWordFromAnotherProcess(*channel, u"tree"));
    EXPECT_TRUE(entryNotShown("other-word"));
    ASSERT_TRUE(SendWordFromAnotherProcess(*channel, u"house"));
    EXPECT_TRUE(entryShown("sent")) << m_run.ProgramOutput();

    // (b) The user works in another X program and selects the headword there.
    ASSERT_TRUE(SendWordFromAnotherProcess(*channel, u"tree"));
    ASSERT_TRUE(m_run.RunOnDisplay("xlogo -geometry 100x100+700+500 >/dev/null 2>&1 &\n"
                                   "xdotool search --sync --name xlogo windowfocus --sync"));
    EXPECT_TRUE(entryNotShown("before-selection"));
    ASSERT_TRUE(m_run.RunOnDisplay("printf house | xclip -selection primary"));
    EXPECT_TRUE(entryShown("selection")) << m_run.ProgramOutput();

    headless::AttachChannel(nullptr);
    channel.reset();
    ASSERT_TRUE(m_run.CloseWindow(window));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
}

// ---- A browser's word: the plug-in's host, started by the "browser" ----

#if defined(PDK_BRISEL_HOST)
// A shell of the display stands in for the browser: it maps a window (its _NET_WM_PID the
// browser's own, or another process's), moves the pointer over it and starts the plug-in's host,
// its child, writing it one message and keeping its input open well past the module's delay (a
// host whose input ends first lets its module go, and with it the pending word).
std::string BrowserScript(const PandrikRun& run, const std::string& windowPid, int x, int y,
    const std::string& word)
{
    const std::string json = "{\"text\": \"" + word + "\", \"value\": 0}";
    std::string frame;
    for (int index = 0; index < 4; ++index) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", unsigned((json.size() >> (8 * index)) & 0xFF));
        frame += octal;
    }
    const std::string windowFile = run.HomeFile("browser-window-" + std::to_string(x) + "-" + std::to_string(y));
    return "'" + std::string(PDK_FOREIGN_CLIENT) + "' " + std::to_string(x) + " " + std::to_string(y)
        + " 50 50 " + windowPid + " Navigator >'" + windowFile + "' &\n"
        + "i=0; while [ ! -s '" + windowFile + "' ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
        + "xdotool mousemove " + std::to_string(x + 25) + " " + std::to_string(y + 25) + "\n"
        + "{ printf '" + frame + json + "'; sleep 4; } | XDG_RUNTIME_DIR='" + run.HomeFile("runtime")
        + "' '" + PDK_BRISEL_HOST + "' 2>>'" + run.HomeFile("host.log") + "'\nexit 0";
}

TEST_F(PandrikEndToEnd, ABrowsersWordShowsItsEntryWhileThePointerRestsOverTheBrowser)
{
    Reference reference;
    WindowGeometry window;
    ASSERT_NO_FATAL_FAILURE(StartTakingWordsFromOthers(reference, window));
    const auto entryShown = [&](const char* name) { return EntryComesTo(window, reference, name, true); };
    const auto entryNotShown = [&](const char* name) { return EntryComesTo(window, reference, name, false); };
    std::string error;
    std::unique_ptr<IpcChannel> channel = IpcChannel::Start(m_run.HomeFile("runtime") + "/pandrik", &error);
    ASSERT_TRUE(channel) << error;
    headless::AttachChannel(channel.get());
    ASSERT_TRUE(SendWordFromAnotherProcess(*channel, u"tree"));
    headless::AttachChannel(nullptr);
    channel.reset();
    ASSERT_TRUE(entryNotShown("before-browser"));

    // The pointer over another program's window (process 1 is not the browser): nothing comes.
    ASSERT_TRUE(m_run.RunOnDisplay(BrowserScript(m_run, "1", 960, 620, kHeadword)));
    EXPECT_TRUE(entryNotShown("other-program"));
    // Over the browser's own window: the word is looked up.
    ASSERT_TRUE(m_run.RunOnDisplay(BrowserScript(m_run, "$$", 960, 700, kHeadword)));
    std::ifstream hostLog(m_run.HomeFile("host.log"));
    const std::string hostOutput((std::istreambuf_iterator<char>(hostLog)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(entryShown("browser")) << m_run.ProgramOutput() << hostOutput;

    ASSERT_TRUE(m_run.CloseWindow(window));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
}
#endif

} // namespace
