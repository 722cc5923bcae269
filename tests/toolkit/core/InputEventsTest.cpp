/*
 * Drives toolkit windows with mouse, keyboard, timer, activation, size and move input and compares
 * what comes out: fired actions, listener calls, focus, capture, visibility and the running
 * tooltip timer. Tests either send a message straight to one window, which is handled before the
 * call returns, or inject input through the headless platform and have it delivered by
 * RunUntilIdle. Actions added by Listen report to the fixture's m_recorder, whose calls hold a tag
 * and the script variables named in watched. A test therefore fills watched before the input and
 * clears calls just before the step it checks. The ToolTipTimer and Keys fixtures build their
 * window trees on top of InputEvents.
 */
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBorderI.h"
#include "platform/gdi/Gdi.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/core/KvToolkitState.h"

#include <algorithm>
#include <initializer_list>

namespace toolkittest {
namespace {

// Timer id that marks the tooltip delay; handlers see it in nTimerID as the text 2001.
constexpr UINT_PTR kToolTipTimer = 2001;

// Base of the fixtures below. Its SetUp puts the input defaults in place before a test makes its
// windows, so a derived SetUp calls it first.
class InputEvents : public ToolkitTest {
protected:
    void SetUp() override { PutInputDefaults(); }

    // One recording action per event, tagged "<component> <event>".
    static void Listen(CKvContainer* component, std::initializer_list<const WCHAR*> events)
    {
        for (const WCHAR* event : events) {
            // The name is read here, once, so a component needs its name before Listen is called
            // on it. The name in the tag lets one recorder serve several components.
            const std::u16string tag = Text(component->GetName()) + u" " + event;
            component->AddAction(MakeAction(event, u"Record", tag.c_str()));
        }
    }

    std::vector<std::u16string> Tags() const { return TagsOf(m_recorder); }

    // Looks the default up anew on each call, so it shows the changes that mouse and key handling
    // make during a test.
    static INT DrawMode() { return FindUIDefault(u"ui.focus.draw").AsNumber(); }
};

// Sends nine mouse messages straight to a child in four set-ups: enabled or disabled, with two
// separate listeners or one in both roles. A left button message fires a general event and a left
// one, while right and middle messages fire just their own.
TEST_F(InputEvents, MouseButtonsTellListenersAndFireEvents)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 20, 60, 60});
    Listen(child,
        {u"buttonDown", u"lButtonDown", u"buttonUp", u"lButtonUp", u"buttonDblClk",
            u"lButtonDblClk", u"rButtonDown", u"rButtonUp", u"rButtonDblClk", u"mButtonDown",
            u"mButtonUp", u"mButtonDblClk"});
    // Two recorders, so that the component's own listener and the application-wide one can be told
    // apart.
    MouseRecorder own;
    MouseRecorder application;
    // The rows follow each other at once: no triple clicks here.
    GetUIManager()->GetDefaults()->Put(u"system.mouse.doubleClickTime", KvUIValue::Number(0));

    struct Case {
        const char* what;
        UINT message;
        std::vector<std::u16string> enabled;
        // Double clicks still reach listeners and actions while the component is disabled; presses
        // and releases do not.
        bool firesWhenDisabled;
    };
    const Case cases[] = {
        {"left press", WM_LBUTTONDOWN, {u"child buttonDown", u"child lButtonDown"}, false},
        {"left release", WM_LBUTTONUP, {u"child buttonUp", u"child lButtonUp"}, false},
        {"left double", WM_LBUTTONDBLCLK, {u"child buttonDblClk", u"child lButtonDblClk"}, true},
        {"right press", WM_RBUTTONDOWN, {u"child rButtonDown"}, false},
        {"right release", WM_RBUTTONUP, {u"child rButtonUp"}, false},
        {"right double", WM_RBUTTONDBLCLK, {u"child rButtonDblClk"}, true},
        {"middle press", WM_MBUTTONDOWN, {u"child mButtonDown"}, false},
        {"middle release", WM_MBUTTONUP, {u"child mButtonUp"}, false},
        {"middle double", WM_MBUTTONDBLCLK, {u"child mButtonDblClk"}, true},
    };
    for (const bool disabled : {false, true}) {
        for (const bool sameListener : {false, true}) {
            child->SetDisabled(disabled);
            child->SetMouseListener(&own);
            SetAppMouseListener(sameListener ? &own : &application);
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << (disabled ? " disabled" : "")
                                                << (sameListener ? " one listener" : ""));
                if (c.message == WM_LBUTTONUP) // the press went down here
                    SendMessageW(child->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
                // Cleared after the preparatory press, so that the message under test is the one
                // counted.
                m_recorder.calls.clear();
                own.calls.clear();
                application.calls.clear();
                SendMessageW(child->GetSafeHwnd(), c.message, 0, MAKELPARAM(1, 2));
                const bool fires = !disabled || c.firesWhenDisabled;
                EXPECT_EQ(Tags(), fires ? c.enabled : std::vector<std::u16string> {});
                // Listeners get screen coordinates. The frame's client area starts at (100, 100)
                // and the child at (10, 20) in it, so the sent point (1, 2) is expected as
                // 111,122.
                const std::vector<std::string> told = fires
                    ? std::vector<std::string> {"child button " + std::to_string(c.message)
                        + " 111,122"}
                    : std::vector<std::string> {};
                EXPECT_EQ(own.calls, told);
                // With one object in both roles, own already holds the call and application stays
                // empty: a shared listener is told once, not twice.
                EXPECT_EQ(application.calls, sameListener ? std::vector<std::string> {} : told);
            }
        }
    }
    // own is a local variable, so the child must let go of it before the test returns.
    child->SetMouseListener(nullptr);
}

