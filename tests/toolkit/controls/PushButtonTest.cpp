/*
 * Drives one push button with simulated mouse and keyboard input and with clicks made by code,
 * then checks what it reports, its state, its pixels and its window shape. The button reports over
 * two channels that are compared separately: actions, whose tags are read back through Events(),
 * and listener calls, which ButtonLog keeps as text such as "pressed 7". SetUp parks the pointer
 * outside the frame, so the first move onto the button counts as entering it. The table-driven
 * tests reuse the same button, so each round clears both logs before it acts.
 */
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColorCache.h"
#include "platform/gdi/Gdi.h"
#include "platform/headless/Headless.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/core/CKvButtonSettings.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <functional>

namespace toolkittest {
namespace {

// Pixels read back as 0xRRGGBB, so red sits in the high byte, the reverse of a COLORREF.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

class ButtonLog : public CKvButtonListener {
public:
    void ButtonPressed(INT id) override { Add("pressed", id); }
    void ButtonReleased(INT id) override { Add("released", id); }
    void ButtonDoubleClicked(INT id) override { Add("double", id); }
    void ButtonMouseEntered(INT id) override { Add("entered", id); }
    void ButtonMouseLeft(INT id) override { Add("left", id); }

    std::vector<std::string> calls;
    // Runs inside the notification, right after the call is logged, so a test can post messages
    // while the click is still in progress.
    std::function<void(const std::string&)> during;

private:
    void Add(const std::string& what, INT id)
    {
        calls.push_back(what + " " + std::to_string(id));
        if (during)
            during(what);
    }
};

// A frame at (100, 100) with the button at (10, 10)-(90, 40) and a plain label beside it at
// (100, 10)-(150, 40); screen points below are the frame's client points plus 100.
class PushButton : public ToolkitTest {
protected:
    static constexpr POINT kInside {130, 125};
    static constexpr POINT kOnLabel {220, 125};

    void SetUp() override
    {
        PutInputDefaults();
        frame = MakeRecordingFrame(u"frame");
        ASSERT_NE(frame, nullptr);
        label = MakeRecordingChild(frame, u"label", RECT {100, 10, 150, 40});
        ASSERT_NE(label, nullptr);
        button = new CKvPushButton(7, u"OK");
        button->SetName(KvDuplicateWide(u"button"));
        // Each action carries its event's name as its tag, so Events() can be compared directly
        // with a list of event names.
        for (const WCHAR* event :
            {u"pushButtonDown", u"pushButtonUp", u"pushButtonDblClk", u"selected", u"deselected"})
            button->AddAction(MakeAction(event, u"Record", event));
        ASSERT_TRUE(button->Create(RECT {10, 10, 90, 40}, frame, WS_CHILD | WS_VISIBLE));
        button->AddButtonListener(&listener);
        headless::MoveMouse(POINT {5, 5});
        headless::RunUntilIdle();
    }

    std::vector<std::u16string> Events() const
    {
        std::vector<std::u16string> tags;
        for (const Call& call : m_recorder.calls)
            tags.push_back(call.tag);
        return tags;
    }

