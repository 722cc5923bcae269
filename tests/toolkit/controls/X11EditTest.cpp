// The edit typed into on a real display: keys with their extended flags, a dead key through the
// input method, AltGr, and the clipboard shared with another program.
#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "tests/platform/x11/X11TestSupport.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"
#include "toolkit/controls/CKvEdit.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>

namespace toolkittest {
namespace {

void ResetGraphics()
{
    DestroyUIManager();
    DestroyBorderList();
    CKvGUIUtils::Destroy();
    DestroyColorCache();
    DestroyFontCache();
}

class X11Edit : public x11test::X11Test {
protected:
    void SetUp() override
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetGraphics();
        CKvAppSI::Set(&m_script);
        m_frame = new CKvWndSimple(0, nullptr);
        ASSERT_TRUE(m_frame->CreateEx(0, u"frame", u"frame",
            WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT {100, 100, 400, 200}, nullptr));
        m_edit = new CKvEdit(0, nullptr);
        ASSERT_TRUE(m_edit->Create(RECT {10, 10, 210, 30}, m_frame, WS_VISIBLE));
        PumpFor(100);
        SetForegroundWindow(m_frame->GetSafeHwnd());
        m_edit->CWnd::SetFocus();
        ASSERT_TRUE(PumpUntil([&] {
            return GetForegroundWindow() == m_frame->GetSafeHwnd()
                && FocusedOnServer(m_frame->GetSafeHwnd());
        }));
        // The focus events the server sent are handled by now; the edit keeps the focus after them.
        PumpFor(100);
        m_edit->CWnd::SetFocus();
    }
    void TearDown() override
    {
        if (m_frame)
            DestroyWindow(m_frame->GetSafeHwnd());
        X11Test::TearDown();
        CKvAppSI::Set(nullptr);
        ResetGraphics();
    }

    std::u16string EditText()
    {
        std::vector<WCHAR> buffer(std::size_t(m_edit->GetTextLength()) + 1);
        m_edit->GetText(buffer.data(), INT(buffer.size()));
        return buffer.data();
    }
    // xdotool's keys, then the loop until the edit holds the expected text (bounded).
    std::u16string Keys(const std::string& keys, const std::u16string& expected)
    {
        EXPECT_EQ(Run("xdotool key --delay 30 " + keys), 0);
        PumpUntil([&] { return EditText() == expected; }, 20000);
        return EditText();
    }

    // The input method of Xlib itself, with the compose table of a UTF-8 locale.
    const testsupport::ScopedVariable m_locale {"LC_CTYPE", "C.UTF-8"};
    const testsupport::ScopedVariable m_inputMethod {"XMODIFIERS", "@im=none"};
    CKvAppSI m_script;
    CKvWndSimple* m_frame = nullptr;
    CKvEdit* m_edit = nullptr;
    testsupport::TempDir m_folder;
};

TEST_F(X11Edit, TypingAndTheCursorKeys)
{
    EXPECT_EQ(Keys("a b c", u"abc"), u"abc");
    // Left and Delete need their extended flag; Delete must not type its DEL character.
    EXPECT_EQ(Keys("Left BackSpace Delete", u"a"), u"a");
    EXPECT_EQ(m_edit->GetCaretPosition(), 1);
}

TEST_F(X11Edit, ADeadKeyComposesThroughTheInputMethod)
{
    ASSERT_EQ(Run("setxkbmap us -variant intl"), 0);
    PumpFor(300);
    ASSERT_EQ(Run("xdotool key dead_acute"), 0);
    PumpFor(300);
    EXPECT_EQ(EditText(), u"") << "the dead key alone types nothing";
    EXPECT_EQ(Keys("e", u"é"), u"é");
}

TEST_F(X11Edit, AltGrTypesTheLayoutsCharacter)
{
    ASSERT_EQ(Run("setxkbmap de"), 0);
    PumpFor(300);
    EXPECT_EQ(Keys("ISO_Level3_Shift+e", u"€"), u"€");
}

TEST_F(X11Edit, TheClipboardIsSharedWithAnotherProgram)
{
    m_edit->SetText(u"Wörter", false);
    EXPECT_EQ(Run("xdotool key --delay 30 ctrl+a ctrl+c"), 0);
    // The copy takes the clipboard once the loop has handled the keys.
    PumpUntil([&] { return SelectionOwned("CLIPBOARD"); });
    PumpFor(300);
    const std::string out = m_folder.File("out.txt");
    ASSERT_EQ(RunPumping("xclip -selection clipboard -o > " + out), 0);
    std::ifstream copied(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "W\xC3\xB6rter");

    const std::string in = m_folder.File("in.txt");
    std::ofstream(in, std::ios::binary) << "eingefügt";
    std::future<int> xclip = std::async(std::launch::async,
        [&] { return Run("xclip -quiet -loops 1 -selection clipboard -i " + in); });
    PumpUntil(
        [&] { return xclip.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
        10'000);
    xclip.wait();
    PumpFor(200);
    m_edit->SetText(u"", false);
    EXPECT_EQ(Keys("ctrl+v", u"eingefügt"), u"eingefügt");
}

} // namespace
} // namespace toolkittest
