/*
 * Drives a toggle button window with mouse and key input and checks its state, pressed look, mouse
 * capture, captions and images. The fixture attaches three observers to one button: a log of mouse
 * events, a log of state changes, and script actions that the recorder keeps by tag. A typical
 * test sets a starting state, clears the logs it will compare, sends input and then checks both
 * the button and the logs. Later tests turn to the settings behind the button, where an off look
 * and an on look hold captions and images of their own.
 */
#include "toolkit/controls/CKvToggleButton.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvImageIcon.h"
#include "tests/toolkit/ControlsFixture.h"
#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/controls/CKvChangeListener.h"
#include "toolkit/core/CKvToggleButtonSettings.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <functional>
#include <memory>
#include <string>

namespace toolkittest {
namespace {

// Writes each mouse event with the button's id, such as "pressed 7". The onPressed hook runs after
// the entry is written and still inside the button's notification, so a test can change the button
// in the middle of a press.
struct ButtonLog : CKvButtonListener {
    CallLog log;
    std::function<void()> onPressed;
    void ButtonPressed(INT id) override
    {
        log.Add("pressed", id);
        if (onPressed)
            onPressed();
    }
    void ButtonReleased(INT id) override { log.Add("released", id); }
    void ButtonDoubleClicked(INT id) override { log.Add("double", id); }
    void ButtonMouseEntered(INT id) override { log.Add("entered", id); }
    void ButtonMouseLeft(INT id) override { log.Add("left", id); }
};

struct ChangeLog : CKvChangeListener {
    CallLog log;
    void Changed(INT id, INT detail, INT value) override
    {
        // The value picks the word and the number joins id and detail: id 7 with detail 0 gives 7
        // * 10 + 0, hence "on 70" or "off 70".
        log.Add(value ? "on" : "off", id * 10 + detail);
    }
};

class ToggleButton : public ToolkitTest {
protected:
    ToggleButton()
    {
        frame = MakeFrame(u"frame", 200, 100);
        button = new CKvToggleButton(7, u"Off", u"On", false);
        button->SetName(KvDuplicateWide(u"toggle"));
        // The button is 50 by 30 pixels, so the client point (5, 5) used by the tests lies inside
        // it and (100, 5) outside.
        button->Create(RECT {10, 10, 60, 40}, frame, WS_CHILD | WS_VISIBLE);
        button->AddButtonListener(&buttons);
        button->AddChangeListener(&changes);
        // The event name doubles as the tag, so Tags() reads as the list of events in the order
        // they fired.
        for (const WCHAR* event : {u"selected", u"deselected"})
            button->AddAction(MakeAction(event, u"Record", event));
    }
    ~ToggleButton() override
    {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }

    // Client points of the button; the frame's client origin is its window's.
    static LPARAM At(INT x, INT y) { return MAKELPARAM(x, y); }
    // SendMessageW returns once the button has handled the message, so a test can check the result
    // at once without running a message loop.
    void Send(UINT message, INT x, INT y, WPARAM keys = 0)
    {
        SendMessageW(button->GetSafeHwnd(), message, keys, At(x, y));
    }
    std::vector<std::u16string> Tags() const
    {
        std::vector<std::u16string> tags;
        for (const Call& call : m_recorder.calls)
            tags.push_back(call.tag);
        return tags;
    }

