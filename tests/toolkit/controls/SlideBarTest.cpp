/*
 * Tests how a slide bar turns pixels into values, clamps them, and reports changes to a listener
 * and to a script action. MakeBar builds a bar with both observers attached, and tests then set
 * values directly or send mouse messages. The thumb travels the track's length less its own, so a
 * track of 210 with a thumb of 10 gives 200 pixels for 100 values, or 2 pixels each.
 */
#include "toolkit/controls/CKvSlideBar.h"

#include "tests/toolkit/ControlsFixture.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvSlideBarListener.h"
#include "toolkit/core/CKvButtonSettings.h"

namespace toolkittest {
namespace {

struct ValueLog : CKvSlideBarListener {
    CallLog log;
    // Packs both arguments into one number: id 9 and value 80 log as 9080.
    void SlideBarValueChanged(INT id, INT value) override { log.Add("value", id * 1000 + value); }
};

class SlideBar : public ToolkitTest {
protected:
    SlideBar()
    {
        frame = MakeFrame(u"frame", 300, 100);
        m_recorder.watched = {u"nNewPos", u"this_id"};
    }
    // Destroying the frame takes its child bars with it while values, which they point to as their
    // listener, still exists.
    ~SlideBar() override
    {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    // The observers are attached after Create, so nothing reported during creation enters the
    // logs. The 9 in the settings is the id the listener receives.
    CKvSlideBar* MakeBar(INT track, INT thumb)
    {
        auto* bar = new CKvSlideBar(new CKvButtonSettings(9, nullptr), 0);
        bar->SetSizeB(thumb, 20);
        EXPECT_TRUE(
            bar->Create(RECT {0, 0, track, 20}, frame, nullptr, u"", WS_CHILD | WS_VISIBLE));
        bar->AddAction(MakeAction(u"changePos", u"Record", u"changePos"));
        bar->SetSlideBarListener(&values);
        return bar;
    }
    std::vector<std::u16string> Positions() const
    {
        std::vector<std::u16string> positions;
        // The variable is gone from the script once the action has run, so the positions come from
        // what the recorder copied during the call.
        for (const Call& call : m_recorder.calls)
            positions.push_back(call.variables.at(u"nNewPos"));
        return positions;
    }
    static LONG ThumbLeft(CKvSlideBar* bar)
    {
        RECT rect {};
        ::GetWindowRect(bar->GetThumb()->GetSafeHwnd(), &rect);
        ::MapWindowPoints(nullptr, bar->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect.left;
    }

    TestFrame* frame = nullptr;
    ValueLog values;
};

TEST_F(SlideBar, ValuesAndPositionsConvertWithHalfUpRounding)
{
    struct Case {
        const char* what;
        INT track;
        INT thumb;
        INT position;
        INT value;
        INT backToPosition;
    };
    // 105 / 2 = 52.5 rounds up to 53, which maps back to 106. A position of 500 is cut to the
    // track's 210, giving 105, so this conversion does not stop at 100 as SetValue does. A thumb
    // that fills the track has no travel and gives 0.
    const Case cases[] = {
        {"a drag to 105 pixels", 210, 10, 105, 53, 106},
        {"the start", 210, 10, 0, 0, 0},
        {"past the end is clamped", 210, 10, 500, 105, 210},
        {"a track shorter than the thumb", 8, 10, 5, 0, 0},
        {"a track as long as the thumb", 10, 10, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvSlideBar* bar = MakeBar(c.track, c.thumb);
        EXPECT_EQ(bar->ValueFromPosition(c.position), c.value);
        EXPECT_EQ(bar->PositionFromValue(c.value), c.backToPosition);
        bar->DestroyWindow();
    }
}

TEST_F(SlideBar, SetValueClampsBeforeComparing)
{
    CKvSlideBar* bar = MakeBar(210, 10);
    bar->SetValue(150);
    // 150 becomes 100 before the comparison, so the repeat is no change and reports nothing.
    bar->SetValue(150);
    EXPECT_EQ(bar->GetValue(), 100);
    EXPECT_EQ(Positions(), (std::vector<std::u16string> {u"100"}));
    EXPECT_EQ(ThumbLeft(bar), 200);
    bar->SetValue(80);
    // Narrowing the range moves a value left outside it and reports the move; widening it again on
    // the next step but one reports nothing.
    bar->SetMaximum(50);
    EXPECT_EQ(bar->GetValue(), 50);
    bar->SetMaximum(100);
    bar->SetMinimum(60);
    EXPECT_EQ(bar->GetValue(), 60);
    bar->AddValue(-100);
    EXPECT_EQ(bar->GetValue(), 60) << "below the minimum: nothing changes";
    EXPECT_EQ(Positions(), (std::vector<std::u16string> {u"100", u"80", u"50", u"60"}));
    EXPECT_EQ(values.log.lines,
        (std::vector<std::string> {"value 9100", "value 9080", "value 9050", "value 9060"}));
    EXPECT_EQ(m_script.GetVariable(u"nNewPos"), nullptr);
}

TEST_F(SlideBar, AClickOnTheTrackCentresTheThumbThere)
{
    CKvSlideBar* bar = MakeBar(210, 20);
    SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(30, 5));
    SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
    // The press at 30 less half the thumb gives 20, and 20 * 100 / 190 = 10.5 rounds to 11.
    EXPECT_EQ(bar->GetValue(), bar->ValueFromPosition(20));
    EXPECT_EQ(bar->GetValue(), 11);
}

TEST_F(SlideBar, TheThumbDragsWithTheMouseHeld)
{
    CKvSlideBar* bar = MakeBar(210, 10);
    // The frame's client area starts at (10, 10) on the screen.
    headless::MoveMouse(POINT {15, 15});
    headless::RunUntilIdle();
    SendMessageW(bar->GetThumb()->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(bar->IsDragging());
    // The press goes to the thumb but the bar takes the capture, so the moves that follow are sent
    // to the bar.
    EXPECT_EQ(GetCapture(), bar->GetSafeHwnd());
    SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 5));
    // The thumb was held 5 pixels in, so 110 - 5 = 105, which rounds to 53 and places the thumb at
    // 106.
    EXPECT_EQ(bar->GetValue(), 53) << "105 pixels: the cursor less where it held the thumb";
    EXPECT_EQ(ThumbLeft(bar), 106);
    SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(110, 5));
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
    EXPECT_EQ(bar->GetValue(), 53) << "no drag after the release";
}

} // namespace
} // namespace toolkittest
