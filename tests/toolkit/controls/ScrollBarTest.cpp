/*
 * Tests a scroll bar assembled from five push buttons: two arrows, a thumb and two tracks. MakeBar
 * builds the bar in a fresh frame and attaches a RecordingFollower, whose text log shows what the
 * bar reported; Take() returns that log and empties it. Many expected numbers rest on the same
 * sums: 200 pixels less two arrows of 16 leave a track of 168, in which a thumb of 20 can travel
 * 148. With a range of 0 to 100 and a page of 10, the last value is 100 - 10 + 1 = 91.
 */
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvScrollListener.h"
#include "toolkit/controls/CKvToolTip.h"

#include <sstream>
#include <string>

namespace toolkittest {
namespace {

class RecordingFollower : public CKvScrollListener {
public:
    void Scrolled(UINT message, INT code, INT value) override
    {
        Add("Scrolled", message, code, value);
    }
    void ScrolledTo(UINT message, INT oldValue, INT newValue) override
    {
        Add("ScrolledTo", message, oldValue, newValue);
    }
    void ScrollBarHidden(bool hidden) override { log.push_back(hidden ? "Hidden" : "Shown"); }
    void ScrollFinished(INT value) override { log.push_back("Finished " + std::to_string(value)); }

    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;

private:
    void Add(const char* what, UINT message, INT first, INT second)
    {
        std::ostringstream line;
        // Anything but WM_VSCROLL is written as "h". The numbers differ in meaning: code and new
        // value for "Scrolled", old and new value for "ScrolledTo".
        line << what << (message == WM_VSCROLL ? " v " : " h ") << first << ' ' << second;
        log.push_back(line.str());
    }
};

// A bar of 200 pixels along its axis and 16 across, at (10, 10) of a frame at (10, 10): arrows
// of 16, a thumb of at least 20, the tracks between them.
class ScrollBar : public ToolkitTest {
protected:
    CKvScrollBar* MakeBar(INT orientation)
    {
        m_frame = MakeFrame(u"frame", 300, 300);
        const bool vertical = orientation == CKvScrollBar::kVertical;
        auto* bar = new CKvScrollBar(7, orientation);
        bar->Create(vertical ? RECT {10, 10, 26, 210} : RECT {10, 10, 210, 26}, m_frame,
            CKvScrollBar::kTypeName, u"bar", WS_CHILD | WS_VISIBLE);
        // The parts all start at (0, 0) and the bar lays them out itself. The arrows keep their 16
        // and the thumb's 20 becomes its least length, while the tracks' 10 gives way to the space
        // that is left.
        const auto part = [&](INT id, INT length) {
            auto* button = new CKvPushButton(0, nullptr);
            button->Create(vertical ? RECT {0, 0, 16, length} : RECT {0, 0, length, 16}, bar,
                WS_CHILD | WS_VISIBLE);
            bar->AddChild(button, id, true);
        };
        part(CKvScrollBar::kFirstArrow, 16);
        part(CKvScrollBar::kSecondArrow, 16);
        part(CKvScrollBar::kThumb, 20);
        part(CKvScrollBar::kTrackBefore, 10);
        part(CKvScrollBar::kTrackAfter, 10);
        bar->AddScrollListener(&m_follower);
        m_bar = bar;
        return bar;
    }

    // The screen point at (x, y) of the bar's client area.
    POINT Screen(INT x, INT y) const
    {
        POINT point {x, y};
        MapWindowPoints(m_bar->GetSafeHwnd(), nullptr, &point, 1);
        return point;
    }

    std::vector<LONG> PartRect(INT id) const { return Sides(PlacedIn(m_bar->GetPart(id))); }