// Checks where a left press puts the focus, and that buttonUp fires on a component just when that
// component also took the press.
TEST_F(InputEvents, LeftPressMovesTheFocusAndReleaseNeedsThePress)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* panel = MakeRecordingChild(frame, u"panel", RECT {0, 0, 200, 150});
    // plain stays without focus traversal, so a press on it has to look further up and find panel.
    RecordingWnd* plain = MakeRecordingChild(panel, u"plain", RECT {0, 0, 50, 20});
    RecordingWnd* field = MakeRecordingChild(panel, u"field", RECT {0, 30, 50, 50});
    RecordingWnd* locked = MakeRecordingChild(panel, u"locked", RECT {0, 60, 50, 80});
    panel->SetFocusTraversable(true);
    field->SetFocusTraversable(true);
    locked->SetFocusTraversable(true);
    locked->SetDisabled(true);
    Listen(field, {u"buttonUp"});

    struct Case {
        const char* what;
        RecordingWnd* pressed;
        RecordingWnd* focused;
    };
    // The rows share the focus and depend on their order: locked expects panel because the row
    // before it left the focus there.
    const Case cases[] = {
        {"a focus-traversable component takes it", field, field},
        {"else its nearest focus-traversable ancestor", plain, panel},
        {"a disabled component moves nothing", locked, panel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageW(c.pressed->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0);
        EXPECT_EQ(GetFocus(), c.focused->GetSafeHwnd());
    }
    // Pressed on one component, released over another: nothing fires there.
    SendMessageW(field->GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
    // Moves the press to plain, so the release sent to field next belongs to a gesture that field
    // did not start.
    SendMessageW(plain->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0);
    m_recorder.calls.clear();
    SendMessageW(field->GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(m_recorder.calls.empty());
    // The press and release of one gesture.
    headless::Click(POINT {110, 140});
    // The click at screen (110, 140) is (10, 40) in panel, inside field, which spans y 30 to 50.
    // It is queued input, so nothing has fired until this call delivers it.
    headless::RunUntilIdle();
    EXPECT_EQ(Tags(), (std::vector<std::u16string> {u"field buttonUp"}));
}

// While help tracking runs, a press gives no focus and fires no buttonDown. The release fires
// onHelpCSH with the child's help id instead, and then tracking and the mouse capture end.
TEST_F(InputEvents, HelpTrackingTakesThePressAndEndsAtTheRelease)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 10, 60, 60});
    child->SetFocusTraversable(true);
    child->SetHelpId(u"topic7");
    Listen(child, {u"buttonDown", u"buttonUp"});
    // onHelpCSH is added to the script object and not to a component, so its tag is the bare word
    // help.
    m_script.AddAction(MakeAction(u"onHelpCSH", u"Record", u"help"));
    m_recorder.watched = {u"helpIDString"};
    // Tracking is expected to put the capture on the main object, so frame is set before
    // StartHelpTracking.
    m_script.SetMainObject(frame);
    m_script.StartHelpTracking();
    ASSERT_TRUE(m_script.IsHelpTracking());
    EXPECT_EQ(GetCapture(), frame->GetSafeHwnd());

    // Screen (120, 120) is the child's (10, 10), so the real pointer position agrees with the
    // point in the messages sent below.
    headless::MoveMouse(POINT {120, 120});
    headless::RunUntilIdle();
    SendMessageW(child->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_NE(GetFocus(), child->GetSafeHwnd());
    EXPECT_TRUE(m_recorder.calls.empty());
    SendMessageW(child->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"help"}));
    EXPECT_EQ(m_recorder.calls[0].variables[u"helpIDString"], u"topic7");
    EXPECT_FALSE(m_script.IsHelpTracking());
    EXPECT_EQ(GetCapture(), nullptr);
    // Variables set for an event live just as long as its handlers run. Afterwards the lookup
    // gives null, which is why the recorder has to copy their values during the call.
    EXPECT_EQ(m_script.GetVariable(u"helpIDString"), nullptr);
    // Leaves the script object without a pointer to this test's frame.
    m_script.SetMainObject(nullptr);
}

