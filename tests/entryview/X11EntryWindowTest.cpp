// An entry window on a real display: a double click on a word fires "entryDoubleClick" with it,
// and a press and hold on a selected word drags it into another program's XDND target.
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "tests/entryview/EntryDisplayFixture.h"
#include "tests/platform/x11/X11TestSupport.h"
#include "tests/platform/x11/XdndTarget.h"

#include <chrono>
#include <thread>

namespace {

using entrytest::Markup;

void ResetGraphics()
{
    DestroyUIManager();
    DestroyBorderList();
    CKvGUIUtils::Destroy();
    DestroyColorCache();
    DestroyFontCache();
}

class X11EntryWindow : public x11test::X11Test {
protected:
    void SetUp() override
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetGraphics();
        CKvAppSI::Set(&m_script);
        m_script.RegisterAction(u"Record", &toolkittest::RecordHandler);
        toolkittest::Recorder::Current() = &m_recorder;
        m_recorder.watched = {u"strWord", u"nHom", u"nLang"};
        CKvDictDocumentI::SetCurrent(&m_document);
        m_frame = new CKvWndSimple(0, nullptr);
        ASSERT_TRUE(m_frame->CreateEx(0, u"frame", u"frame",
            WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT {0, 0, 300, 200}, nullptr));
        m_window = MakeEntryWnd(7, CKvEntryWndSetup {});
        ASSERT_TRUE(m_window->Create(
            RECT {0, 0, 300, 200}, m_frame, u"", u"EntryWnd", WS_CHILD | WS_VISIBLE));
        ApplyEntryWndSetup(*m_window, CKvEntryWndSetup {});
        m_window->AddAction(
            toolkittest::MakeAction(u"entryDoubleClick", u"Record", u"entryDoubleClick"));
        m_window->SetText(Markup(u"|d0|l1first|l. |l2second|l.").c_str(), false);
        SetForegroundWindow(m_frame->GetSafeHwnd());
        PumpFor(300);
    }
    void TearDown() override
    {
        if (m_frame)
            DestroyWindow(m_frame->GetSafeHwnd());
        X11Test::TearDown();
        toolkittest::Recorder::Current() = nullptr;
        CKvDictDocumentI::SetCurrent(nullptr);
        CKvAppSI::Set(nullptr);
        ResetGraphics();
    }
    // The screen point of word item `index` of the body.
    POINT WordAt(INT index)
    {
        auto* record = dynamic_cast<CKvPDKIEntry*>(m_window->GetBodyView()->GetEntryObject(0));
        const LayoutWordItem& item = record->GetLayoutState().buffers->words[index];
        POINT point {item.x + 3, item.y + item.height / 2};
        ClientToScreen(m_window->GetBodyView()->GetSafeHwnd(), &point);
        return point;
    }
    std::string Xdo(POINT point) const
    {
        return "xdotool mousemove " + std::to_string(point.x) + " " + std::to_string(point.y);
    }

    CKvAppSI m_script;
    toolkittest::Recorder m_recorder;
    entrytest::SampleDocument m_document;
    CKvWndSimple* m_frame = nullptr;
    CKvEntryWnd* m_window = nullptr;
};

TEST_F(X11EntryWindow, ADoubleClickOnAWordFiresEntryDoubleClick)
{
    const POINT word = WordAt(1);
    EXPECT_EQ(RunPumping(Xdo(word) + " click --repeat 2 --delay 80 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_recorder.calls.empty(); }, 20000));
    EXPECT_EQ(m_recorder.calls.back().tag, u"entryDoubleClick");
    EXPECT_EQ(m_recorder.calls.back().variables.at(u"strWord"), u"second");
    EXPECT_EQ(m_recorder.calls.back().variables.at(u"nLang"), u"-1");
    ASSERT_FALSE(m_document.lookups.empty());
    EXPECT_EQ(m_document.lookups.back(), u"second");
}

TEST_F(X11EntryWindow, APressAndHoldDragsTheWordToAnotherProgram)
{
    x11test::XdndTarget target(m_server->Name(), 400, 300, 200, 150, true);
    ASSERT_TRUE(target.WaitReady(20000));
    const POINT word = WordAt(0);
    EXPECT_EQ(RunPumping(Xdo(word) + " click 1"), 0);
    PumpFor(700); // the click selects the word; the next press is no double click
    EXPECT_EQ(RunPumping(Xdo(word) + " mousedown 1"), 0);
    // The hold timer starts the drag inside the loop; the moves and the release come from
    // another thread meanwhile.
    const std::string display = m_server->Name();
    // The pointer stays still until the drag started (its first step offers the word), so the
    // hold is never cut short by a move on a loaded machine.
    std::thread moves([display] {
        x11test::WaitForSelectionOwner(display, "XdndSelection", 20000);
        x11test::RunOnDisplay(display, "xdotool mousemove 450 350");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        x11test::RunOnDisplay(display, "xdotool mousemove 460 355");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        x11test::RunOnDisplay(display, "xdotool mouseup 1");
    });
    PumpUntil([&] { return target.Text() == "first"; }, 20000);
    moves.join();
    PumpFor(200);
    EXPECT_EQ(target.Text(), "first");
    EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace
