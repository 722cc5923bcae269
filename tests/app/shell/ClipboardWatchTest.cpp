// The main window's clipboard watch ("AutoGet"): another program's copy is pasted and looked up
// once, cut to its first line; the program's own copies and a watch with "AutoGet" off look
// nothing up; the next viewer of the chain hears of every change and of the chain's changes.

#include "app/shell/AppListeners.h"

#include "framework/system/Clipboard.h"
#include "platform/base/WinError.h"
#include "platform/reg/Registry.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/FormatSet.h"
#include "platform/win/WinUser.h"
#include "tests/app/shell/IntegrationFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace integtest {
namespace {

std::vector<UINT>& ViewerMessages()
{
    static std::vector<UINT> messages;
    return messages;
}

LRESULT NextViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWCLIPBOARD || message == WM_CHANGECBCHAIN)
        ViewerMessages().push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Another program's text on the clipboard, in UTF-16 with its terminator.
void ForeignText(const std::u16string& text, std::uint32_t owner = 1)
{
    std::vector<std::uint8_t> bytes((text.size() + 1) * sizeof(char16_t), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
    headless::ForeignClipboard({{CF_UNICODETEXT, bytes}}, owner);
    PumpWaitingMessages();
}

class ClipboardWatch : public IntegrationTest {
protected:
    ClipboardWatch() { ViewerMessages().clear(); }
    ~ClipboardWatch() override
    {
        End();
        if (m_viewer)
            DestroyWindow(m_viewer);
    }
    // The application joined the chain at start ("AutoGet" stored), then a viewer after it.
    void StartWatching()
    {
        WriteSkinText(IntegrationSkin());
        CreateIntegration();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\ShellTest", 0, nullptr,
                      0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const std::u16string letters = u"C";
        RegSetValueExW(key, u"OptAuto", 0, REG_SZ, reinterpret_cast<const BYTE*>(letters.c_str()),
            DWORD((letters.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        // The viewer that was in the chain before the program joined it.
        WNDCLASSW viewerClass {};
        viewerClass.lpfnWndProc = &NextViewerProc;
        viewerClass.lpszClassName = u"NextViewer";
        RegisterClassW(&viewerClass);
        m_viewer = CreateWindowExW(0, u"NextViewer", u"", 0, 0, 0, 10, 10, nullptr, nullptr,
            nullptr, nullptr);
        SetClipboardViewer(m_viewer);
        ASSERT_TRUE(Start());
        PumpWaitingMessages();
        ViewerMessages().clear();
        ASSERT_EQ(m_app->GetNextClipboardViewer(), m_viewer);
        ASSERT_TRUE(CPdkDoc::GetCurrentPdkDoc()->GetAutoOptions() & kOptionAutoGet);
    }

    HWND m_viewer = nullptr;
};

TEST_F(ClipboardWatch, AnotherProgramsCopyIsLookedUpOnceByItsFirstLine)
{
    StartWatching();
    // Joining the chain was no copy of the user's.
    EXPECT_TRUE(Pasted().empty());
    ForeignText(u"house\r\nsecond line");
    ASSERT_EQ(Pasted().size(), 1u);
    EXPECT_EQ(FieldText(), u"house");
    EXPECT_EQ(ViewerMessages(), (std::vector<UINT> {WM_DRAWCLIPBOARD}));
    // Raised, then not left on top.
    EXPECT_FALSE(GetWindowLongW(MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The program's own copy: not looked up, still passed on.
    SetClipboardText("garden", u"garden", 6);
    PumpWaitingMessages();
    EXPECT_EQ(Pasted().size(), 1u);
    EXPECT_EQ(ViewerMessages().size(), 2u);

    // A megabyte: the field gets its first line cut to the longest word.
    std::u16string huge(1 << 20, u'q');
    ForeignText(huge);
    ASSERT_EQ(Pasted().size(), 2u);
    EXPECT_EQ(FieldText(), std::u16string(kClipboardWordMax, u'q'));
}

TEST_F(ClipboardWatch, WithAutoGetOffNothingIsLookedUpAndTheChainStillHears)
{
    StartWatching();
    SetAutoOptions(0);
    ForeignText(u"tree");
    EXPECT_TRUE(Pasted().empty());
    EXPECT_EQ(FieldText(), u"");
    EXPECT_EQ(ViewerMessages(), (std::vector<UINT> {WM_DRAWCLIPBOARD}));
}

TEST_F(ClipboardWatch, TheChainFollowsViewersLeavingIt)
{
    StartWatching();
    // Another viewer (not ours) leaving: passed on to the next one.
    ChangeClipboardChain(reinterpret_cast<HWND>(0x1230), nullptr);
    PumpWaitingMessages();
    EXPECT_EQ(ViewerMessages(), (std::vector<UINT> {WM_CHANGECBCHAIN}));
    // Our next viewer leaving: the one after it (none) becomes next; nothing is passed on.
    ChangeClipboardChain(m_viewer, nullptr);
    PumpWaitingMessages();
    EXPECT_EQ(m_app->GetNextClipboardViewer(), nullptr);
    EXPECT_EQ(ViewerMessages().size(), 1u);
    ForeignText(u"moon");
    EXPECT_EQ(FieldText(), u"moon");
    EXPECT_EQ(ViewerMessages().size(), 1u);
    // The exit gives the window its procedure back.
    const HWND main = MainWindow();
    EXPECT_EQ(GetWindowLongPtrW(main, GWLP_WNDPROC),
        reinterpret_cast<LONG_PTR>(&CPdkApp::ClipboardViewerProc));
    m_app->ExitApp();
    EXPECT_NE(GetWindowLongPtrW(main, GWLP_WNDPROC),
        reinterpret_cast<LONG_PTR>(&CPdkApp::ClipboardViewerProc));
}

} // namespace
} // namespace integtest
