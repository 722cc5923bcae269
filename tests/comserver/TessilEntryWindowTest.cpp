// The entry window beside its host: where it goes, its caption, what "WinWord" keeps, and that the
// host keeps the activation, the focus and its current directory.

#include "tests/comserver/TessilInProcess.h"

#include "comserver/server/EntryWindow.h"
#include "comserver/server/TessilIds.h"

#include "engine/doc/SettingsTable.h"

#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/headless/Headless.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

namespace {

using testsupport::RegistrySeed;

// The test rectangles are computed from this area, so they lie on the monitor whatever the screen
// size is.
RECT WorkArea()
{
    RECT area {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

RECT RectOf(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

class TessilEntryWindow : public tessiltest::TessilInProcess {
protected:
    // The host is destroyed before the base fixture is taken down, while the window system it was
    // created in is still set up.
    void TearDown() override
    {
        if (m_host)
            DestroyWindow(m_host);
        TessilInProcess::TearDown();
    }
    // A host top-level at `rect`, active and focused.
    void MakeHost(const RECT& rect)
    {
        if (m_host)
            DestroyWindow(m_host);
        WNDCLASSW hostClass {};
        hostClass.lpfnWndProc = &DefWindowProcW;
        hostClass.lpszClassName = u"TessilPlacementHost";
        // The result is ignored on purpose: registering the same class name again fails and leaves
        // the first registration in place, and CreateWindowExW finds the class by its name either
        // way.
        RegisterClassW(&hostClass);
        m_host = CreateWindowExW(0, u"TessilPlacementHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
            nullptr, nullptr);
        // Activation and focus are set explicitly, so that the later GetActiveWindow and GetFocus
        // checks have a definite window to compare with.
        SetActiveWindow(m_host);
        SetFocus(m_host);
    }
    void SaveWinWord(const std::u16string& value)
    {
        ASSERT_TRUE(m_sandbox->Seed({{REG_SZ, HKEY_CURRENT_USER, kProductKey, u"WinWord", value}}));
    }

    HWND m_host = nullptr;
};

TEST_F(TessilEntryWindow, ThePlacementFollowsTheSavedRectangleOnlyWhenItIsWhole)
{
    // The expected place follows from these numbers: the window starts at the host's right edge
    // (400) and top (100) and is 200 wide and 200 high.
    const RECT host {100, 100, 400, 300}; // 200 high
    const RECT beside {400, 100, 600, 300};
    const RECT area = WorkArea();
    // This is 200 by 300, so it differs from `beside` in size as well as in position and the two
    // outcomes can't be confused.
    const RECT saved {area.left + 20, area.top + 30, area.left + 220, area.top + 330};
    struct Case {
        const char* what;
        std::u16string winWord;
        RECT expected;
        // What InitView returns: 0 for a window with a caption, 1 for one without. The sense is
        // the reverse of HasCaption().
        std::int16_t caption;
    };
    // Each rejected value breaks one rule. The trailing text follows a rectangle that is accepted
    // without it, and 50,50,50,90 has a height of 40 but no width. All of them fall back to the
    // place beside the host.
    const Case cases[] = {
        {"no WinWord", u"", beside, 1},
        {"a valid WinWord", Utf8ToWide(Text(saved)), saved, 0},
        {"three numbers", u"20,30,220", beside, 1},
        {"trailing text", Utf8ToWide(Text(saved)) + u"x", beside, 1},
        {"an empty rectangle", u"50,50,50,90", beside, 1},
        {"off every monitor", u"-5000,-5000,-4000,-4000", beside, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, MakeHost would call DestroyWindow on the handle of the previous round.
        m_host = nullptr; // gone with the reset
        Start({});
        // The value has to be stored before InitView, which chooses the placement.
        SaveWinWord(c.winWord);
        MakeHost(host);
        tessiltest::WordPtr word = MakeWord();
        ASSERT_GE(word->InitData(u""), 0);
        std::int32_t house = 0;
        ASSERT_EQ(word->EntrFind(u"house", &house), 1);
        EXPECT_EQ(word->InitView(house, 0), c.caption);
        ASSERT_NE(word->Frame(), nullptr);
        const HWND frame = word->Frame()->Window();
        EXPECT_EQ(Text(RectOf(frame)), Text(c.expected));
        EXPECT_EQ(word->Frame()->HasCaption(), c.caption == 0);
        // An owned window stays above its owner and is destroyed along with it.
        EXPECT_EQ(GetWindow(frame, GW_OWNER), m_host);
        EXPECT_TRUE(IsWindowVisible(frame));
        EXPECT_EQ(GetActiveWindow(), m_host) << "the host keeps the activation";
        word->DoneView();
        word->DoneData();
    }
}

TEST_F(TessilEntryWindow, TheCaptionSwitchesAndDoneViewKeepsTheRectangleOnlyWithACaption)
{
    // The host leaves only 50 units to its right, too few for a window 200 wide.
    const RECT area = WorkArea();
    // A host near the right edge: with a caption the window goes to its left.
    const RECT host {area.right - 250, 100, area.right - 50, 300};
    MakeHost(host);
    tessiltest::WordPtr word = MakeWord();
    word->ShowWindow(SW_SHOW); // before InitView: nothing
    word->MoveWindow(1);
    word->DoneView();
    // No frame window exists, so none of the three early calls created one.
    EXPECT_EQ(FindWindowW(u"TessilEntryFrame", nullptr), nullptr);
    ASSERT_GE(word->InitData(u""), 0);
    std::int32_t house = 0;
    word->EntrFind(u"house", &house);
    EXPECT_EQ(word->InitView(house, 0), 1);
    const HWND frame = word->Frame()->Window();
    EXPECT_EQ(RectOf(frame).right, host.left) << "no room on the right";

    // MoveWindow(1) turns the caption on while CaptionState() then reports 0, the same reversed
    // sense as InitView's result.
    word->MoveWindow(1);
    EXPECT_TRUE(word->Frame()->HasCaption());
    EXPECT_EQ(word->CaptionState(), 0);
    EXPECT_EQ(RectOf(frame).right, host.left);
    EXPECT_EQ(RectOf(frame).top, host.top);
    // Taken while the view is open, to compare with the text that DoneView stores.
    const RECT withCaption = RectOf(frame);
    word->DoneView();
    EXPECT_EQ(std::string(DocConfigGet("WinWord", 0)), Text(withCaption));

    // The data stays open across DoneView, so the id found earlier is used again without another
    // InitData or EntrFind.
    EXPECT_EQ(word->InitView(house, 0), 0) << "restored at the saved rectangle";
    EXPECT_EQ(Text(RectOf(word->Frame()->Window())), Text(withCaption));
    word->MoveWindow(0);
    EXPECT_FALSE(word->Frame()->HasCaption());
    EXPECT_EQ(word->CaptionState(), 1);
    word->ShowWindow(SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(word->Frame()->Window()));
    word->DoneView();
    // Closing without a caption also clears the rectangle stored by the earlier DoneView.
    EXPECT_EQ(std::string(DocConfigGet("WinWord", 0)), "");
    word->DoneData();
}

TEST_F(TessilEntryWindow, UpdatingAndPaintingLeaveTheHostActiveFocusedAndInItsFolder)
{
    MakeHost(RECT {100, 100, 400, 300});
    // Read before the object is made, so that a folder change while the data is opened would show
    // up as well.
    char16_t before[1024] = {};
    GetCurrentDirectoryW(1024, before);
    tessiltest::WordPtr word = MakeWord();
    ASSERT_GE(word->InitData(u""), 0);
    std::int32_t house = 0;
    word->EntrFind(u"house", &house);
    word->InitView(house, 0);
    std::int32_t haus = 0;
    word->EntrFind(u"hair", &haus);
    word->UpdateView(haus, 0);
    // UpdateWindow paints at once and RunUntilIdle then works off the queued messages, so the
    // checks below see the state after both.
    UpdateWindow(word->Frame()->Window());
    headless::RunUntilIdle();
    EXPECT_EQ(word->Frame()->Headword(), u"hair");
    EXPECT_EQ(word->PosInfo(32, 0), haus) << "the id shown last";
    EXPECT_EQ(GetActiveWindow(), m_host);
    EXPECT_EQ(GetFocus(), m_host);
    char16_t after[1024] = {};
    GetCurrentDirectoryW(1024, after);
    EXPECT_EQ(std::u16string(after), std::u16string(before));
    // A bad id shows an empty window.
    word->UpdateView(0x05000001, 0);
    EXPECT_EQ(word->Frame()->Headword(), u"");
    word->DoneView();
    word->DoneData();
}

} // namespace
