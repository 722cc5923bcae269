// The services that go through the window core: clipboard, message pump, window class, fonts,
// key state and translation, message boxes, and the windows kept responsive during long work.

#include "framework/base/KvAlloc.h"
#include "framework/system/Clipboard.h"
#include "framework/system/FileOps.h"
#include "framework/system/Keyboard.h"
#include "framework/system/Messages.h"
#include "framework/system/ShellOps.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/headless/Headless.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/reg/Registry.h"
#include "platform/shell/FormatSet.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/win/WinUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// The font list sees the DejaVu faces the text tests see, set before anything asks fontconfig.
const bool kFontsPinned = [] {
    // The last argument overwrites a value already in the environment, so the caller's own font
    // configuration cannot change the result.
    setenv("FONTCONFIG_FILE", PDK_TEST_FONTS_CONF, 1);
    return true;
}();

constexpr const char16_t* kCountingClass = u"CountingWindow";
// Application messages in the order they were handled. The window procedure has no other way to
// report to a test, so this is shared by the tests and emptied in SetUp.
std::vector<UINT> g_handled;
// Run inside the window procedure, while a message is being dispatched. The tests store lambdas
// here that capture their locals by reference.
std::function<void()> g_onApp;

LRESULT CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only application messages are recorded, so those that creating a window sends do not disturb
    // the exact comparisons of g_handled.
    if (message >= WM_APP) {
        // Recorded before the hook runs, so messages that the hook causes to be handled come after
        // the one that started it.
        g_handled.push_back(message);
        if (g_onApp)
            g_onApp();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        RegistrySetFolder(m_registry.Path());
        g_handled.clear();
        g_onApp = nullptr;
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = CountingProcedure;
        windowClass.lpszClassName = kCountingClass;
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(
            0, kCountingClass, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    // The hook's captured locals are gone once the test body ends; a message handled later must
    // not reach them.
    void TearDown() override { g_onApp = nullptr; }

    TempDir m_registry;
    TempDir m_dir;
    HWND m_window = nullptr;
};

std::vector<std::uint8_t> Bytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

// The flags tell a null result from an empty string, which the two strings alone cannot.
struct ClipboardRead {
    std::u16string fromAnsi;
    std::u16string wide;
    bool hasAnsi = false;
    bool hasWide = false;
};

ClipboardRead ReadClipboard()
{
    WCHAR* fromAnsi = nullptr;
    WCHAR* wide = nullptr;
    GetClipboardText(&fromAnsi, &wide);
    // The text is copied here because both buffers are released below. A null pointer gives an
    // empty string and a false flag.
    ClipboardRead read {WideView(fromAnsi).data() ? std::u16string(WideView(fromAnsi)) : u"",
        WideView(wide).data() ? std::u16string(WideView(wide)) : u"", fromAnsi != nullptr,
        wide != nullptr};
    KvFree(fromAnsi);
    KvFree(wide);
    return read;
}

TEST_F(WindowServices, ClipboardTextInBothFormatsAndFromOtherPrograms)
{
    // The euro sign is only in the wide text and the ANSI text has the single byte E9, so the two
    // results show which format each came from. Length -1 takes the whole string.
    SetClipboardText("caf\xE9", u"caf\u00e9 \u20ac", -1);
    ClipboardRead read = ReadClipboard();
    EXPECT_EQ(read.fromAnsi, u"caf\u00e9");
    EXPECT_EQ(read.wide, u"caf\u00e9 \u20ac");

    // A length of 3 cuts "abcdef" to "abc", and the null ANSI text must not appear as an empty
    // one.
    SetClipboardText(nullptr, u"abcdef", 3);
    read = ReadClipboard();
    EXPECT_FALSE(read.hasAnsi);
    EXPECT_EQ(read.wide, u"abc");

    // An empty text counts as no text: both results come back null.
    SetClipboardText("", nullptr, -1);
    read = ReadClipboard();
    EXPECT_FALSE(read.hasAnsi);
    EXPECT_FALSE(read.hasWide);

    // Another program's data arrives through the message loop.
    headless::ForeignClipboard({{CF_TEXT, Bytes("only ansi", 9)}});
    // The nine bytes given above are the letters and the space alone, without a terminator, so the
    // end of the text has to come from the size of the data.
    PumpWaitingMessages();
    read = ReadClipboard();
    EXPECT_EQ(read.fromAnsi, u"only ansi");
    EXPECT_FALSE(read.hasWide) << "only the ANSI-derived text";

    // Text another program left without a terminator, and with a cut last unit.
    const char16_t unterminated[] = {u'x', u'y', u'z'};
    std::vector<std::uint8_t> odd = Bytes(unterminated, sizeof unterminated);
    // Three units take six bytes; this seventh is half a unit. The reader has to round down to
    // three whole units and add the terminator itself.
    odd.push_back(0x41);
    headless::ForeignClipboard({{CF_UNICODETEXT, odd}});
    PumpWaitingMessages();
    read = ReadClipboard();
    EXPECT_EQ(read.wide, u"xyz");

    // With -1 the text is measured: four units and the terminator make 5 * 2 = 10 bytes. The
    // narrow block below needs 4 + 1 = 5.
    const HANDLE block = GlobalAllocWideText(-1, u"four");
    EXPECT_EQ(GlobalSize(block), 10u);
    GlobalFree(block);
    const HANDLE narrow = GlobalAllocAnsiText("four");
    EXPECT_EQ(GlobalSize(narrow), 5u);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), "four");
    GlobalUnlock(narrow);
    GlobalFree(narrow);
}

