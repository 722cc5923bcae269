/*
 * Passes clipboard and primary selection contents between this process and xclip, in both
 * directions. When xclip reads from us, the command goes through RunPumping, because our answer
 * depends on the message loop. When xclip is the owner, it runs on another thread while the test
 * pumps until the change is noticed and then reads the text. The fixture's window opens the
 * clipboard and, as clipboard viewer, counts the change notifications in a global.
 */
#include "platform/base/Utf.h"
#include "platform/shell/Clipboard.h"
#include "platform/win/WinUser.h"
#include "platform/x11/PrimarySelection.h"
#include "tests/platform/x11/X11TestSupport.h"
#include "tests/support/TempDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

namespace x11test {
namespace {

// Global because the window procedure is a plain function without access to the fixture.
int g_drawClipboard = 0;

LRESULT Viewer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWCLIPBOARD)
        ++g_drawClipboard;
    return DefWindowProcW(window, message, wParam, lParam);
}

class X11Selection : public X11Test {
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before windows are made without a backend.
        if (IsSkipped() || HasFatalFailure())
            return;
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &Viewer;
        windowClass.lpszClassName = u"X11Viewer";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(
            0, u"X11Viewer", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetClipboardViewer(m_window);
        // Reset after the registration, so a notification sent during it isn't counted.
        g_drawClipboard = 0;
    }

    void PutOnClipboard(const std::u16string& text)
    {
        ASSERT_TRUE(OpenClipboard(m_window));
        EmptyClipboard();
        // Two bytes for each UTF-16 unit plus the terminator: "ab" takes 6 bytes.
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
        GlobalUnlock(block);
        // The clipboard owns the block after this call, so it isn't freed here.
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    }

