/*
 * Checks a panel's layout on resizing, the splash screen's timing and the tooltip's colours, size,
 * placement, delay and input handling, all against a headless desktop. Time, mouse and monitors
 * are simulated, so tests step the clock by exact milliseconds and read back pixels and logged
 * messages. Configuration and UI defaults have to be written before the tooltip that should use
 * them loads its colours or gives its delay. Most tooltip tests share one instance, obtained
 * through a helper that loads the colours when it has no window.
 */
#include "framework/base/CKvConfigFile.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "tests/toolkit/ComponentFixture.h"
#include "tests/toolkit/PictureFixture.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "toolkit/models/CKvTextPainter.h"
#include "toolkit/windows/CKvPanel.h"
#include "toolkit/windows/CKvSplashScreen.h"

#include <algorithm>

namespace toolkittest {
namespace {

constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kDefaultBackground = 0xFFE9BC;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;

// One list for the whole process, since the painters are made by a plain factory function that has
// no access to the fixture. The Windows constructor empties it before each test.
std::vector<std::u16string>& Painted()
{
    static std::vector<std::u16string> painted;
    return painted;
}

class RecordingPainter : public CKvTextPainter {
public:
    // Records the text and draws nothing, so tests using this painter can check the text but not
    // its pixels.
    void PaintText(HDC, const WCHAR* text, CKvContainer*) override { Painted().push_back(text); }
};

CKvTextPainter* MakeRecordingPainter()
{
    return new RecordingPainter;
}

class Windows : public ToolkitTest {
protected:
    Windows()
    {
        CKvGUIUtils::Get();
        Painted().clear();
    }
    // Drops the configuration, so that colours set by one test do not reach the next.
    ~Windows() override { DestroyConfigFile(); }

    static void PutDefault(const WCHAR* key, KvUIValue value)
    {
        // Makes sure that there is a manager to write to, also after a test has destroyed it, as
        // ToolTipDelay does.
        CreateUIManager();
        GetUIManager()->GetDefaults()->Put(key, value);
    }

    static CKvToolTip* SharedToolTip()
    {
        CKvToolTip* tip = CKvToolTip::GetInstance(true);
        // A live window means that the colours were loaded before, so they are not loaded again. A
        // test that changes the defaults and wants them picked up must destroy the window first.
        if (!IsWindow(tip->GetSafeHwnd()))
            tip->LoadColors();
        return tip;
    }

    static SIZE ClientSize(HWND window)
    {
        RECT rect {};
        GetClientRect(window, &rect);
        // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
        return SIZE {rect.right, rect.bottom};
    }