    TestFrame* frame = nullptr;
    CKvToggleButton* button = nullptr;
    ButtonLog buttons;
    ChangeLog changes;
};

TEST_F(ToggleButton, ClicksFlipUnlessHeldOnWithoutUncheckAble)
{
    struct Case {
        const char* what;
        bool startOn;
        bool uncheckAble;
        bool flipOnPress;
        bool endOn;
        std::vector<std::u16string> events;
    };
    // The fourth row also guards against a double flip: the press turns the button on, and since
    // it is uncheckAble, a second flip at the release would turn it off again and add a
    // "deselected".
    const Case cases[] = {
        {"off flips on at the release", false, true, false, true, {u"selected"}},
        {"on flips off when uncheckAble", true, true, false, false, {u"deselected"}},
        {"on stays on without uncheckAble", true, false, false, true, {}},
        {"flip on press: off flips on at the press", false, true, true, true, {u"selected"}},
        {"flip on press: held on stays on", true, false, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One button serves all rows, so each row must set every property it depends on. Being
        // quiet keeps the change to the starting state from reaching the change listener and the
        // actions.
        button->SetQuiet(true);
        button->SetSelected(c.startOn, false);
        button->SetQuiet(false);
        button->SetUncheckAble(c.uncheckAble);
        button->SetFlipOnPress(c.flipOnPress);
        buttons.log.lines.clear();
        m_recorder.calls.clear();
        Send(WM_LBUTTONDOWN, 5, 5);
        EXPECT_TRUE(button->IsPressed()) << "the pressed look shows while held";
        // The capture must be held between press and release, or a release outside the button
        // would go to another window.
        EXPECT_EQ(GetCapture(), button->GetSafeHwnd());
        Send(WM_LBUTTONUP, 5, 5);
        EXPECT_FALSE(button->IsPressed());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(button->IsSelected(), c.endOn);
        EXPECT_EQ(Tags(), c.events);
        // The mouse events are the same in every row, including those where the state does not
        // flip.
        EXPECT_EQ(buttons.log.lines, (std::vector<std::string> {"pressed 7", "released 7"}));
    }
}

TEST_F(ToggleButton, SpaceOnTheFocusedButtonSwitchesItAsAClickDoes)
{
    struct Case {
        const char* what;
        bool startOn;
        bool uncheckAble;
        bool disabled;
        bool endOn;
        std::vector<std::u16string> events;
        std::vector<std::string> changes;
    };
    // Both disabled rows are uncheckAble, so it is the disabling alone that keeps the state.
    const Case cases[] = {
        {"off switches on", false, true, false, true, {u"selected"}, {"on 70"}},
        {"on switches off when uncheckAble", true, true, false, false, {u"deselected"},
            {"off 70"}},
        {"on stays on without uncheckAble", true, false, false, true, {}, {}},
        {"disabled and off stays off", false, true, true, false, {}, {}},
        {"disabled and on stays on", true, true, true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->SetQuiet(true);
        button->SetSelected(c.startOn, false);
        button->SetQuiet(false);
        button->SetUncheckAble(c.uncheckAble);
        button->SetDisabled(c.disabled);
        ::SetFocus(button->GetSafeHwnd());
        // The key goes to the window with the focus. Without it the rows that expect no change
        // would pass for the wrong reason.
        ASSERT_EQ(::GetFocus(), button->GetSafeHwnd());
        buttons.log.lines.clear();
        changes.log.lines.clear();
        m_recorder.calls.clear();
        // Unlike the mouse messages sent straight to the window, the key is simulated input, so
        // the messages must be run before the state is checked.
        headless::Tap(VK_SPACE);
        headless::RunUntilIdle();
        EXPECT_EQ(button->IsSelected(), c.endOn);
        EXPECT_EQ(Tags(), c.events);
        EXPECT_EQ(changes.log.lines, c.changes);
        EXPECT_TRUE(buttons.log.lines.empty()) << "no press or release: the mouse did nothing";
        EXPECT_FALSE(button->IsPressed());
    }
    // The last row leaves the button disabled.
    button->SetDisabled(false);
}

TEST_F(ToggleButton, DraggingOutAndBackKeepsTheStateUntilAReleaseInside)
{
    Send(WM_LBUTTONDOWN, 5, 5);
    // The point (100, 5) is past the button's width of 50. The move still reaches the button's
    // handler because it is sent to that window directly.
    Send(WM_MOUSEMOVE, 100, 5, MK_LBUTTON);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(GetCapture(), button->GetSafeHwnd()) << "the capture stays during the drag";
    Send(WM_MOUSEMOVE, 6, 6, MK_LBUTTON);
    EXPECT_TRUE(button->IsPressed()) << "back inside: pressed again";
    Send(WM_MOUSEMOVE, 100, 5, MK_LBUTTON);
    Send(WM_LBUTTONUP, 100, 5);
    EXPECT_FALSE(button->IsSelected());
    EXPECT_EQ(GetCapture(), nullptr);
    // A release outside logs no "released"; the final "left 7" is the last the button listener
    // hears of this press.
    EXPECT_EQ(buttons.log.lines,
        (std::vector<std::string> {"pressed 7", "left 7", "entered 7", "left 7"}));
    EXPECT_TRUE(changes.log.lines.empty());
}

TEST_F(ToggleButton, SetSelectedTellsOnlyOnAChangeAndQuietlyNotAtAll)
{
    // Of the four calls, the first and third change the state and are told. The second repeats the
    // state, and the fourth changes it while quiet, which leaves the button on for the click
    // below.
    button->SetSelected(true, false);
    button->SetSelected(true, true);
    button->SetSelected(false, true);
    button->SetQuiet(true);
    button->SetSelected(true, true);
    button->SetQuiet(false);
    EXPECT_TRUE(button->IsSelected());
    EXPECT_EQ(changes.log.lines, (std::vector<std::string> {"on 70", "off 70"}));
    EXPECT_EQ(Tags(), (std::vector<std::u16string> {u"selected", u"deselected"}));

    // A quiet button still tells its button listeners.
    button->SetQuiet(true);
    buttons.log.lines.clear();
    Send(WM_LBUTTONDOWN, 5, 5);
    Send(WM_LBUTTONUP, 5, 5);
    button->SetQuiet(false);
    // Quiet silences the news of the flip, not the flip itself: the click turned the button off,
    // while the change log keeps its two earlier lines.
    EXPECT_FALSE(button->IsSelected());
    EXPECT_EQ(buttons.log.lines, (std::vector<std::string> {"pressed 7", "released 7"}));
    EXPECT_EQ(changes.log.lines.size(), 2u);
}

TEST_F(ToggleButton, TheCaptionIsTheLookInForce)
{
    WCHAR text[16];
    button->GetText(text, 16);
    EXPECT_EQ(std::u16string(text), u"Off");
    button->SetSelected(true, false);
    button->GetText(text, 16);
    EXPECT_EQ(std::u16string(text), u"On");
    // GetSettings follows the state, so a caller that keeps the pointer holds one look's settings
    // even after the button flips.
    EXPECT_EQ(button->GetSettings(), button->GetToggleSettings()->GetOnSettings());
    // Set while the button is on and read after it is switched off. A length of 4 can only be
    // "Both", as "Off" has 3 characters and "On" has 2.
    button->SetText(u"Both", false);
    button->SetSelected(false, false);
    EXPECT_EQ(button->GetTextLength(), 4);
}

// A caption given to only one look (as a skin gives its "text"), then replaced through SetText:
// the look that had none draws the new text as the other does (centred), not at its corner.
TEST_F(ToggleButton, ATextSetLaterKeepsTheCaptionsAlignmentInBothLooks)
{
    auto* tab = new CKvToggleButton(5, nullptr, nullptr, false);
    ASSERT_TRUE(tab->Create(RECT {10, 50, 110, 72}, frame, WS_CHILD | WS_VISIBLE));
    CKvString centred(u"Tab");
    centred.SetFlags(32u | 16u);
    tab->GetToggleSettings()->GetOffSettings()->SetText(&centred, false);
    // The starting point of the test: if the on look already had a caption with flags, the check
    // below would not show that they came from the off look.
    ASSERT_EQ(tab->GetToggleSettings()->GetOnSettings()->GetText(), nullptr);
    tab->SetText(u"Dictionaries", false);
    for (CKvButtonSettings* look :
        {tab->GetToggleSettings()->GetOffSettings(), tab->GetToggleSettings()->GetOnSettings()}) {
        ASSERT_TRUE(look->GetText());
        EXPECT_EQ(std::u16string(look->GetText()->GetText()), u"Dictionaries");
        EXPECT_EQ(look->GetText()->GetFlags(), 32u | 16u);
    }
}

TEST_F(ToggleButton, LookImagesGoToTheLookOfTheirState)
{
    const auto picture = PlainPicture(u"knob", 8, 8, 0x123456);
    CKvToggleButtonSettings* settings = button->GetToggleSettings();

    // The two name parts are joined to "knob". State numbers run through the off look first and
    // the on look from 5, so 7 is the on look's state 2 (7 - 5).
    CKvImageIcon* pressedOn = button->AddLookImage(u"kn", u"ob", 7);
    ASSERT_NE(pressedOn, nullptr);
    EXPECT_EQ(settings->GetOnSettings()->GetStateImage(2), pressedOn);
    EXPECT_EQ(settings->GetOffSettings()->GetStateImage(2), nullptr);

    // State 12 belongs to neither look, so no settings object takes the icon and the caller has to
    // delete it.
    CKvImageIcon* nowhere = button->AddLookImage(u"knob", nullptr, 12);
    ASSERT_NE(nowhere, nullptr) << "loaded, but stored nowhere";
    for (INT state = 0; state < CKvToggleButton::kOnLookStates; ++state) {
        EXPECT_NE(settings->GetOffSettings()->GetStateImage(state), nowhere);
        EXPECT_NE(settings->GetOnSettings()->GetStateImage(state), nowhere);
    }
    delete nowhere;

    // A skin attribute of any length: a name that does not fit is refused whole.
    const std::u16string longName(300, u'k');
    EXPECT_EQ(button->AddLookImage(longName.c_str(), u"", 0), nullptr);
    // Both parts count towards the length: 250 + 6 makes a name of 256 characters.
    EXPECT_EQ(button->AddLookImage(std::u16string(250, u'k').c_str(), u"123456", 0), nullptr);
    EXPECT_EQ(button->AddLookImage(u"missing", nullptr, 0), nullptr);
}

TEST_F(ToggleButton, TheBackgroundImageStaysWithTheButtonWhicheverLookIsInForce)
{
    const auto picture = PlainPicture(u"back", 8, 8, 0x654321);
    auto* first = new CKvImageIcon(u"back", -1, -1, -1, -1);
    EXPECT_TRUE(button->SetBackgroundImage(first));
    EXPECT_EQ(button->GetBackgroundImage(), first);
    EXPECT_EQ(button->GetToggleSettings()->GetBackgroundImage(), first);
    // The image is kept in the toggle settings, above the two looks, which is why switching the
    // state cannot change it.
    EXPECT_EQ(button->GetSettings()->GetBackgroundImage(), nullptr) << "not the off look's";
    button->SetSelected(true, false);
    EXPECT_EQ(button->GetBackgroundImage(), first) << "nor the on look's";

    // A deep copy has an image of its own; the two are freed apart (the sanitizers watch).
    {
        // The copy is deleted at the end of this block, while the button goes on using its own
        // image.
        std::unique_ptr<CKvToggleButton> copy(static_cast<CKvToggleButton*>(button->Clone()));
        ASSERT_NE(copy->GetBackgroundImage(), nullptr);
        EXPECT_NE(copy->GetBackgroundImage(), first);
    }
    // Replacing deletes the image set before; nullptr removes it.
    auto* second = new CKvImageIcon(u"back", 0, 0, 4, 4);
    // From here on first points to a deleted image and must not be used.
    EXPECT_TRUE(button->SetBackgroundImage(second));
    EXPECT_EQ(button->GetBackgroundImage(), second);
    EXPECT_TRUE(button->SetBackgroundImage(nullptr));
    EXPECT_EQ(button->GetBackgroundImage(), nullptr);

    // A shallow settings copy borrows the image; one set on the copy afterwards is its own.
    button->SetBackgroundImage(new CKvImageIcon(u"back", -1, -1, -1, -1));
    CKvWndSettings borrowing(0);
    borrowing.CopyFrom(button->GetToggleSettings(), false, false);
    EXPECT_EQ(borrowing.GetBackgroundImage(), button->GetBackgroundImage());
    // The borrowed image still belongs to the button, so replacing it here must not delete it,
    // unlike the replacement on the button above.
    borrowing.SetBackgroundImage(new CKvImageIcon(u"back", -1, -1, -1, -1));
    EXPECT_NE(borrowing.GetBackgroundImage(), button->GetBackgroundImage());
}

TEST_F(ToggleButton, DisablingDuringThePressStillReleasesTheMouse)
{
    // Disables the button from within its own press notification, after the mouse went down and
    // before it comes up.
    buttons.onPressed = [this] { button->SetDisabled(true); };
    Send(WM_LBUTTONDOWN, 5, 5);
    // Shows that the capture was really taken; otherwise finding none after the release would
    // prove nothing.
    ASSERT_EQ(GetCapture(), button->GetSafeHwnd());
    Send(WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(button->IsSelected()) << "a disabled button does not flip";
}

TEST_F(ToggleButton, ADeepCopyListensAsItself)
{
    // A button that registers itself as its own listener. A plain copy of the listener list would
    // leave the copy reporting to the original, so the pointer to the source has to become a
    // pointer to the copy.
    struct SelfListening : CKvToggleButton, CKvChangeListener {
        SelfListening()
            : CKvToggleButton(3, u"a", u"b", false)
        {
            AddChangeListener(this);
        }
        INT heard = 0;
        void Changed(INT, INT, INT) override { ++heard; }
        CKvCloneable* Clone() const override
        {
            auto* copy = new SelfListening();
            // The constructor has just registered the copy with itself. Taking that out first
            // means that a registration found later must come from CopyFrom.
            copy->RemoveChangeListener(copy);
            copy->CopyFrom(this, true, true);
            copy->CopyFrom(this, true, false);
            return copy;
        }
    } original;
    std::unique_ptr<SelfListening> copy(static_cast<SelfListening*>(original.Clone()));
    copy->SetSelected(true, false);
    // A count of 0 would mean the listener was lost or still pointed at the original.
    EXPECT_EQ(copy->heard, 1);
    EXPECT_EQ(original.heard, 0);
}

// Each look paints its own images: the on look while on, also when it has fewer states than the
// off look (a check box's tick showed the off image before).
TEST_F(ToggleButton, TheBackgroundIsPaintedFromTheLookInForce)
{
    const auto picture = [](const WCHAR* key, std::uint32_t colour) {
        return CKvBufferedImage::CreateFromMemory(
            key, BuildBmp(RgbDib(8, 8, [=](int, int) { return colour; })));
    };
    const auto off = picture(u"toggle-off", 0x00FF00);
    const auto over = picture(u"toggle-over", 0x0000FF);
    const auto on = picture(u"toggle-on", 0xFF0000);
    ASSERT_TRUE(off->IsLoaded() && over->IsLoaded() && on->IsLoaded());
    CKvToggleButtonSettings* settings = button->GetToggleSettings();
    // The last argument is the state number across both looks: 0 and 1 are the off look's normal
    // and mouse-over images, 5 is the on look's normal one.
    ASSERT_TRUE(settings->SetImagePart(new CKvImageIcon(u"toggle-off"), 1, 1, 0));
    ASSERT_TRUE(settings->SetImagePart(new CKvImageIcon(u"toggle-over"), 1, 1, 1));
    ASSERT_TRUE(settings->SetImagePart(new CKvImageIcon(u"toggle-on"), 1, 1, 5));
    settings->GetOffSettings()->SetImageMode(2);
    settings->GetOnSettings()->SetImageMode(2);
    // The one channel that is lit ("r", "g" or "b"); the images may be drawn dimmed.
    const auto pixel = [&] {
        // Forces a repaint, so that the pixel read next shows the current state and not an earlier
        // drawing.
        InvalidateRect(button->GetSafeHwnd(), nullptr, TRUE);
        const std::uint32_t rgb = headless::Pixel(button->GetSafeHwnd(), POINT {2, 2});
        const std::uint32_t red = rgb >> 16 & 0xFF, green = rgb >> 8 & 0xFF, blue = rgb & 0xFF;
        // Tests for a lit channel instead of an exact value, since dimming changes the strength.
        // Any mixture falls through to the number, which then shows in the failure message.
        if (red > 0 && green == 0 && blue == 0)
            return std::string("r");
        if (green > 0 && red == 0 && blue == 0)
            return std::string("g");
        if (blue > 0 && red == 0 && green == 0)
            return std::string("b");
        return std::to_string(rgb);
    };
    EXPECT_EQ(pixel(), "g");
    button->SetSelected(true, true);
    EXPECT_EQ(pixel(), "r");
    // The mouse over a button that is on: the on look has no such state and keeps its normal one.
    button->SetMouseOver(true);
    EXPECT_EQ(pixel(), "r");
    // The mouse still counts as over the button, so the off look shows its mouse-over image (blue)
    // and not its normal one (green).
    button->SetSelected(false, true);
    EXPECT_EQ(pixel(), "b");
}

} // namespace
} // namespace toolkittest