TEST_F(WindowServices, PumpingDispatchesAndKeepsAQuitRequest)
{
    PostMessageW(m_window, WM_APP + 1, 0, 0);
    PostQuitMessage(3);
    PostMessageW(m_window, WM_APP + 2, 0, 0);
    PumpWaitingMessages();
    // The quit request was made between the two messages, yet the second is still handled: the
    // pump does not stop at it.
    EXPECT_EQ(g_handled, (std::vector<UINT> {WM_APP + 1, WM_APP + 2}));
    MSG message {};
    // The pump has to leave the quit request, with its exit code 3, for the main loop; if it were
    // swallowed, that loop would never end.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(WindowServices, TheSimpleWindowClassIsRegisteredOnce)
{
    EXPECT_TRUE(RegisterSimpleWindowClass());
    // Registering a class name twice fails in Windows, so the second call must treat the existing
    // class as success.
    EXPECT_TRUE(RegisterSimpleWindowClass());
    WNDCLASSW windowClass {};
    ASSERT_TRUE(GetClassInfoW(nullptr, kSimpleWindowClass, &windowClass));
    EXPECT_EQ(windowClass.style, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    const HWND window = CreateWindowExW(
        0, kSimpleWindowClass, u"", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
}

// Stands in for a combo box: it copies each name, since the caller's font structure need not
// outlive the call, and returns the index of the new row.
class FakeComboList : public CKvListFillI {
public:
    INT AddItem(const WCHAR* text, void*) override
    {
        names.emplace_back(text);
        return static_cast<INT>(names.size() - 1);
    }
    std::vector<std::u16string> names;
};

TEST_F(WindowServices, TheFontListNamesInstalledFaces)
{
    FakeComboList list;
    FillFontList(m_window, &list);
    EXPECT_NE(std::find(list.names.begin(), list.names.end(), u"DejaVu Sans"), list.names.end());
    FillFontList(m_window, nullptr);
    LOGFONTW font {};
    // Four letters and the terminator, five units of two bytes, make the 10 bytes copied.
    std::memcpy(font.lfFaceName, u"Face", 10);
    // The list travels through the LPARAM. A return of 1 asks for the next font, and the call with
    // a zero LPARAM below must return it too, without touching a list.
    EXPECT_EQ(EnumFontsProc(&font, nullptr, 0, reinterpret_cast<LPARAM>(&list)), 1);
    EXPECT_EQ(list.names.back(), u"Face");
    EXPECT_EQ(EnumFontsProc(&font, nullptr, 0, 0), 1);
}

TEST_F(WindowServices, KeyStatesAndTranslatedKeys)
{
    BYTE state[256] = {};
    state[VK_CAPITAL] = 0x80; // held, not toggled
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    EXPECT_TRUE(IsCapsLockSet());
    EXPECT_TRUE(IsCtrlDownWithoutAlt());
    EXPECT_FALSE(IsShiftDown());
    // Control stays held while Alt (VK_MENU) joins it, so only Alt can turn the answer of
    // IsCtrlDownWithoutAlt.
    state[VK_MENU] = 0x80;
    state[VK_SHIFT] = 0x80;
    state[VK_CAPITAL] = 0;
    SetKeyboardState(state);
    EXPECT_FALSE(IsCtrlDownWithoutAlt());
    EXPECT_TRUE(IsShiftDown());
    EXPECT_FALSE(IsCapsLockSet());

    const BYTE none[256] = {};
    // No modifier is held from here on, so the characters expected below are the unshifted ones.
    SetKeyboardState(none);
    const HKL czech = LoadKeyboardLayoutW(u"00000405", 0);
    ASSERT_NE(czech, nullptr);
    WCHAR out[2] = {};
    TranslateKeyToChar('2', czech, out);
    EXPECT_EQ(out[0], u'\u011b');
    WCHAR accent[2] = {};
    // This is a dead key on the Czech layout: it gives the accent itself, U+00B4. If it stayed
    // pending, the E translated next would come out as an accented letter.
    TranslateKeyToChar(VK_OEM_PLUS, czech, accent);
    EXPECT_EQ(accent[0], u'\u00b4');
    WCHAR plain[2] = {};
    TranslateKeyToChar('E', czech, plain);
    EXPECT_EQ(plain[0], u'e') << "no dead key left pending";

    WCHAR nothing[2] = {};
    TranslateKeyToChar(VK_F1, czech, nothing);
    EXPECT_EQ(nothing[0], 0);
    // The table ends with a zero entry. It supplies a character for F1, for which the layout gave
    // none just above.
    const KvKeyChar fallback[] = {{VK_F1, u'?'}, {0, 0}};
    SetKeyCharFallbackTable(fallback);
    TranslateKeyToChar(VK_F1, czech, nothing);
    EXPECT_EQ(nothing[0], u'?');
    // Taken out before the local array ends, so no later translation depends on it.
    SetKeyCharFallbackTable(nullptr);
}

TEST_F(WindowServices, ErrorsAndFailedLinkStepsAreShownInBoxes)
{
    SetLastError(ERROR_ACCESS_DENIED);
    ShowLastErrorBox();
    ASSERT_FALSE(headless::MessageBoxes().empty());
    EXPECT_EQ(headless::MessageBoxes().back().caption, u"Error");
    EXPECT_EQ(headless::MessageBoxes().back().text, u"Access is denied.\r\n");
    EXPECT_EQ(headless::MessageBoxes().back().type, MB_ICONINFORMATION);

    // The folder "none" does not exist, so saving fails, and the line break makes the description
    // fail before that. The first failure does not end the work: each step shows its own box.
    EXPECT_FALSE(CreateShellLink(m_dir.WideFile("none/Link.lnk").c_str(), u"/bin/true", nullptr,
        nullptr, u"two\nlines", nullptr));
    const auto& boxes = headless::MessageBoxes();
    // One box from ShowLastErrorBox and two from the link; the size is asserted before the box
    // next to last is indexed.
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[boxes.size() - 2].text, u"SetDescription failed");
    EXPECT_EQ(boxes.back().text, u"Save failed");
    EXPECT_EQ(boxes.back().caption, u"Create Link");
    EXPECT_EQ(boxes.back().type, MB_ICONHAND);
}

TEST_F(WindowServices, WindowsStayResponsiveWhileAProgramRuns)
{
    PostMessageW(m_window, WM_APP, 0, 0);
    const std::string marker = m_dir.File("ended");
    bool childRunning = false;
    // The program creates the marker as its last act, so a missing marker means that it had not
    // finished when the message was handled.
    g_onApp = [&] { childRunning = !std::filesystem::exists(marker); };
    const std::u16string arguments = u"-c \"sleep 0.3; touch '" + Utf8ToWide(marker) + u"'\"";
    // Starts at 1, so an exit code that was never stored fails the check for 0.
    DWORD code = 1;
    ASSERT_TRUE(RunProcessAndWait(nullptr, arguments.c_str(), u"/bin/sh", false, true, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(g_handled, (std::vector<UINT> {WM_APP}));
    EXPECT_TRUE(childRunning) << "the message was handled before the program ended";
}

// A stream of zeros that posts a message with each read.
class PostingStream : public CKvInputStream {
public:
    PostingStream(HWND window, INT length)
        : m_window(window)
        , m_length(length)
    {
    }
    INT Available() override { return m_length; }
    INT Read(BYTE* buffer, INT length, INT offset) override
    {
        // A copy that handles messages between its reads therefore meets one of these while it is
        // still under way.
        PostMessageW(m_window, WM_APP + 5, 0, 0);
        // Once everything is delivered the count is 0, which marks the end of the stream.
        const INT count = std::min(length, m_length - m_position);
        std::fill_n(buffer + offset, count, m_fill);
        m_position += count;
        return count;
    }
    // The value of every byte delivered. Giving two streams different values shows whose bytes
    // ended up in which file.
    BYTE m_fill = 'a';

private:
    HWND m_window;
    INT m_length;
    INT m_position = 0;
};

TEST_F(WindowServices, ACopyStartedFromAMessageOfAnotherCopyCorruptsNeither)
{
    const std::u16string inner = m_dir.WideFile("inner.bin");
    bool started = false;
    g_onApp = [&] {
        // The inner stream posts messages as well; without this guard each would start another
        // copy, and the nesting would not end.
        if (started)
            return;
        started = true;
        PostingStream stream(m_window, 300'000);
        stream.m_fill = 'b';
        EXPECT_TRUE(CopyStreamToFile(inner.c_str(), &stream, false));
    };
    PostingStream outer(m_window, 300'000);
    ASSERT_TRUE(CopyStreamToFile(m_dir.WideFile("outer.bin").c_str(), &outer, false));
    // Shows that the copies really were nested; otherwise the comparisons below would prove
    // nothing. A buffer shared by both would show up as 'b' bytes in the outer file.
    EXPECT_TRUE(started);
    std::ifstream outerFile(m_dir.File("outer.bin"), std::ios::binary);
    const std::string outerBytes(std::istreambuf_iterator<char>(outerFile), {});
    EXPECT_EQ(outerBytes, std::string(300'000, 'a'));
    std::ifstream innerFile(m_dir.File("inner.bin"), std::ios::binary);
    const std::string innerBytes(std::istreambuf_iterator<char>(innerFile), {});
    EXPECT_EQ(innerBytes, std::string(300'000, 'b'));
}

} // namespace