    static POINT TopLeft(HWND window)
    {
        RECT rect {};
        GetWindowRect(window, &rect);
        return POINT {rect.left, rect.top};
    }
};

TEST_F(Windows, APanelLaysItsChildrenOutWhenResized)
{
    TestFrame* frame = MakeFrame(u"frame", 300, 200);
    for (bool withLayout : {true, false}) {
        SCOPED_TRACE(withLayout);
        auto* panel = new CKvPanel(4);
        panel->Create(RECT {0, 0, 100, 50}, frame, u"", u"panel", WS_CHILD | WS_VISIBLE);
        if (withLayout)
            panel->SetLayout(new CKvBorderLayout(0, 0), true);
        CKvWndSimple* child = MakeChild(panel, u"child", RECT {5, 5, 25, 15});
        if (withLayout)
            panel->AddChild(child, CKvBorderLayout::kCenter, false);
        // SWP_NOMOVE makes the two zeros count for nothing; only the size changes, from 100 by 50
        // to 150 by 80. The centre child then fills the panel, while without a layout it keeps its
        // rectangle.
        SetWindowPos(panel->GetSafeHwnd(), nullptr, 0, 0, 150, 80, SWP_NOMOVE | SWP_NOZORDER);
        const std::vector<LONG> expected
            = withLayout ? std::vector<LONG> {0, 0, 150, 80} : std::vector<LONG> {5, 5, 25, 15};
        EXPECT_EQ(Sides(PlacedIn(child)), expected);
        panel->DestroyWindow();
    }
}

TEST_F(Windows, TheSplashScreenHidesWhenTimeAndHideAgree)
{
    const auto picture = PlainPicture(u"splash", 40, 20, kGreen);
    struct Case {
        const char* name;
        INT seconds;
        INT hideAfter; // milliseconds after Show
        // Times must rise, because the steps between them are cast to unsigned, and the last must
        // not lie before hideAfter, or Hide is never called.
        std::vector<std::pair<INT, bool>> visibleAt; // milliseconds after Show
    };
    // The screen goes at the later of the two times: with 3 seconds and Hide at 1000 it stays
    // until 3000, with Hide at 4000 until 4000. A duration of 0 leaves only Hide to decide.
    const Case cases[] = {
        {"hide before the end", 3, 1000, {{1000, true}, {2999, true}, {3000, false}}},
        {"hide after the end", 3, 4000, {{3500, true}, {4000, false}}},
        {"no duration", 0, 5000, {{4999, true}, {5000, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKvSplashScreen* splash = CKvSplashScreen::GetInstance();
        splash->Show(c.seconds);
        INT now = 0;
        bool hidden = false;
        for (const auto& [at, visible] : c.visibleAt) {
            // Stops at the moment of Hide on the way to the next check. In the second row the
            // clock goes to 3500, then 500 further to 4000, where Hide is called and the last step
            // is 0.
            if (!hidden && c.hideAfter <= at) {
                headless::Advance(static_cast<std::uint64_t>(c.hideAfter - now));
                now = c.hideAfter;
                splash->Hide();
                hidden = true;
            }
            headless::Advance(static_cast<std::uint64_t>(at - now));
            now = at;
            EXPECT_EQ(splash->IsVisible(), visible) << at;
        }
    }
}

TEST_F(Windows, TheSplashScreenKeepsItsDurationAndStopsItsTimer)
{
    const auto picture = PlainPicture(u"splash", 40, 20, kGreen);
    CKvSplashScreen* splash = CKvSplashScreen::GetInstance();
    EXPECT_EQ(CKvSplashScreen::GetInstance(), splash);
    // A negative duration means "keep the present one": 3 at first, and 5 after Show(5).
    splash->Show(-1);
    EXPECT_EQ(splash->GetDuration(), 3);
    splash->Show(5);
    splash->Show(-1);
    EXPECT_EQ(splash->GetDuration(), 5);

    // A duration of 0 after a running one leaves no timer ticking.
    splash->Show(5);
    splash->Show(0);
    // The log starts after Show(0), and the 10 seconds that follow are twice the earlier duration,
    // so a timer left running would appear in it.
    headless::StartMessageLog();
    headless::Advance(10000);
    EXPECT_TRUE(headless::MessageLog([&](const LoggedMessage& message) {
        return message.window == splash->GetSafeHwnd() && message.message == WM_TIMER;
    }).empty());

    const HWND window = splash->GetSafeHwnd();
    EXPECT_EQ(splash->GetId(), CKvSplashScreen::kId);
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The window takes the picture's size of 40 by 20 and is centred in an area of 1024 by 738:
    // (1024 - 40) / 2 = 492 and (738 - 20) / 2 = 359.
    EXPECT_EQ(Sides(PlacedIn(splash)), (std::vector<LONG> {492, 359, 532, 379}));
    EXPECT_EQ(headless::Pixel(window, POINT {20, 10}), kGreen);
    // The cast gives the pointer the list's element type, so that like is compared with like. One
    // entry is expected however often Show was called.
    EXPECT_EQ(std::ranges::count(m_script.GetWindows(), static_cast<CKvSkinClientI*>(splash)), 1);
}

TEST_F(Windows, ToolTipColoursFromTheSkin)
{
    struct Case {
        const char* entry;
        std::uint32_t background;
    };
    // An entry is three hexadecimal parts, each at most ff. Two parts, a part of 1ff or letters
    // that are no digits make the whole entry fall back to the default.
    const Case cases[] = {{"ff-ff-0", kYellow}, {"ff-ff", kDefaultBackground},
        {"1ff-0-0", kDefaultBackground}, {"zz-1-2", kDefaultBackground}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        headless::Reset();
        // Clears the previous row's entries; the new ones must be in place before LoadColors reads
        // them.
        DestroyConfigFile();
        GetConfigFile()->SetValueA(u"colors", u"tooltipBkgrnd", c.entry);
        GetConfigFile()->SetValueA(u"colors", u"tooltipBorder", "0-0-ff");
        auto* tip = new CKvToolTip;
        tip->LoadColors();
        tip->SetText(u"Hi");
        tip->SetVisible(true, false, false);
        const HWND window = tip->GetSafeHwnd();
        const SIZE size = ClientSize(window);
        // The border is one pixel wide, so two pixels in from the bottom right corner is already
        // background, whereas (0, 0) and the last column are border.
        EXPECT_EQ(headless::Pixel(window, POINT {size.cx - 2, size.cy - 2}), c.background);
        EXPECT_EQ(headless::Pixel(window, POINT {0, 0}), kBlue);
        EXPECT_EQ(headless::Pixel(window, POINT {size.cx - 1, size.cy / 2}), kBlue);
        tip->DestroyWindow();
    }
}

TEST_F(Windows, ToolTipRendererAndSize)
{
    TextPainterRegistry().Register(u"recording", &MakeRecordingPainter);
    PutDefault(u"tooltip.renderer", KvUIValue::Text(u"recording"));
    CKvToolTip* tip = SharedToolTip();
    ASSERT_NE(tip->GetRenderer(), nullptr);
    tip->SetText("narrow text");
    tip->SetVisible(true, false, false);
    // Called for its effect: reading a pixel makes the window paint, which runs the recording
    // painter. The colour does not matter.
    headless::Pixel(tip->GetSafeHwnd(), POINT {1, 1});
    ASSERT_FALSE(Painted().empty());
    EXPECT_EQ(Painted().back(), u"narrow text");

    const CKvLabel* label = tip->GetLabel();
    // The long text comes first, so the second pass shows that the window also shrinks.
    for (const WCHAR* text : {u"a long tooltip text", u"short"}) {
        SCOPED_TRACE(Narrow(text));
        tip->SetText(text);
        const SIZE size = ClientSize(tip->GetSafeHwnd());
        EXPECT_EQ(size.cx, label->GetPreferredWidth() + 5);
        EXPECT_EQ(size.cy, label->GetPreferredHeight() + 2);
        EXPECT_EQ(ClientSize(label->GetSafeHwnd()).cx, label->GetPreferredWidth());
    }
    EXPECT_LT(ClientSize(tip->GetSafeHwnd()).cx, 60);

    // An unknown name makes no painter.
    tip->DestroyWindow();
    PutDefault(u"tooltip.renderer", KvUIValue::Text(u"nobody"));
    EXPECT_EQ(SharedToolTip()->GetRenderer(), nullptr);
}

TEST_F(Windows, ToolTipStaysInsideTheWorkArea)
{
    headless::Config config;
    // Adds a second monitor to the right of the first. Its work area ends at 738, 30 pixels above
    // its lower edge.
    config.monitors.push_back(
        MonitorLayout {RECT {1024, 0, 2048, 768}, RECT {1024, 0, 2048, 738}, false});
    headless::Reset(config);
    CKvToolTip* tip = SharedToolTip();
    tip->SetText(u"tip");
    const SIZE size = ClientSize(tip->GetSafeHwnd());
    struct Case {
        const char* name;
        POINT point;
        POINT expected;
    };
    // The tip goes 16 pixels right of and below the point, then is pushed back inside the work
    // area: 730 + 16 = 746 is past 738, so its top becomes 738 less its height. In the last row
    // 1020 + 16 = 1036 is already on the second monitor, yet the tip stays on the first, where the
    // point is.
    const Case cases[] = {
        {"room enough", {100, 100}, {116, 116}},
        {"near the right edge", {1000, 100}, {1024 - size.cx, 116}},
        {"near the bottom edge", {100, 730}, {116, 738 - size.cy}},
        {"on the second monitor", {2040, 10}, {2048 - size.cx, 26}},
        {"left of the second monitor's edge", {1020, 10}, {1024 - size.cx, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tip->PlaceAt(c.point, 16, 16);
        const POINT at = TopLeft(tip->GetSafeHwnd());
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
    }
    EXPECT_NE(GetWindowLongW(tip->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(Windows, ToolTipHandsInputOnToItsTarget)
{
    TestFrame* frame = MakeFrame(u"frame", 300, 200);
    CKvWndSimple* target = MakeChild(frame, u"target", RECT {10, 10, 210, 110});
    SetActiveWindow(frame->GetSafeHwnd());
    CKvToolTip* tip = SharedToolTip();
    tip->SetTarget(target->GetSafeHwnd());
    tip->SetText(u"over the target");
    // With no offset the tip covers the point (55, 52), so the mouse input below lands on the tip
    // and not on the target.
    tip->PlaceAt(POINT {50, 50}, 0, 0);
    tip->SetVisible(true, false, false);
    const auto posted = [&](UINT message) {
        return headless::MessageLog([&](const LoggedMessage& logged) {
            // Counts posted messages only, as the tip passes input on by posting it.
            return logged.window == target->GetSafeHwnd() && logged.message == message
                && !logged.sent;
        });
    };

    headless::StartMessageLog();
    headless::MoveMouse(POINT {55, 52});
    headless::RunUntilIdle();
    ASSERT_EQ(posted(WM_MOUSEMOVE).size(), 1u);
    EXPECT_TRUE(tip->IsVisible());

    headless::Press(headless::Left, true, POINT {55, 52});
    headless::Press(headless::Left, false, POINT {55, 52});
    headless::RunUntilIdle();
    EXPECT_FALSE(tip->IsVisible());
    const auto presses = posted(WM_LBUTTONDOWN);
    ASSERT_EQ(presses.size(), 1u);
    // The target's client point of the same screen point: frame at (10, 10), target at (10, 10).
    EXPECT_EQ(presses[0].lParam, MAKELPARAM(35, 32));
    EXPECT_EQ(GetActiveWindow(), frame->GetSafeHwnd());

    // A target destroyed meanwhile gets nothing, and nothing breaks.
    tip->SetVisible(true, false, false);
    target->DestroyWindow();
    headless::StartMessageLog();
    headless::Press(headless::Left, true, POINT {55, 52});
    headless::Press(headless::Left, false, POINT {55, 52});
    headless::RunUntilIdle();
    EXPECT_FALSE(tip->IsVisible());
    // The press may reach the tip or its label, but no other window may be given it.
    EXPECT_TRUE(headless::MessageLog([&](const LoggedMessage& logged) {
        return logged.message == WM_LBUTTONDOWN && logged.window != tip->GetSafeHwnd()
            && logged.window != tip->GetLabel()->GetSafeHwnd();
    }).empty());
}

TEST_F(Windows, ToolTipDelay)
{
    CKvToolTip tip;
    DestroyUIManager();
    EXPECT_EQ(tip.GetDelay(), 0);
    PutDefault(u"tooltip.timer.delay", KvUIValue::Number(200));
    // The tip keeps the 0 it gave before; a default set later counts for tips made afterwards,
    // such as fresh.
    EXPECT_EQ(tip.GetDelay(), 0);
    CKvToolTip fresh;
    EXPECT_EQ(fresh.GetDelay(), 200);
    fresh.SetDelay(50);
    EXPECT_EQ(fresh.GetDelay(), 50);
}

TEST_F(Windows, ARestingPointerShowsTheComponentsToolTip)
{
    // Comes before SharedToolTip, because a tip does not follow later changes of the default
    // delay.
    PutDefault(u"tooltip.timer.delay", KvUIValue::Number(200));
    TestFrame* frame = MakeFrame(u"frame", 300, 200);
    CKvWndSimple* first = MakeChild(frame, u"first", RECT {0, 0, 100, 50});
    CKvWndSimple* second = MakeChild(frame, u"second", RECT {150, 0, 250, 50});
    first->SetToolTip(u"First tip");
    second->SetToolTip(u"Second tip");
    first->EnableToolTip(true);
    second->EnableToolTip(true);
    CKvToolTip* tip = SharedToolTip();
    const HWND focus = GetFocus();

    headless::MoveMouse(POINT {40, 30});
    // Stops one millisecond short of the 200, so the next step of 1 pins down the exact moment.
    headless::Advance(199);
    EXPECT_FALSE(tip->IsVisible());
    headless::Advance(1);
    ASSERT_TRUE(tip->IsVisible());
    const POINT at = TopLeft(tip->GetSafeHwnd());
    EXPECT_EQ(at.x, 40 + 16);
    EXPECT_EQ(at.y, 30 + 16);
    EXPECT_EQ(tip->GetTarget(), first->GetSafeHwnd());
    WCHAR text[32] {};
    tip->GetLabel()->GetText(text, 32);
    EXPECT_EQ(std::u16string(text), u"First tip");
    // Showing the tip must not take the focus from the window the user is working in.
    EXPECT_EQ(GetFocus(), focus);

    headless::Press(headless::Left, true, POINT {40, 30});
    headless::Press(headless::Left, false, POINT {40, 30});
    headless::RunUntilIdle();
    EXPECT_FALSE(tip->IsVisible());

    // The click hid the tip, so moving to another component has to start a fresh delay and bring
    // that component's own text.
    headless::MoveMouse(POINT {180, 30});
    headless::Advance(200);
    ASSERT_TRUE(tip->IsVisible());
    tip->GetLabel()->GetText(text, 32);
    EXPECT_EQ(std::u16string(text), u"Second tip");
}

} // namespace
} // namespace toolkittest