// Follows ui.focus.draw through its values: 1 at the start, 0 after a right press, 2 after Tab.
// Once it is 2, a further press does not lower it.
TEST_F(InputEvents, PressesTurnFocusMarksOffAndTabOn)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* first = MakeRecordingChild(frame, u"first");
    RecordingWnd* second = MakeRecordingChild(frame, u"second", RECT {0, 30, 50, 50});
    first->SetFocusTraversable(true);
    second->SetFocusTraversable(true);
    // The qualified name takes CKvContainer's own SetFocus, even where a derived class declares
    // another function of that name.
    first->CKvContainer::SetFocus();
    ASSERT_EQ(DrawMode(), 1);
    SendMessageW(first->GetSafeHwnd(), WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(DrawMode(), 0);
    headless::Tap(VK_TAB);
    headless::RunUntilIdle();
    EXPECT_EQ(DrawMode(), 2);
    EXPECT_EQ(GetFocus(), second->GetSafeHwnd());
    // Shift stays down over the whole tap, which turns Tab round: the focus goes back from second
    // to first.
    headless::Key(VK_SHIFT, true);
    headless::Tap(VK_TAB);
    headless::Key(VK_SHIFT, false);
    headless::RunUntilIdle();
    EXPECT_EQ(GetFocus(), first->GetSafeHwnd());
    // Mode 2 stays through a press.
    SendMessageW(first->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(DrawMode(), 2);
}

// Fixture for the tooltip delay: a shared tooltip window and two children with tooltips, side by
// side with a gap between them. The frame starts at the screen's origin, so the pointer at (10,
// 10) is over first and at (160, 10) over second.
class ToolTipTimer : public InputEvents {
protected:
    void SetUp() override
    {
        InputEvents::SetUp();
        m_toolTip = new CKvWndSimple(0, nullptr);
        // Made without WS_VISIBLE, since a tooltip that is already showing keeps the timer from
        // starting.
        ASSERT_TRUE(m_toolTip->CreateEx(
            WS_EX_TOOLWINDOW, u"", u"", WS_POPUP, RECT {0, 0, 30, 10}, nullptr));
        // Without a shared tooltip window no timer starts at all, so this has to come before the
        // pointer moves.
        SetSharedToolTip(m_toolTip);
        m_frame = MakeRecordingFrame(u"frame", RECT {0, 0, 300, 200});
        m_first = MakeRecordingChild(m_frame, u"first", RECT {0, 0, 100, 100});
        m_second = MakeRecordingChild(m_frame, u"second", RECT {150, 0, 250, 100});
        m_first->EnableToolTip(true);
        m_second->EnableToolTip(true);
        m_recorder.watched = {u"nTimerID"};
        // Just the first child listens; a timer that fires on the second leaves no trace in the
        // recorder.
        Listen(m_first, {u"onTimer"});
    }

    // The fixture shares its name with a global function, and the leading :: picks the function.
    // The record it returns names the window and id of the running timer; id 0 means that none
    // runs.
    static KvToolTipTimer Running() { return ::ToolTipTimer(); }

    CKvWndSimple* m_toolTip = nullptr;
    RecordingWnd* m_frame = nullptr;
    RecordingWnd* m_first = nullptr;
    RecordingWnd* m_second = nullptr;
};

TEST_F(ToolTipTimer, RestingForTheDelayFiresIt)
{
    headless::MoveMouse(POINT {10, 10});
    headless::RunUntilIdle(); // runs until only the timer is left
    EXPECT_EQ(Running().window, m_first->GetSafeHwnd());
    EXPECT_EQ(Running().id, kToolTipTimer);
    headless::Advance(150);
    headless::MoveMouse(POINT {12, 12}); // a move restarts it
    // If the move had not restarted the delay, 150 + 150 = 300 would have passed and the timer
    // would have fired. Counted from the move, 150 is still too short, while 150 + 60 = 210 is
    // enough.
    headless::Advance(150);
    EXPECT_TRUE(m_recorder.calls.empty());
    headless::Advance(60);
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"first onTimer"}));
    EXPECT_EQ(m_recorder.calls[0].variables[u"nTimerID"], u"2001");
    EXPECT_EQ(Running().id, 0u);
    headless::Advance(1000); // killed: it fires once
    EXPECT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_script.GetVariable(u"nTimerID"), nullptr);
}