    static void Move(POINT point)
    {
        headless::MoveMouse(point);
        headless::RunUntilIdle();
    }
    static void Down(POINT point)
    {
        // Moving first and draining the queue lets the button see the pointer arrive before the
        // press, which is why "entered 7" precedes "pressed 7".
        Move(point);
        headless::Press(headless::Left, true, point);
        headless::RunUntilIdle();
    }
    static void Up(POINT point)
    {
        Move(point);
        headless::Press(headless::Left, false, point);
        headless::RunUntilIdle();
    }

public:
    // Public because a case's lambda reaches the button through a PushButton&, and a derived test
    // class may not use protected members through a reference to its base.
    RecordingWnd* frame = nullptr;
    RecordingWnd* label = nullptr;
    CKvPushButton* button = nullptr;
    ButtonLog listener;
};

TEST_F(PushButton, MouseClicksCountOnlyWhenPressAndReleaseStayOnTheButton)
{
    struct Case {
        const char* what;
        std::function<void(PushButton&)> steps;
        std::vector<std::u16string> events;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"press and release inside",
            [](PushButton&) {
                Down(kInside);
                Up(kInside);
            },
            {u"pushButtonDown", u"pushButtonUp"}, {"entered 7", "pressed 7", "released 7"}},
        {"release outside after moving out",
            [](PushButton&) {
                Down(kInside);
                Up(kOnLabel);
            },
            {u"pushButtonDown"}, {"entered 7", "pressed 7", "left 7"}},
        {"a release reported outside the button",
            [](PushButton& test) {
                Down(kInside);
                // The button is 80 pixels wide, so x = 200 lies outside it. The point in the
                // message decides, although the pointer itself has not left.
                test.button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
            },
            {u"pushButtonDown"}, {"entered 7", "pressed 7"}},
        {"dragged off, then a press on the label released over the button",
            [](PushButton&) {
                Down(kInside);
                Up(kOnLabel);
                // This press belongs to the label, so the release over the button adds just a
                // second "entered 7": a click needs its own press on the button.
                Down(kOnLabel);
                Up(kInside);
            },
            {u"pushButtonDown"}, {"entered 7", "pressed 7", "left 7", "entered 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder.calls.clear();
        listener.calls.clear();
        c.steps(*this);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(listener.calls, c.calls);
        EXPECT_FALSE(button->IsPressed());
        Move(POINT {5, 5});
        headless::Advance(1000); // the next press is not a double click
    }
}

TEST_F(PushButton, CheckAbleButtonsFlipOnClicksDoubleClicksAndSpace)
{
    button->GetButtonSettings()->SetFlags(true, false);
    // Each of the two clicks reports its flip between the push event and the release event. The
    // flips cancel out, so the button ends deselected.
    headless::DoubleClick(kInside);
    headless::RunUntilIdle();
    EXPECT_EQ(Events(),
        (std::vector<std::u16string> {u"pushButtonDown", u"selected", u"pushButtonUp",
            u"pushButtonDblClk", u"deselected", u"pushButtonUp"}));
    EXPECT_FALSE(button->IsSelected());

    struct Case {
        const char* what;
        bool checkAble;
        std::vector<std::u16string> events;
        bool selectedAfter;
    };
    const Case cases[] = {
        {"checkAble", true, {u"selected"}, true},
        {"plain", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->GetButtonSettings()->SetFlags(c.checkAble, false);
        // The checkAble round leaves the button pressed and selected, so the pressed state is
        // reset before the plain round expects both to be false.
        button->SetPressed(false);
        ::SetFocus(button->GetSafeHwnd());
        m_recorder.calls.clear();
        listener.calls.clear();
        // Space on a check-able button gives just the selection event, without push events or
        // listener calls, and the pressed state follows the selection.
        headless::Tap(VK_SPACE);
        headless::RunUntilIdle();
        EXPECT_EQ(Events(), c.events);
        EXPECT_TRUE(listener.calls.empty());
        EXPECT_EQ(button->IsSelected(), c.selectedAfter);
        EXPECT_EQ(button->IsPressed(), c.selectedAfter);
    }
}

TEST_F(PushButton, OneEnterIsOneClick)
{
    struct Case {
        const char* what;
        bool isDefault;
    };
    for (const Case& c : {Case {"focused default button", true}, Case {"plain button", false}}) {
        SCOPED_TRACE(c.what);
        button->SetDefaultButton(c.isDefault);
        ::SetFocus(button->GetSafeHwnd());
        m_recorder.calls.clear();
        listener.calls.clear();
        // A focused default button could answer Enter twice, as the focused control and as the
        // frame's default; one press and one release must come out.
        headless::Tap(VK_RETURN);
        headless::RunUntilIdle();
        EXPECT_EQ(Events(), (std::vector<std::u16string> {u"pushButtonDown", u"pushButtonUp"}));
        EXPECT_EQ(listener.calls, (std::vector<std::string> {"pressed 7", "released 7"}));
    }

    // Without the role there is no fall-back to the frame's default button.
    button->SetDefaultButton(false);
    m_recorder.calls.clear();
    button->PressDefaultButton(TRUE);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PushButton, QuietButtonsAndListeners)
{
    button->AddButtonListener(&listener);
    EXPECT_EQ(button->GetButtonListeners().size(), 1u);
    button->GetButtonSettings()->SetFlags(true, false);
    // Quiet silences both channels but not the effect of the click: the check-able button still
    // becomes selected.
    button->SetQuiet(true);
    Down(kInside);
    Up(kInside);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(button->IsSelected());

    button->SetQuiet(false);
    // The quiet click has already selected the button, yet both calls report again: the event
    // follows the call, not a change of state.
    button->SetSelected(true, false);
    button->SetSelected(true, false);
    EXPECT_EQ(Events(), (std::vector<std::u16string> {u"selected", u"selected"}));
    button->SetDisabled(true);
    button->SetSelected(false, true);
    EXPECT_TRUE(button->IsSelected());
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(PushButton, ClickByCodeSurvivesItsButtonBeingDestroyed)
{
    // The close is posted during the click and dispatched by the click's own message pump.
    listener.during = [this](const std::string& what) {
        if (what == "pressed")
            PostMessageW(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    };
    // The handle is read first because the click destroys the window. Afterwards the test uses the
    // handle and the two logs, not the button.
    const HWND window = button->GetSafeHwnd();
    button->DoClick();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(listener.calls, std::vector<std::string> {"pressed 7"});
    EXPECT_EQ(Events(), std::vector<std::u16string> {u"pushButtonDown"});
}

TEST_F(PushButton, ClickByCodeIgnoresAClickQueuedInsideIt)
{
    listener.during = [this](const std::string& what) {
        // Character 13 is Enter. Posted while the button is down, it must not add a second press
        // and release to the running click.
        if (what == "pressed")
            PostMessageW(button->GetSafeHwnd(), WM_CHAR, 13, 1);
    };
    button->DoClick();
    headless::RunUntilIdle();
    EXPECT_EQ(listener.calls, (std::vector<std::string> {"pressed 7", "released 7"}));
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(PushButton, PressedAndNormalLooksAreDifferentPixels)
{
    // State 0 is the normal look and 2 the pressed one. The second argument is the foreground,
    // left null here, and the third the background.
    button->SetColor(0, nullptr, GetColorRGB(255, 0, 0));
    button->SetColor(2, nullptr, GetColorRGB(0, 0, 255));
    button->GetSettings()->SetStateBit(0);
    button->GetSettings()->SetStateBit(2);
    button->InvalidateWindow(true);
    const POINT corner {75, 25}; // clear of the caption
    EXPECT_EQ(headless::Pixel(button->GetSafeHwnd(), corner), kRed);
    Down(kInside);
    EXPECT_EQ(headless::Pixel(button->GetSafeHwnd(), corner), kBlue);
    Up(kInside);
    EXPECT_EQ(headless::Pixel(button->GetSafeHwnd(), corner), kRed);
}

TEST_F(PushButton, StateImagesShapeTheButtonAndItsCutCornersPassClicksThrough)
{
    // Both looks fill the button's 80 x 30; magenta (the top-left pixel's colour) is clear. The
    // normal look cuts 10 x 10 off each corner, the pressed look keeps only the band y 10..20.
    const auto picture = [](const WCHAR* key, std::function<bool(int, int)> opaque) {
        return CKvBufferedImage::CreateFromMemory(key, BuildBmp(RgbDib(80, 30, [&](int x, int y) {
            return opaque(x, y) ? 0x000000u : 0xFF00FFu;
        })));
    };
    const auto normal = picture(
        u"button-normal", [](int x, int y) { return (x >= 10 && x < 70) || (y >= 10 && y < 20); });
    const auto pressed = picture(u"button-pressed", [](int, int y) { return y >= 10 && y < 20; });
    ASSERT_TRUE(normal->IsLoaded());
    ASSERT_TRUE(pressed->IsLoaded());
    CKvButtonSettings* settings = button->GetButtonSettings();
    // The images are found by the keys given to CreateFromMemory, and they use the same state
    // numbers as the colours: 0 for normal, 2 for pressed.
    ASSERT_TRUE(settings->SetImagePartByName(u"button-normal", 0, -1, -1));
    ASSERT_TRUE(settings->SetImagePartByName(u"button-pressed", 2, -1, -1));
    settings->SetThirdFlag(true);
    button->SetStateBits(CKvPushButton::kUseShape);
    button->ApplyStateShape();
    headless::RunUntilIdle();

    const auto inShape = [this](POINT at) {
        // GetWindowRgn copies into a region that must already exist, and returns ERROR when the
        // window has none, so an unshaped button contains no point here.
        const HRGN region = CreateRectRgn(0, 0, 0, 0);
        const bool inside = GetWindowRgn(button->GetSafeHwnd(), region) != ERROR
            && PtInRegion(region, at.x, at.y) != FALSE;
        DeleteObject(region);
        return inside;
    };
    const POINT top {40, 5}; // opaque in the normal look only
    EXPECT_TRUE(inShape(top));
    EXPECT_FALSE(inShape(POINT {2, 2}));

    struct Case {
        const char* what;
        POINT screen;
        std::vector<std::string> framePresses;
        std::vector<std::string> calls;
        std::vector<std::u16string> events;
    };
    // Taking 100 off gives the frame's point, and another 10 the button's: (187, 137) is (87, 37)
    // in the frame and (77, 27) in the button. That is right of x = 70 and below the band, so the
    // frame gets the press.
    const Case cases[] = {
        {"the cut top-left corner", {112, 112}, {"LButtonDown 1 12,12"}, {}, {}},
        {"the cut bottom-right corner", {187, 137}, {"LButtonDown 1 87,37"}, {}, {}},
        {"the opaque middle", {150, 125}, {}, {"entered 7", "pressed 7"}, {u"pushButtonDown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->log.clear();
        m_recorder.calls.clear();
        listener.calls.clear();
        Down(c.screen);
        EXPECT_EQ(frame->Only("LButtonDown"), c.framePresses);
        EXPECT_EQ(listener.calls, c.calls);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(button->IsPressed(), !c.calls.empty());
        if (button->IsPressed()) {
            // The pressed look's shape replaces the normal one while the button is down.
            EXPECT_FALSE(inShape(top));
            EXPECT_TRUE(inShape(POINT {2, 15}));
        }
        Up(c.screen);
        EXPECT_FALSE(button->IsPressed());
        EXPECT_TRUE(inShape(top));
        Move(POINT {5, 5});
        headless::Advance(1000);
    }
}

TEST_F(PushButton, CaptionThroughTheTextModel)
{
    CKvTextDataModel* text = button->AsTextDataModel();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextLength(), 2);
    text->SetText(u"Cancel", true);
    // Room for four characters including the terminator, so "Cancel" is cut to "Can".
    WCHAR buffer[4];
    text->GetText(buffer, 4);
    EXPECT_EQ(Text(buffer), u"Can");
    text->AppendText(u"x", u",");
    const KvWideText whole(text->GetTextCopy());
    EXPECT_EQ(Text(whole.get()), u"Cancel");

    std::unique_ptr<CKvPushButton> copy(static_cast<CKvPushButton*>(button->Clone()));
    // A clone keeps the id and the listener list but has no window yet.
    EXPECT_EQ(copy->GetButtonListeners(), button->GetButtonListeners());
    EXPECT_EQ(copy->GetId(), 7);
    EXPECT_EQ(copy->GetSafeHwnd(), nullptr);
}

} // namespace
} // namespace toolkittest