    TestFrame* m_frame = nullptr;
    CKvScrollBar* m_bar = nullptr;
    RecordingFollower m_follower;
};

TEST_F(ScrollBar, ValuesStayInTheRange)
{
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kVertical);
    using Step = std::function<void()>;
    struct Case {
        const char* name;
        INT start;
        Step step;
        INT expected;
    };
    // A wheel notch moves three lines, so 90 would become 93 and is cut to 91. Line and page steps
    // stop one earlier: 85 + 10 gives 90, not 95. Shrinking the range to 0..50 moves the last
    // value to 50 - 10 + 1 = 41.
    const Case cases[] = {
        {"value past the end", 0, [&] { bar->SetValue(200, true); }, 91},
        {"value below the start", 5, [&] { bar->SetValue(-5, true); }, 0},
        {"a wheel notch down from 90", 90, [&] { bar->WheelStep(-120); }, 91},
        {"a wheel notch up", 50, [&] { bar->WheelStep(120); }, 47},
        {"line down stops below the last value", 90, [&] { bar->LineStep(false); }, 90},
        {"line down", 50, [&] { bar->LineStep(false); }, 51},
        {"line up at the start", 0, [&] { bar->LineStep(true); }, 0},
        {"the down arrow reaches the last value", 90,
            [&] {
                bar->ButtonPressed(CKvScrollBar::kSecondArrow);
                bar->ButtonReleased(CKvScrollBar::kSecondArrow);
            },
            91},
        {"page down", 0, [&] { bar->PageStep(SB_PAGEDOWN); }, 10},
        {"page down near the end", 85, [&] { bar->PageStep(SB_PAGEDOWN); }, 90},
        {"page up", 5, [&] { bar->PageStep(SB_PAGEUP); }, 0},
        {"a smaller range clamps", 91, [&] { bar->SetRange(0, 50, true); }, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Range and page come before the start value because both limit it, and the last case
        // leaves a smaller range behind.
        bar->SetRange(0, 100, false);
        bar->SetPage(10, false);
        bar->SetValue(c.start, true);
        c.step();
        EXPECT_EQ(bar->GetValue(), c.expected);
    }

    // With a minimum of 5 the wheel never goes below it, nor when the page covers the range.
    bar->SetRange(5, 100, false);
    bar->SetValue(6, false);
    bar->WheelStep(120);
    EXPECT_EQ(bar->GetValue(), 5);
    bar->SetValue(50, false);
    // With a page of 200 the last value would be 100 - 200 + 1 = -99, below the minimum, so the
    // minimum wins.
    bar->SetPage(200, false);
    bar->WheelStep(-120);
    EXPECT_EQ(bar->GetValue(), 5);
}

TEST_F(ScrollBar, StepsTellTheFollowers)
{
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kHorizontal);
    bar->SetValue(50, true);
    bar->LineStep(false);
    bar->PageStep(SB_PAGEUP);
    bar->WheelStep(-120);
    bar->RemoveScrollListener(&m_follower);
    bar->LineStep(false);
    // The codes are SB_LINEDOWN (1) and SB_PAGEUP (2), while the wheel reports the old and new
    // value. SetValue and the step made after the removal leave no entry.
    EXPECT_EQ(m_follower.Take(),
        (std::vector<std::string> {"Scrolled h 1 51", "Scrolled h 2 41", "ScrolledTo h 41 44"}));
}

TEST_F(ScrollBar, ThumbAndPixels)
{
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kVertical);
    EXPECT_EQ(bar->GetTrackLength(), 168);
    EXPECT_EQ(bar->ThumbLength(), 20); // 168 / 10.1 rounds to 17, below the thumb's own 20
    struct Case {
        INT value;
        INT pixel;
    };
    // The values up to 91 are spread over 148 pixels and fractions are dropped: 45 * 148 / 91 is
    // 73.2, which gives 73.
    for (const Case& c : {Case {0, 0}, Case {45, 73}, Case {90, 146}, Case {91, 148}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(bar->ValueToPixel(c.value), c.pixel);
    }
    // The way back rounds: 74 * 91 / 148 is 45.5, which gives 46. A pixel past the end, such as
    // 500, counts as the end.
    for (const Case& c : {Case {0, 0}, Case {46, 74}, Case {91, 148}, Case {91, 500}}) {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(bar->PixelToValue(c.pixel), c.value);
    }
    // The pixel before the end belongs to the values before the last.
    bar->SetRange(0, 1000, false);
    bar->SetPage(1, false);
    EXPECT_EQ(bar->ValueToPixel(998), 147);
    EXPECT_EQ(bar->ValueToPixel(1000), 148);

    // A thumb that fills the track, and a page larger than the range, have nowhere to move.
    struct Degenerate {
        const char* name;
        bool proportional;
        INT maximum;
        INT page;
    };
    // With a range of 3..9 and a page of 10 the last value comes to 0, below the minimum of 3.
    // Value 3 then sits at pixel 0, and pixel 50 still means 3.
    for (const Degenerate& d : {Degenerate {"thumb fills the track", true, 99, 100},
             Degenerate {"page equals the range", false, 9, 10},
             Degenerate {"page beyond the range", false, 9, 20}}) {
        SCOPED_TRACE(d.name);
        bar->SetProportionalThumb(d.proportional);
        bar->SetRange(3, d.maximum, false);
        bar->SetPage(d.page, false);
        EXPECT_EQ(bar->ValueToPixel(3), 0);
        EXPECT_EQ(bar->PixelToValue(50), 3);
    }
}

TEST_F(ScrollBar, PartsAlongEitherAxis)
{
    CKvScrollBar* vertical = MakeBar(CKvScrollBar::kVertical);
    // At the last value the thumb starts at 16 + 148 = 164 and its end meets the second arrow at
    // 184.
    vertical->SetValue(91, true);
    EXPECT_EQ(PartRect(CKvScrollBar::kFirstArrow), (std::vector<LONG> {0, 0, 16, 16}));
    EXPECT_EQ(PartRect(CKvScrollBar::kTrackBefore), (std::vector<LONG> {0, 16, 16, 164}));
    EXPECT_EQ(PartRect(CKvScrollBar::kThumb), (std::vector<LONG> {0, 164, 16, 184}));
    // A track with no space left keeps a length of one pixel, which overlaps the start of the
    // arrow.
    EXPECT_EQ(PartRect(CKvScrollBar::kTrackAfter), (std::vector<LONG> {0, 184, 16, 185}));
    EXPECT_EQ(PartRect(CKvScrollBar::kSecondArrow), (std::vector<LONG> {0, 184, 16, 200}));
    EXPECT_EQ(vertical->GetPreferredWidth(), 16);

    // This replaces m_bar, which PartRect reads, so the vertical bar's parts have to be checked
    // before it.
    CKvScrollBar* horizontal = MakeBar(CKvScrollBar::kHorizontal);
    horizontal->SetValue(45, true);
    EXPECT_EQ(PartRect(CKvScrollBar::kFirstArrow), (std::vector<LONG> {0, 0, 16, 16}));
    EXPECT_EQ(PartRect(CKvScrollBar::kTrackBefore), (std::vector<LONG> {16, 0, 89, 16}));
    EXPECT_EQ(PartRect(CKvScrollBar::kThumb), (std::vector<LONG> {89, 0, 109, 16}));
    EXPECT_EQ(PartRect(CKvScrollBar::kTrackAfter), (std::vector<LONG> {109, 0, 184, 16}));
    EXPECT_EQ(PartRect(CKvScrollBar::kSecondArrow), (std::vector<LONG> {184, 0, 200, 16}));
    EXPECT_EQ(horizontal->GetPreferredHeight(), 16);
}

TEST_F(ScrollBar, HeldPressesRepeat)
{
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kVertical);
    const POINT arrow = Screen(8, 192);
    headless::MoveMouse(arrow);
    headless::Press(headless::Left, true, arrow);
    headless::RunUntilIdle();
    EXPECT_EQ(bar->GetValue(), 1);
    // The press itself makes one step, the first repeat comes 250 ms later, and further ones
    // follow every 100 ms, so another 300 ms take the value from 2 to 5.
    headless::Advance(249);
    EXPECT_EQ(bar->GetValue(), 1);
    headless::Advance(1);
    EXPECT_EQ(bar->GetValue(), 2);
    headless::Advance(300);
    EXPECT_EQ(bar->GetValue(), 5);
    headless::Press(headless::Left, false, arrow);
    headless::Advance(500);
    EXPECT_EQ(bar->GetValue(), 5);