// Moving on to another component stops the first one's timer and starts one for the new window.
TEST_F(ToolTipTimer, MovingOnKillsTheFirstWindowsTimer)
{
    headless::MoveMouse(POINT {10, 10});
    headless::RunUntilIdle();
    headless::MoveMouse(POINT {160, 10});
    headless::RunUntilIdle();
    EXPECT_EQ(Running().window, m_second->GetSafeHwnd());
    // KillTimer returns zero when the window has no such timer, so this asks the platform itself
    // and not just the toolkit's record.
    EXPECT_FALSE(KillTimer(m_first->GetSafeHwnd(), kToolTipTimer));
    // Long enough for the delay to pass. The second child's timer may fire meanwhile, unheard.
    headless::Advance(500);
    EXPECT_TRUE(m_recorder.calls.empty()); // nothing fired on the first
}

// A press, a wheel turn and leaving the component must each stop a running timer. The rows share
// one window tree, so each starts by resting the pointer at (10, 10) again.
TEST_F(ToolTipTimer, PressWheelAndLeaveKillIt)
{
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a press",
            [] {
                headless::Press(headless::Left, true, POINT {12, 12});
            }},
        {"the wheel",
            [] {
                headless::Wheel(120, POINT {12, 12});
            }},
        {"a leave",
            [] {
                // (120, 150) lies below both children, which end at y 100, so the pointer rests on
                // the bare frame, which has no tooltip enabled here.
                headless::MoveMouse(POINT {120, 150});
            }},
    };
    // Windows sends wheel messages to the window with the focus, so first needs it before the
    // wheel row can reach it.
    m_first->CKvContainer::SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::MoveMouse(POINT {10, 10});
        headless::RunUntilIdle();
        // The timer has to be running here, or the checks after the act would pass without proving
        // anything.
        ASSERT_NE(Running().id, 0u);
        c.act();
        headless::RunUntilIdle();
        // Lets go of the button that the press row holds down, so the next row starts with it up.
        // In the other rows no press came before.
        headless::Press(headless::Left, false, POINT {12, 12});
        EXPECT_EQ(Running().id, 0u);
        EXPECT_FALSE(KillTimer(m_first->GetSafeHwnd(), kToolTipTimer));
    }
}

TEST_F(ToolTipTimer, NoTimerWhileTheTooltipShowsOrIsMissing)
{
    m_toolTip->SetVisible(true, false, false);
    headless::MoveMouse(POINT {10, 10});
    headless::RunUntilIdle();
    EXPECT_EQ(Running().id, 0u);
    // Hidden again, so that the missing shared tooltip is the one reason left for no timer. The
    // move to (11, 11) is a new one and gives the toolkit a fresh chance to start it.
    m_toolTip->SetVisible(false, false, false);
    SetSharedToolTip(nullptr);
    headless::MoveMouse(POINT {11, 11});
    headless::RunUntilIdle();
    EXPECT_EQ(Running().id, 0u);
}

