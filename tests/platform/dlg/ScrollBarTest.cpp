// The scroll bar control: clicks on its parts, held arrows, the thumb and the scroll information.

#include "platform/dlg/Dialogs.h"
#include "platform/headless/Headless.h"
#include "tests/platform/win/WinTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using wintest::WindowTest;

// One WM_VSCROLL as the parent received it: the scroll code from the low word of wParam, the
// position from the high word. The defaulted comparison lets EXPECT_EQ compare whole vectors, so
// order and count are checked too.
struct Scroll {
    int code;
    int position;
    bool operator==(const Scroll&) const = default;
};

// Fixture with a parent window that records scroll messages and a vertical bar as its child. Tests
// act through headless mouse input or the scroll calls, let the queue run empty, then read what
// arrived.
class ScrollBarControl : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_parent = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 200, 300}, nullptr,
            [this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                // The parent only records and does not set a new position. The bar therefore stays
                // where a test put it, however many scrolls are sent.
                if (message == WM_VSCROLL)
                    m_scrolls.push_back(Scroll {LOWORD(wParam), HIWORD(wParam)});
                return std::nullopt;
            });
        // 20 wide, 200 tall at (100, 0): arrows 20 tall, a track of 160.
        m_bar = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 100, 0, 20,
            200, m_parent, nullptr, nullptr, nullptr);
        ASSERT_NE(m_bar, nullptr);
        // Range 0 to 99 holds 100 values, so a page of 20 gives a thumb of 160 * 20 / 100 = 32.
        // The highest reachable position is 99 - 20 + 1 = 80.
        SCROLLINFO info {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 0, 0};
        SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
    }
    // Hands over the recorded scrolls and leaves the record empty, so each check sees only what
    // came since the previous one.
    std::vector<Scroll> TakeScrolls()
    {
        std::vector<Scroll> taken;
        taken.swap(m_scrolls);
        return taken;
    }

    HWND m_parent = nullptr;
    HWND m_bar = nullptr;
    std::vector<Scroll> m_scrolls;
};

TEST_F(ScrollBarControl, ClicksOnItsPartsSendTheirCodes)
{
    const struct {
        const char* what;
        POINT point;
        std::vector<Scroll> expected;
    } cases[] = {
        {"up arrow", {110, 5}, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"down arrow", {110, 195}, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"page area below the thumb", {110, 150}, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
    };
    // The cases share one bar without a reset. This works because the position stays 0, which
    // keeps the thumb at 20..52 and y = 150 below it.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        headless::Click(entry.point);
        headless::RunUntilIdle();
        EXPECT_EQ(TakeScrolls(), entry.expected);
    }
    // At position 80 the thumb sits at the bottom, 148..180, so y = 30 is now page area. At
    // position 0 the same click would land on the thumb. The expected position is still 0, since
    // only the thumb codes carry one.
    SetScrollPos(m_bar, SB_CTL, 80, TRUE);
    headless::Click(POINT {110, 30});
    headless::RunUntilIdle();
    EXPECT_EQ(TakeScrolls(), (std::vector<Scroll> {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBarControl, AHeldArrowRepeatsOnTheClock)
{
    headless::Press(headless::Left, true, POINT {110, 195});
    headless::RunUntilIdle();
    EXPECT_EQ(TakeScrolls().size(), 1u);
    // The press itself sent one scroll, and the first repeat is due at 400, so nothing may arrive
    // by 399.
    headless::Advance(399);
    EXPECT_TRUE(TakeScrolls().empty());
    // The 1 reaches 400 and the first repeat; the next 200 bring four more, one every 50. That
    // makes five.
    headless::Advance(1 + 50 * 4);
    EXPECT_EQ(TakeScrolls().size(), 5u);
    headless::Press(headless::Left, false, POINT {110, 195});
    headless::RunUntilIdle();
    EXPECT_EQ(TakeScrolls(), (std::vector<Scroll> {{SB_ENDSCROLL, 0}}));
    // Longer than the first delay of 400, so a repeat still running after the release would show
    // up here.
    headless::Advance(500);
    EXPECT_TRUE(TakeScrolls().empty());
}

TEST_F(ScrollBarControl, TheThumbTracksAndEndsWhereItIsLetGo)
{
    // Page 20 of 100: the thumb is 32 tall at the top of the track (20..52).
    headless::Press(headless::Left, true, POINT {110, 30});
    // The free track of 128 stands for positions 0 to 80, so moving the thumb by 64 gives 80 * 64
    // / 128 = 40.
    headless::MoveMouse(POINT {110, 30 + 64}); // half the free track (128)
    SCROLLINFO track {sizeof(SCROLLINFO), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    headless::RunUntilIdle();
    // Read while the button is still down, when the tracked position and the set position differ.
    GetScrollInfo(m_bar, SB_CTL, &track);
    EXPECT_EQ(track.nTrackPos, 40);
    EXPECT_EQ(track.nPos, 0); // the parent moves the position
    headless::Press(headless::Left, false, POINT {110, 30 + 64});
    headless::RunUntilIdle();
    EXPECT_EQ(TakeScrolls(), (std::vector<Scroll> {{SB_THUMBTRACK, 40}, {SB_THUMBPOSITION, 40},
                                 {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBarControl, ThePositionIsClampedAndAnUnneededBarCanBeDisabled)
{
    const struct {
        int minimum, maximum;
        UINT page;
        int position;
        int expected;
    } cases[] = {
        {0, 99, 20, 95, 80}, // max - page + 1
        {0, 99, 20, -4, 0},
        {0, 99, 0, 150, 99},
        {0, 10, 50, 5, 0}, // a page larger than the range
        {10, 20, 1, 15, 15},
    };
    // SetScrollInfo must return the position after clamping, not the one asked for, and
    // GetScrollPos must agree. With page 50 on range 0 to 10 the upper limit drops to the minimum,
    // so 5 becomes 0.
    for (const auto& entry : cases) {
        SCROLLINFO info {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, entry.minimum,
            entry.maximum, entry.page, entry.position, 0};
        EXPECT_EQ(SetScrollInfo(m_bar, SB_CTL, &info, TRUE), entry.expected) << entry.position;
        EXPECT_EQ(GetScrollPos(m_bar, SB_CTL), entry.expected);
    }
    // A page of 50 covers all 11 values, so there is nothing to scroll and SIF_DISABLENOSCROLL
    // disables the bar. The next call, with page 10 of 101 values, must enable the same bar again.
    SCROLLINFO needless {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 10, 50, 0, 0};
    SetScrollInfo(m_bar, SB_CTL, &needless, TRUE);
    EXPECT_FALSE(IsWindowEnabled(m_bar));
    SCROLLINFO needed {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 100, 10, 0, 0};
    SetScrollInfo(m_bar, SB_CTL, &needed, TRUE);
    EXPECT_TRUE(IsWindowEnabled(m_bar));
    int minimum = -1;
    int maximum = -1;
    EXPECT_TRUE(GetScrollRange(m_bar, SB_CTL, &minimum, &maximum));
    EXPECT_EQ(maximum, 100);
}

} // namespace