    // Leaving the part stops it too.
    headless::Advance(1000); // no double click
    headless::MoveMouse(arrow);
    headless::Press(headless::Left, true, arrow);
    headless::RunUntilIdle();
    EXPECT_EQ(bar->GetValue(), 6);
    headless::Advance(250);
    EXPECT_EQ(bar->GetValue(), 7);
    headless::MoveMouse(Screen(100, 100));
    headless::Advance(500);
    EXPECT_EQ(bar->GetValue(), 7);
    headless::Press(headless::Left, false, Screen(100, 100));

    // Holding on the track after the thumb pages until the thumb's end passes the pointer.
    bar->SetValue(0, true);
    const POINT track = Screen(8, 100);
    headless::MoveMouse(track);
    headless::Press(headless::Left, true, track);
    // Pages of 10 stop at 40 although 2000 ms leave time for more. At 30 the thumb ends at 16 + 48
    // + 20 = 84, still before the pointer at 100; at 40 it ends at 16 + 65 + 20 = 101.
    headless::Advance(2000);
    headless::Press(headless::Left, false, track);
    EXPECT_EQ(bar->GetValue(), 40);
    EXPECT_GT(16 + bar->ValueToPixel(40) + bar->ThumbLength(), 100);
    EXPECT_LE(16 + bar->ValueToPixel(30) + bar->ThumbLength(), 100);
}