// The timer is set past the toolkit, whose record knows nothing of it. Its message must still kill
// the timer and fire onTimer.
TEST_F(ToolTipTimer, TimerMessageWithoutARecordedTimer)
{
    SetTimer(m_first->GetSafeHwnd(), kToolTipTimer, 100, nullptr);
    // Sent by hand, so the test does not have to let the 100 pass.
    SendMessageW(m_first->GetSafeHwnd(), WM_TIMER, kToolTipTimer, 0);
    EXPECT_FALSE(KillTimer(m_first->GetSafeHwnd(), kToolTipTimer));
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"first onTimer"}));
    EXPECT_EQ(m_recorder.calls[0].variables[u"nTimerID"], u"2001");
}

// Fixture for the keyboard tests: field has the focus and sits in panel, and target is panel's
// sibling, the window an accelerator record will name. onAccelerator is heard on the script
// object, tagged application, and on target, so the tag tells which of the two a chord reached.
class Keys : public InputEvents {
protected:
    void SetUp() override
    {
        InputEvents::SetUp();
        m_frame = MakeRecordingFrame(u"frame");
        m_panel = MakeRecordingChild(m_frame, u"panel", RECT {0, 0, 200, 150});
        m_field = MakeRecordingChild(m_panel, u"field", RECT {0, 0, 50, 20});
        m_target = MakeRecordingChild(m_frame, u"target", RECT {0, 160, 50, 180});
        m_field->CKvContainer::SetFocus();
        m_recorder.watched = {u"nKey", u"nCmd", u"nChar"};
        m_script.AddAction(MakeAction(u"onAccelerator", u"Record", u"application"));
        Listen(m_target, {u"onAccelerator"});
    }

    // Holds the modifiers down around the tap, since the key must arrive while they are still
    // down, and delivers the input once they are up again.
    static void Chord(const std::vector<UINT>& held, UINT key)
    {
        for (UINT modifier : held)
            headless::Key(modifier, true);
        headless::Tap(key);
        for (UINT modifier : held)
            headless::Key(modifier, false);
        headless::RunUntilIdle();
    }

    RecordingWnd* m_frame = nullptr;
    RecordingWnd* m_panel = nullptr;
    RecordingWnd* m_field = nullptr;
    RecordingWnd* m_target = nullptr;
};