    // Returns a marker text when the clipboard can't be opened, so that this differs from an empty
    // clipboard. The text is read up to its terminator.
    std::u16string ClipboardText()
    {
        if (!OpenClipboard(m_window))
            return u"<cannot open>";
        std::u16string text;
        if (const HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const char16_t*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    static void WriteFile(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // xclip opens it.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string LargeText()
    {
        std::string text;
        for (int line = 0; text.size() < (1u << 20); ++line)
            text += "line " + std::to_string(line) + " \xC3\xA4\xD0\xB6\n";
        return text.substr(0, 1u << 20);
    }

    testsupport::TempDir m_folder;
    HWND m_window = nullptr;
};

TEST_F(X11Selection, OurClipboardTextIsReadByAnotherProgram)
{
    // The first literal is split after \x9F because the following e is a hex digit and would
    // otherwise become part of the escape.
    const struct {
        const char* name;
        std::string utf8;
    } cases[] = {{"non-ASCII",
                     "Gr\xC3\xBC\xC3\x9F"
                     "e \xD0\xB6\xD1\x83\xD0\xBA \xE2\x82\xAC"},
        {"1 MiB (INCR)", LargeText()}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        PutOnClipboard(Utf8ToWide(entry.utf8));
        const std::string out = m_folder.File("out.txt");
        ASSERT_EQ(RunPumping("xclip -selection clipboard -o > " + out), 0);
        // Comparing inside EXPECT_TRUE keeps a megabyte of text out of the failure message, which
        // shows just the size.
        EXPECT_TRUE(ReadFile(out) == entry.utf8) << ReadFile(out).size();
    }
}

TEST_F(X11Selection, RegisteredFormatsAreOfferedUnderTheirNames)
{
    const std::string rtf = "{\\rtf1 Gr\\'fc\\'dfe}";
    // The explicit length is needed because the second byte is zero and would end the string.
    const std::string binary("\x01\x00\x02\xFF", 4);
    ASSERT_TRUE(OpenClipboard(m_window));
    EmptyClipboard();
    const auto put = [](UINT format, const std::string& bytes) {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        SetClipboardData(format, block);
    };
    // This is "plain" in UTF-16 with its terminator: six units, 12 bytes.
    put(CF_UNICODETEXT, std::string("p\0l\0a\0i\0n\0\0\0", 12));
    put(RegisterClipboardFormatW(u"Rich Text Format"), rtf + '\0');
    put(RegisterClipboardFormatW(u"Pandrik Entry"), binary);
    CloseClipboard();

    // The stored RTF ends with a zero byte. It is expected back without it as text/rtf, but
    // unchanged under its registered name. Names with spaces carry their own quotes because the
    // command goes through a shell.
    const struct {
        const char* target;
        std::string expected;
    } cases[] = {
        {"text/rtf", rtf},
        {"'Rich Text Format'", rtf + '\0'},
        {"'Pandrik Entry'", binary},
        {"UTF8_STRING", "plain"},
    };
    const std::string out = m_folder.File("out.bin");
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.target);
        ASSERT_EQ(RunPumping(std::string("xclip -selection clipboard -t ") + entry.target + " -o > "
                      + out),
            0);
        EXPECT_EQ(ReadFile(out), entry.expected);
    }
    ASSERT_EQ(RunPumping("xclip -selection clipboard -t TARGETS -o > " + out), 0);
    const std::string targets = ReadFile(out);
    // The newline is part of each search, so a longer target that merely starts with the name
    // doesn't match.
    for (const char* name :
        {"text/rtf\n", "Rich Text Format\n", "Pandrik Entry\n", "UTF8_STRING\n"})
        EXPECT_NE(targets.find(name), std::string::npos) << name << " in " << targets;
}

TEST_F(X11Selection, AnotherProgramsClipboardReachesUsWithOneNotification)
{
    const struct {
        const char* name;
        std::string utf8;
    } cases[] = {{"non-ASCII", "caf\xC3\xA9 \xD0\xB6"}, {"1 MiB (INCR)", LargeText()}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        g_drawClipboard = 0;
        const std::string in = m_folder.File("in.txt");
        WriteFile(in, entry.utf8);
        // With -quiet xclip stays in the foreground, and with -loops 1 it ends after serving one
        // request, so the future completes once the text has been fetched.
        std::future<int> xclip = std::async(std::launch::async,
            [&] { return Run("xclip -quiet -loops 1 -selection clipboard -i " + in); });
        ASSERT_TRUE(PumpUntil([&] { return g_drawClipboard > 0; }, 30'000));
        // Leaves time for a surplus notification to arrive before the count is checked.
        PumpFor(200);
        EXPECT_EQ(g_drawClipboard, 1);
        EXPECT_TRUE(ClipboardText() == Utf8ToWide(entry.utf8));
        xclip.wait();
    }
}

TEST_F(X11Selection, PrimaryIsOfferedReadAndWatched)
{
    ASSERT_TRUE(SetPrimarySelection(u"primary \u00e4"));
    const std::string out = m_folder.File("out.txt");
    ASSERT_EQ(RunPumping("xclip -selection primary -o > " + out), 0);
    EXPECT_EQ(ReadFile(out), "primary \xC3\xA4");

    int changes = 0;
    SetPrimarySelectionListener([&] { ++changes; });
    const std::string in = m_folder.File("in.txt");
    WriteFile(in, "from elsewhere");
    std::future<int> xclip = std::async(std::launch::async,
        [&] { return Run("xclip -quiet -loops 1 -selection primary -i " + in); });
    ASSERT_TRUE(PumpUntil([&] { return changes > 0; }, 10'000));
    EXPECT_EQ(ReadPrimarySelection(), std::optional<std::u16string>(u"from elsewhere"));
    xclip.wait();
    EXPECT_EQ(changes, 1);
    // The listener refers to the local counter, so it is removed before that goes out of scope.
    SetPrimarySelectionListener(nullptr);
}

TEST_F(X11Selection, ReadingFailsWithoutAnOwnerOrAnAnswerWithinTheTimeout)
{
    std::uint64_t start = GetTickCount64();
    EXPECT_EQ(ReadPrimarySelection(), std::nullopt);
    // Without an owner the read has to return promptly instead of using up its timeout.
    EXPECT_LT(GetTickCount64() - start, 1000u);

    // An owner that never answers.
    auto* reader = static_cast<Display*>(m_reader);
    // The window belongs to the test's own connection, whose events this test doesn't read, so a
    // request sent to it stays unanswered.
    const ::Window silent
        = XCreateSimpleWindow(reader, DefaultRootWindow(reader), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(reader, XA_PRIMARY, silent, CurrentTime);
    // The backend reads over another connection, so the server must have handled the ownership
    // change first.
    XSync(reader, False);
    // It waits for the answer as long as its timeout, not for ever (the bound leaves room for a
    // loaded machine).
    start = GetTickCount64();
    EXPECT_EQ(ReadPrimarySelection(), std::nullopt);
    // The lower bound shows that the read really waited for the owner and didn't give up at once.
    EXPECT_GE(GetTickCount64() - start, 1000u);
    EXPECT_LT(GetTickCount64() - start, 15000u);
}

} // namespace
} // namespace x11test