TEST_F(ScrollBar, ThumbDrag)
{
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kVertical);
    bar->SetSnapStep(10);
    m_follower.Take();
    // Grab the thumb 5 pixels below its start.
    headless::Press(headless::Left, true, Screen(8, 21));
    headless::RunUntilIdle();
    ASSERT_TRUE(bar->IsDragging());
    // Pixel 60 holds value 37, which snaps to 30.
    headless::MoveMouse(Screen(8, 16 + 5 + 60));
    headless::RunUntilIdle();
    // 60 * 91 / 148 is 36.9, hence 37. Snapping goes down rather than to the nearest step, which
    // would be 40.
    EXPECT_EQ(bar->GetValue(), 30);
    // Outside the bar the capture keeps the drag; the end of the track is the last value.
    headless::MoveMouse(Screen(250, 400));
    headless::RunUntilIdle();
    // The end is not snapped: 91 is kept although it is no multiple of 10.
    EXPECT_EQ(bar->GetValue(), 91);
    EXPECT_EQ(m_follower.Take(), (std::vector<std::string> {"Scrolled v 5 30", "Scrolled v 5 91"}));
    // A pause of 50 ms already counts as finished, even though the mouse button is still down.
    headless::Advance(49);
    EXPECT_TRUE(m_follower.Take().empty());
    headless::Advance(1);
    EXPECT_EQ(m_follower.Take(), (std::vector<std::string> {"Finished 91"}));
    headless::MoveMouse(Screen(8, 100));
    headless::Press(headless::Left, false, Screen(8, 100));
    headless::RunUntilIdle();
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    const auto log = m_follower.Take();
    ASSERT_FALSE(log.empty());
    // Just the last entry is compared, because the move before the release can log a "Scrolled"
    // line of its own. No second "Finished" may follow later.
    EXPECT_EQ(log.back(), "Finished " + std::to_string(bar->GetValue()));
    headless::Advance(100);
    EXPECT_TRUE(m_follower.Take().empty());
}