// With no accelerator record, Ctrl+C fires on the application. Once panel holds a record for C,
// the chord goes to the record's target with the record's command. A disabled target, Alt held as
// well, or Space as the key fires nothing, not even on the application.
TEST_F(Keys, CtrlAcceleratorsFireOnTheirTarget)
{
    struct Row {
        const char* what;
        std::vector<UINT> held;
        UINT key;
        bool record;
        bool targetDisabled;
        std::u16string fired; // empty: nothing
        std::u16string nKey;
        std::u16string nCmd;
    };
    // 67 is the key code of C and 9 the command given to AddAccelerator below. Without a record
    // there is no command, and nCmd is recorded as a dash.
    const Row rows[] = {
        {"no record", {VK_CONTROL}, 'C', false, false, u"application", u"67", u"-"},
        {"a record on the parent panel", {VK_CONTROL}, 'C', true, false, u"target onAccelerator",
            u"67", u"9"},
        {"a disabled target", {VK_CONTROL}, 'C', true, true, u"", u"", u""},
        {"Ctrl+Alt", {VK_CONTROL, VK_MENU}, 'C', true, false, u"", u"", u""},
        {"Ctrl+Space", {VK_CONTROL}, VK_SPACE, true, false, u"", u"", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Once given, the record stays for the rows after: they fire nothing all the same.
        if (row.record && !m_panel->GetAccelerators())
            m_panel->AddAccelerator(0, 'C', 9, m_target->GetSafeHwnd());
        m_target->SetDisabled(row.targetDisabled);
        m_recorder.calls.clear();
        m_field->log.clear();
        Chord(row.held, row.key);
        if (row.fired.empty()) {
            EXPECT_TRUE(m_recorder.calls.empty());
        } else {
            ASSERT_EQ(Tags(), (std::vector<std::u16string> {row.fired}));
            EXPECT_EQ(m_recorder.calls[0].variables[u"nKey"], row.nKey);
            EXPECT_EQ(m_recorder.calls[0].variables[u"nCmd"], row.nCmd);
        }
        // The key still reaches the component and its key listeners.
        EXPECT_FALSE(m_field->Only("KeyDown " + std::to_string(row.key)).empty());
        EXPECT_EQ(m_script.GetVariable(u"nKey"), nullptr);
        EXPECT_EQ(m_script.GetVariable(u"nCmd"), nullptr);
    }
    m_target->SetDisabled(false);
}

TEST_F(Keys, EnterEscSpaceAndF1ReachTheirHandling)
{
    struct Case {
        UINT key;
        std::string reached;
    };
    const Case cases[] = {
        {VK_RETURN, "Default 1"},
        {VK_ESCAPE, "Cancel 1"},
        {VK_SPACE, "Space 1"},
        {VK_F1, "Help 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reached);
        m_field->log.clear();
        // Just the key down is delivered before the log is compared. What the release logs later
        // is wiped by the clear of the next round.
        headless::Key(c.key, true);
        headless::RunUntilIdle();
        // Entries that begin with Key are the raw key events. They are left out, so that exactly
        // one call of the key's special handling has to remain.
        std::vector<std::string> handled;
        for (const std::string& entry : m_field->log)
            if (!entry.starts_with("Key"))
                handled.push_back(entry);
        EXPECT_EQ(handled, (std::vector<std::string> {c.reached}));
        headless::Key(c.key, false);
        headless::RunUntilIdle();
    }
}

// A typed Esc hides the component if it closes on Esc, and otherwise its frame if that one does.
// When both are set, as in the first row, the component goes and the frame stays.
TEST_F(Keys, EscTypedHidesTheComponentOrItsFrame)
{
    struct Case {
        const char* what;
        bool componentCloses;
        bool frameCloses;
        bool componentVisible;
        bool frameVisible;
    };
    const Case cases[] = {
        {"the component closes on Esc", true, true, false, true},
        {"its frame closes on Esc", false, true, true, false},
        {"neither", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row may have hidden the field or the frame, so both are shown and the focus is given
        // back before the next Esc.
        m_frame->SetVisible(true, true, false);
        m_field->SetVisible(true, false, false);
        m_field->CKvContainer::SetFocus();
        m_field->SetCloseOnEsc(c.componentCloses);
        m_frame->SetCloseOnEsc(c.frameCloses);
        // The character is sent without a key down before it, so this tests the typed character
        // alone.
        SendMessageW(m_field->GetSafeHwnd(), WM_CHAR, VK_ESCAPE, 1);
        EXPECT_EQ(m_field->IsVisible(), c.componentVisible);
        EXPECT_EQ(m_frame->IsVisible(), c.frameVisible);
    }
}

// The program's main frame that closes on Esc closes as its close box closes it: hidden, the
// program would go on without a window.
TEST_F(Keys, EscClosesTheMainFrameThroughItsClose)
{
    struct Case {
        const char* what;
        RecordingWnd* focused;
    };
    const Case cases[] = {
        {"typed inside it", m_field},
        {"typed on the frame", m_frame},
    };
    m_script.SetMainObject(m_frame);
    m_frame->SetCloseOnEsc(true);
    // The frame refuses the close, so it lives on for the second row, and its being visible shows
    // that Esc did not simply hide it.
    m_frame->allowClose = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame->log.clear();
        c.focused->CKvContainer::SetFocus();
        headless::Tap(VK_ESCAPE);
        headless::RunUntilIdle();
        EXPECT_TRUE(m_frame->IsVisible());
        // One Esc gives one request: typed inside field, it must not be handled there and then a
        // second time by the frame.
        EXPECT_EQ(std::count(m_frame->log.begin(), m_frame->log.end(), "RequestClose"), 1);
    }
    m_script.SetMainObject(nullptr);
}

TEST_F(Keys, EscInsideAPopupHidesThePopup)
{
    // A top-level of no owner that is not a frame is the frame of what it holds.
    auto* popup = new CKvWndSimple(0, nullptr);
    ASSERT_TRUE(
        popup->CreateEx(0, u"", u"", WS_POPUP | WS_VISIBLE, RECT {600, 400, 700, 500}, nullptr));
    RecordingWnd* item = MakeRecordingChild(popup, u"item");
    EXPECT_EQ(item->GetFrame(), popup);
    EXPECT_EQ(m_field->GetFrame(), m_frame);
    // item itself is not set to close on Esc, so the key passes on to its frame, popup. m_frame
    // belongs to another tree and stays visible.
    popup->SetCloseOnEsc(true);
    SendMessageW(item->GetSafeHwnd(), WM_CHAR, VK_ESCAPE, 1);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(m_frame->IsVisible());
}

TEST_F(Keys, TypedKeysSetTheirVariableForTheHandler)
{
    Listen(m_field, {u"keyTyped"});
    headless::Type(u"a");
    headless::RunUntilIdle();
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"field keyTyped"}));
    // nChar is the character code as decimal text; a is 97.
    EXPECT_EQ(m_recorder.calls[0].variables[u"nChar"], u"97");
    EXPECT_EQ(m_script.GetVariable(u"nChar"), nullptr);
}

// The keyTyped action destroys field while its Esc is being handled. The handling must end there:
// the frame closes on Esc as well, so its staying visible shows that the step after the action was
// not taken.
TEST_F(Keys, AnActionDestroyingTheWindowEndsTheKeyHandling)
{
    m_frame->SetCloseOnEsc(true);
    Listen(m_field, {u"keyTyped"});
    // The handle is kept apart, so that the check after the destruction does not go through
    // m_field.
    const HWND field = m_field->GetSafeHwnd();
    m_recorder.during = [field](const std::u16string&) { DestroyWindow(field); };
    headless::Tap(VK_ESCAPE);
    headless::RunUntilIdle();
    EXPECT_FALSE(IsWindow(field));
    EXPECT_TRUE(m_frame->IsVisible());
    m_recorder.during = nullptr;
}

TEST_F(InputEvents, ActivationSetsItsVariables)
{
    RecordingWnd* first = MakeRecordingFrame(u"first", RECT {0, 0, 200, 200});
    RecordingWnd* second = MakeRecordingFrame(u"second", RECT {300, 0, 500, 200});
    Listen(first, {u"onActivate", u"onInactivate"});
    m_recorder.watched = {u"bMinimized", u"bClickActivate"};
    // Fakes a loss of activation: the low word of wParam is WA_INACTIVE, the high word the
    // minimized flag, here 1. onInactivate gets no bClickActivate, which is recorded as a dash.
    SendMessageW(first->GetSafeHwnd(), WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"first onInactivate"}));
    EXPECT_EQ(m_recorder.calls[0].variables[u"bMinimized"], u"1");
    EXPECT_EQ(m_recorder.calls[0].variables[u"bClickActivate"], u"-");

    // second becomes active first, so that the click on first is a real change of activation.
    // Whatever this switch records is dropped before the click.
    SetActiveWindow(second->GetSafeHwnd());
    m_recorder.calls.clear();
    headless::Click(POINT {20, 20});
    headless::RunUntilIdle();
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"first onActivate"}));
    EXPECT_EQ(m_recorder.calls[0].variables[u"bClickActivate"], u"1");
    EXPECT_EQ(m_recorder.calls[0].variables[u"bMinimized"], u"0");
    EXPECT_EQ(m_script.GetVariable(u"bMinimized"), nullptr);
    EXPECT_EQ(m_script.GetVariable(u"bClickActivate"), nullptr);
}

TEST_F(InputEvents, ZeroWidthRemovesTheWindowRegionAndStillFiresOnSize)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child");
    Listen(child, {u"onSize"});
    m_recorder.watched = {u"nWidth", u"nHeight"};
    const HRGN region = CreateRectRgn(0, 0, 10, 10);
    SetWindowRgn(child->GetSafeHwnd(), region, FALSE);
    // Calling the handler directly gives it a width of 0 without resizing the real window.
    child->OnSize(0, 0, 20, false);
    // GetWindowRgn copies into a region that must already exist, hence the empty probe. It returns
    // ERROR for a window without a region, which shows that the zero width took the region away.
    const HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(child->GetSafeHwnd(), probe), ERROR);
    DeleteObject(probe);
    DeleteObject(region);
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"child onSize"}));
    EXPECT_EQ(m_recorder.calls[0].variables[u"nWidth"], u"0");
    EXPECT_EQ(m_recorder.calls[0].variables[u"nHeight"], u"20");
}