TEST_F(ScrollBar, PositionTipBesideTheThumb)
{
    CKvGUIUtils::Get();
    CreateUIManager();
    // The offsets are stored before the tip is first shown, and they differ so that mixing up x
    // and y would be noticed.
    GetUIManager()->GetDefaults()->Put(
        u"scrollBar.scrollInfo.position.plus_x", KvUIValue::Number(5));
    GetUIManager()->GetDefaults()->Put(
        u"scrollBar.scrollInfo.position.plus_y", KvUIValue::Number(7));
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kVertical);
    EXPECT_EQ(bar->GetPositionTip(), nullptr);
    bar->SetValue(45, true);
    bar->ShowPositionTip(u"45 of 100");
    CKvToolTip* tip = bar->GetPositionTip();
    ASSERT_NE(tip, nullptr);
    // The bar has a tip of its own, apart from the shared instance, so destroying it with the bar
    // leaves the shared one alone.
    EXPECT_NE(tip, CKvToolTip::GetInstance(false));
    EXPECT_TRUE(tip->IsVisible());
    RECT thumb {};
    GetWindowRect(bar->GetPart(CKvScrollBar::kThumb)->GetSafeHwnd(), &thumb);
    RECT placed {};
    GetWindowRect(tip->GetSafeHwnd(), &placed);
    EXPECT_EQ(placed.left, thumb.left + 5);
    EXPECT_EQ(placed.top, thumb.top + 7);
    WCHAR text[32] {};
    tip->GetLabel()->GetText(text, 32);
    EXPECT_EQ(std::u16string(text), u"45 of 100");

    // The end of a drag hides it; the bar takes it along when it goes.
    headless::MoveMouse(Screen(8, 100));
    // At value 45 the thumb covers pixels 89 to 109, so a press at 100 grabs it and the release
    // ends a drag.
    headless::Press(headless::Left, true, Screen(8, 100));
    headless::Press(headless::Left, false, Screen(8, 100));
    headless::RunUntilIdle();
    EXPECT_FALSE(tip->IsVisible());
    const HWND window = tip->GetSafeHwnd();
    bar->DestroyWindow();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(ScrollBar, AutoHide)
{
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kVertical);
    bar->SetAutoHide(true);
    m_follower.Take();
    // A page of 200 is more than the whole range of 0 to 100, which leaves nothing to scroll.
    bar->SetPage(200, true);
    EXPECT_FALSE(bar->IsVisible());
    bar->SetPage(50, true);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(m_follower.Take(), (std::vector<std::string> {"Hidden", "Shown"}));
}

TEST_F(ScrollBar, BeforeTheWindowExists)
{
    // Create is not called here. Without a window the setters and steps have no effect, and the
    // getters answer with a page of -1 and a value of 0.
    CKvScrollBar bar(1, CKvScrollBar::kVertical);
    bar.AddScrollListener(&m_follower);
    EXPECT_EQ(bar.GetPage(), -1);
    bar.SetValue(5, true);
    bar.SetRange(0, 10, true);
    bar.SetPage(3, true);
    bar.LineStep(false);
    bar.PageStep(SB_PAGEDOWN);
    EXPECT_FALSE(bar.WheelStep(-120));
    bar.ButtonPressed(CKvScrollBar::kSecondArrow);
    // Both start at 1 so that a sum of 0 shows GetRange clearing them even though it fails.
    INT minimum = 1;
    INT maximum = 1;
    EXPECT_FALSE(bar.GetRange(&minimum, &maximum));
    EXPECT_EQ(minimum + maximum, 0);
    EXPECT_EQ(bar.GetValue(), 0);
    EXPECT_TRUE(m_follower.log.empty());
}

TEST_F(ScrollBar, ColoursReachEveryPartAndAreReleased)
{
    CKvScrollBar* bar = MakeBar(CKvScrollBar::kVertical);
    CKvColor* colour = GetColorRGB(1, 2, 3);
    const INT before = colour->GetReferenceCount();
    colour->AddRef(); // the bar's own, taken over by SetColor
    bar->SetColor(0, colour, nullptr);
    // One of the six references is the bar's, handed over through the AddRef above, and the five
    // parts hold one each. Destroying the bar's window gives them all back.
    EXPECT_EQ(colour->GetReferenceCount(), before + 6);
    EXPECT_EQ(bar->GetPart(CKvScrollBar::kThumb)->GetForeground(0), colour);
    bar->DestroyWindow();
    EXPECT_EQ(colour->GetReferenceCount(), before);
}

} // namespace
} // namespace toolkittest