TEST_F(InputEvents, ClickInARoundedCornerReachesTheWindowBeneath)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 10, 110, 60});
    CKvBorderI* border = CreateEmptyBorder(0);
    // The corner's arc has its centre at (16, 16). The point (1, 1) is about 21 away from it, more
    // than the radius of 16, and so lies outside the child's shape.
    border->SetCornerRadii(16, 16, 16, 16);
    child->SetBorder(border, true);
    frame->log.clear();
    child->log.clear();
    headless::Click(POINT {111, 111}); // the child's (1, 1), cut off
    // The child's middle: 160 - 100 - 10 = 50 and 135 - 100 - 10 = 25.
    headless::Click(POINT {160, 135});
    headless::RunUntilIdle();
    // The frame gets the corner click in its own coordinates, (11, 11), as if the child were not
    // there.
    EXPECT_EQ(frame->Only("LButtonDown"), (std::vector<std::string> {"LButtonDown 1 11,11"}));
    EXPECT_EQ(child->Only("LButtonDown"), (std::vector<std::string> {"LButtonDown 1 50,25"}));
}

TEST_F(InputEvents, SizeAndMoveFlagsFollowTheFiring)
{
    // Once the skin is complete, an event no action takes is not fired again; a quiet table
    // says nothing about that, and before the skin is complete it is always fired.
    struct Case {
        const char* what;
        bool skinLoaded;
        bool quiet;
        bool firesLater;
    };
    const Case cases[] = {
        {"skin loaded, no action", true, false, false},
        {"skin loaded, quiet", true, true, true},
        {"skin not loaded yet", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame is made while the skin counts as incomplete, so events fired during its
        // creation cannot switch off later firing before the row begins.
        SetSkinLoaded(false);
        RecordingWnd* frame = MakeRecordingFrame(u"frame");
        SetSkinLoaded(c.skinLoaded);
        frame->SetQuiet(c.quiet);
        // This first move decides whether onMove is fired again, and the action is added after it.
        // In the first row it finds no action, so the second move records nothing although the
        // action is there by then.
        frame->OnMove(1, 2, true);
        frame->SetQuiet(false);
        Listen(frame, {u"onMove"});
        m_recorder.calls.clear();
        frame->OnMove(3, 4, true);
        EXPECT_EQ(m_recorder.calls.size(), c.firesLater ? 1u : 0u);
        DestroyWindow(frame->GetSafeHwnd());
    }
    // OnSize keeps firing while its action is there, and the quiet table keeps the flag.
    SetSkinLoaded(false);
    RecordingWnd* frame = MakeRecordingFrame(u"sized");
    SetSkinLoaded(true);
    Listen(frame, {u"onSize"});
    frame->SetQuiet(true);
    frame->OnSize(0, 10, 10, false);
    frame->SetQuiet(false);
    m_recorder.calls.clear();
    frame->OnSize(0, 12, 12, false);
    EXPECT_EQ(m_recorder.calls.size(), 1u);
}

TEST_F(InputEvents, MoveVariablesAreAliveDuringTheHandler)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    Listen(frame, {u"onMove"});
    m_recorder.watched = {u"nPosX", u"nPosY"};
    // A real move, unlike the direct OnMove calls of the test before. SWP_NOZORDER makes Windows
    // ignore the null window argument, and the move is handled before the call returns, so no
    // RunUntilIdle is needed.
    SetWindowPos(frame->GetSafeHwnd(), nullptr, 40, 50, 10, 10, SWP_NOZORDER);
    ASSERT_EQ(Tags(), (std::vector<std::u16string> {u"frame onMove"}));
    EXPECT_EQ(m_recorder.calls[0].variables[u"nPosX"], u"40");
    EXPECT_EQ(m_recorder.calls[0].variables[u"nPosY"], u"50");
    EXPECT_EQ(m_script.GetVariable(u"nPosX"), nullptr);
}

} // namespace
} // namespace toolkittest
