// Focus, activation, capture, mouse leave, double clicks, cursors, keys and the wheel.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/Clock.h"
#include "platform/win/Cursors.h"

namespace wintest {
namespace {

using Input = WindowTest;

// Records the messages of interest of every window it is given to.
struct Recorder {
    // Kept in order of arrival. Windows that share one recorder write to the same list, so the
    // order of messages between them can be checked too.
    std::vector<LoggedMessage> seen;
    Handler Make(std::optional<LRESULT> mouseActivate = std::nullopt)
    {
        // Logs the message before deciding on it, then returns no value so that normal processing
        // goes on. Only WM_MOUSEACTIVATE can be answered here, and only when the caller supplied
        // an answer.
        return [this, mouseActivate](HWND window, UINT message, WPARAM wParam,
                   LPARAM lParam) -> std::optional<LRESULT> {
            seen.push_back(LoggedMessage {window, message, wParam, lParam, 0, false});
            if (message == WM_MOUSEACTIVATE && mouseActivate)
                return mouseActivate;
            return std::nullopt;
        };
    }
    // Filters without reordering, so the result still shows which of the chosen messages came
    // first.
    std::vector<LoggedMessage> Only(std::vector<UINT> messages) const
    {
        std::vector<LoggedMessage> kept;
        for (const LoggedMessage& entry : seen) {
            if (std::find(messages.begin(), messages.end(), entry.message) != messages.end())
                kept.push_back(entry);
        }
        return kept;
    }
};

// Moving the focus between two children of one frame sends exactly two messages, the loss before
// the gain, and each names the other window in wParam.
TEST_F(Input, SetFocusKillsThenSets)
{
    const HWND frame = wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 100, 100});
    const HWND first = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 10, 10}, frame);
    const HWND second = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {20, 0, 30, 10}, frame);
    SetFocus(first);
    // Logging starts once the first child has the focus, so the activation and focus messages from
    // the setup stay out of it.
    headless::StartMessageLog();
    EXPECT_EQ(SetFocus(second), first);
    const auto log = headless::MessageLog([](const LoggedMessage& entry) {
        return entry.message == WM_KILLFOCUS || entry.message == WM_SETFOCUS
            || entry.message == WM_ACTIVATE;
    });
    ASSERT_EQ(log.size(), 2u) << "no activation change within a top-level";
    EXPECT_EQ(log[0].window, first);
    EXPECT_EQ(log[0].message, WM_KILLFOCUS);
    EXPECT_EQ(log[0].wParam, reinterpret_cast<WPARAM>(second));
    EXPECT_EQ(log[1].window, second);
    EXPECT_EQ(log[1].message, WM_SETFOCUS);
    EXPECT_EQ(log[1].wParam, reinterpret_cast<WPARAM>(first));
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(SetActiveWindow(second), nullptr) << "a child cannot be made active";
    // The call names a child, yet the request recorded by the backend is for the host of the
    // frame, its top-level.
    EXPECT_TRUE(SetForegroundWindow(first));
    ASSERT_FALSE(headless::Backend().focusRequests.empty());
    EXPECT_EQ(headless::Backend().focusRequests.back(), WindowCore::Get().Peek(frame)->host)
        << "the backend is asked to raise and focus the top-level";
}

// A click on a child of an inactive top-level first asks WM_MOUSEACTIVATE. The answer decides two
// things separately: whether the top-level is activated and whether the button message is
// delivered. The four rows cover all combinations.
TEST_F(Input, AClickActivatesAnInactiveTopLevelInOrder)
{
    struct Case {
        const char* what;
        std::optional<LRESULT> answer;
        bool activates;
        bool clickDelivered;
    };
    const Case cases[] = {
        {"default", std::nullopt, true, true},
        {"MA_NOACTIVATE", MA_NOACTIVATE, false, true},
        {"MA_NOACTIVATEANDEAT", MA_NOACTIVATEANDEAT, false, false},
        {"MA_ACTIVATEANDEAT", MA_ACTIVATEANDEAT, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Recorder recorder;
        const HWND old = wintest::Make(
            WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {300, 0, 400, 100}, nullptr, recorder.Make());
        // Created hidden and then shown with SW_SHOWNA, so that the older window stays active and
        // the click has an inactive window to land on.
        const HWND frame
            = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 200, 200}, nullptr, recorder.Make());
        const HWND child = wintest::Make(
            WS_CHILD | WS_VISIBLE, RECT {10, 10, 60, 60}, frame, recorder.Make(test.answer));
        ShowWindow(frame, SW_SHOWNA);
        headless::RunUntilIdle();
        ASSERT_EQ(GetActiveWindow(), old);
        recorder.seen.clear();
        // The point (20, 20) lies in the child, which spans 10 to 60 of the frame in both
        // directions.
        headless::Press(headless::Left, true, POINT {20, 20});
        headless::RunUntilIdle();
        // WM_ACTIVATEAPP is in the filter although no row expects it: switching between two
        // windows of the same program must not report a change of application.
        const auto log = recorder.Only(
            {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_ACTIVATEAPP});
        std::vector<Step> steps;
        for (const LoggedMessage& entry : log)
            steps.push_back(Step {entry.window, entry.message});
        std::vector<Step> expected;
        // A child that answers for itself ends the question there, while the default procedure
        // passes it on to the parent.
        if (test.answer) {
            expected.push_back({child, WM_MOUSEACTIVATE});
        } else {
            // The default asks the parent first.
            expected.push_back({child, WM_MOUSEACTIVATE});
            expected.push_back({frame, WM_MOUSEACTIVATE});
        }
        // The window losing activation hears of it before the one gaining it.
        if (test.activates) {
            expected.push_back({old, WM_ACTIVATE});
            expected.push_back({frame, WM_ACTIVATE});
        }
        // The cursor message is sent even when the click is eaten. It too goes from the child to
        // the frame, since the recorder does not claim it.
        expected.push_back({child, WM_SETCURSOR});
        expected.push_back({frame, WM_SETCURSOR});
        if (test.clickDelivered)
            expected.push_back({child, WM_LBUTTONDOWN});
        EXPECT_EQ(steps, expected)
            << Describe(steps, {{old, "old"}, {frame, "frame"}, {child, "child"}});
        EXPECT_EQ(GetActiveWindow(), test.activates ? frame : old);
        if (test.activates) {
            const auto activate = recorder.Only({WM_ACTIVATE});
            // The low word of wParam holds the activation state. WA_CLICKACTIVE, rather than
            // WA_ACTIVE, tells the frame that the mouse caused it.
            EXPECT_EQ(LOWORD(activate[0].wParam), WA_INACTIVE);
            EXPECT_EQ(LOWORD(activate[1].wParam), WA_CLICKACTIVE);
        }
        // Releases the button so that the next row starts with none held. Destroying the frame
        // takes the child with it.
        headless::Press(headless::Left, false, POINT {20, 20});
        headless::RunUntilIdle();
        DestroyWindow(frame);
        DestroyWindow(old);
    }
}

// Leaving and returning to the program tells each of the two top-levels once, so both counts are
// 2, whichever window becomes active.
TEST_F(Input, AppActivationIsReportedOnce)
{
    Recorder recorder;
    const HWND first = wintest::Make(
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 50, 50}, nullptr, recorder.Make());
    const HWND second = wintest::Make(
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {100, 0, 150, 50}, nullptr, recorder.Make());
    recorder.seen.clear();
    headless::ActivateApp(false);
    headless::RunUntilIdle();
    // While the program is inactive it has neither an active window nor a focus window.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(recorder.Only({WM_ACTIVATEAPP}).size(), 2u);
    recorder.seen.clear();
    headless::ActivateApp(true, first);
    headless::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), first);
    const auto app = recorder.Only({WM_ACTIVATEAPP});
    ASSERT_EQ(app.size(), 2u);
    EXPECT_EQ(app[0].wParam, WPARAM(TRUE));
    (void)second;
}

// Disabling the focused child drops the focus before WM_ENABLE is sent, and input meant for the
// child then goes to its parent. When the top-level is disabled as well, nothing is left to
// receive the input.
TEST_F(Input, EnableWindowTakesTheFocusAndDisabledWindowsGetNoInput)
{
    Recorder recorder;
    const HWND frame = wintest::Make(
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr, recorder.Make());
    const HWND child
        = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 50, 50}, frame, recorder.Make());
    SetFocus(child);
    recorder.seen.clear();
    // EnableWindow answers whether the window was disabled before the call, so the first call
    // gives false and the second true.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, FALSE)) << "answers that it was disabled";
    const auto order = recorder.Only({WM_KILLFOCUS, WM_ENABLE});
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].message, WM_KILLFOCUS);
    EXPECT_EQ(order[1].message, WM_ENABLE);
    EXPECT_EQ(order[1].wParam, WPARAM(FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    recorder.seen.clear();
    headless::Click(POINT {20, 20});
    headless::RunUntilIdle();
    const auto clicks = recorder.Only({WM_LBUTTONDOWN});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, frame) << "the parent of a disabled child gets its input";
    // The coordinates are the frame's: x is 20 here, where the child, starting at 10, would have
    // seen 10.
    EXPECT_EQ(GET_X_LPARAM(clicks[0].lParam), 20);

    EnableWindow(frame, FALSE);
    recorder.seen.clear();
    headless::Click(POINT {20, 20});
    headless::Tap('A');
    headless::RunUntilIdle();
    EXPECT_TRUE(recorder.Only({WM_LBUTTONDOWN, WM_KEYDOWN}).empty())
        << "input over a disabled top-level is discarded";
}

// A captured window gets mouse moves from outside its area, in its own client coordinates, and
// loses the capture when it is destroyed.
TEST_F(Input, CaptureSeesNegativeCoordinatesAndEndsWithItsWindow)
{
    Recorder recorder;
    const HWND frame = wintest::Make(
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {100, 100, 300, 300}, nullptr, recorder.Make());
    const HWND child
        = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {50, 50, 100, 100}, frame, recorder.Make());
    EXPECT_EQ(SetCapture(child), nullptr);
    // The backend knows only hosts, and a host belongs to a top-level, so a child's capture grabs
    // the pointer for the frame's host.
    EXPECT_EQ(headless::Backend().pointerGrab,
        headless::HostOf(frame) ? std::optional<HostId>(WindowCore::Get().Peek(frame)->host)
                                : std::nullopt);
    recorder.seen.clear();
    headless::MoveMouse(POINT {10, 20});
    headless::RunUntilIdle();
    const auto moves = recorder.Only({WM_MOUSEMOVE, WM_SETCURSOR});
    ASSERT_EQ(moves.size(), 1u) << "no WM_SETCURSOR while the capture is held";
    EXPECT_EQ(moves[0].window, child);
    // The child's origin on the screen is 100 + 50 = 150, so the pointer at (10, 20) becomes
    // (-140, -130). GET_X_LPARAM keeps the sign; LOWORD would turn -140 into 65396.
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 10 - 150);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20 - 150);
    recorder.seen.clear();
    // Destroying the window must clear the capture, drop the backend's grab and still tell the
    // dying window with WM_CAPTURECHANGED.
    DestroyWindow(child);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(headless::Backend().pointerGrab);
    const auto changed = recorder.Only({WM_CAPTURECHANGED});
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].window, child);
}

// Each row ends the state of the pointer being over the tracked window in a different way, some
// without moving the pointer at all. Every one of them must post exactly one WM_MOUSELEAVE.
TEST_F(Input, MouseLeaveIsPostedOnceWheneverThePointerIsNoLongerOver)
{
    struct Case {
        const char* what;
        std::function<void(HWND tracked, HWND child, HWND above)> change;
    };
    const Case cases[] = {
        {"pointer moved out",
            [](HWND, HWND, HWND) {
                headless::MoveMouse(POINT {250, 250});
            }},
        {"pointer onto a child",
            [](HWND, HWND, HWND) {
                // The child covers 10 to 20 of the frame, so (15, 15) is still within the tracked
                // window's rectangle but belongs to the child.
                headless::MoveMouse(POINT {15, 15});
            }},
        {"a sibling above", [](HWND, HWND, HWND above) { ShowWindow(above, SW_SHOWNA); }},
        {"window hidden", [](HWND tracked, HWND, HWND) { ShowWindow(tracked, SW_HIDE); }},
        {"window moved away",
            [](HWND tracked, HWND, HWND) {
                // The window goes to 150 while the pointer stays at (60, 60), so the window leaves
                // the pointer. The zero size is ignored because of SWP_NOSIZE.
                SetWindowPos(tracked, nullptr, 150, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }},
        {"while another window holds the capture",
            [](HWND, HWND child, HWND) {
                // The capture sends the mouse moves to the child, so the leave has to be found
                // from the pointer's position, not from messages reaching the tracked window.
                SetCapture(child);
                headless::MoveMouse(POINT {250, 250});
            }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Recorder recorder;
        const HWND frame = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 300, 300});
        const HWND tracked
            = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 110, 110}, frame, recorder.Make());
        const HWND child = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 10, 10}, tracked);
        const HWND above = wintest::Make(WS_CHILD, RECT {0, 0, 200, 200}, frame);
        // Raised while still hidden, so the row that shows it covers the pointer at once.
        SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        headless::MoveMouse(POINT {60, 60});
        headless::RunUntilIdle();
        TRACKMOUSEEVENT track {sizeof track, TME_LEAVE, tracked, 0};
        ASSERT_TRUE(TrackMouseEvent(&track));
        headless::RunUntilIdle();
        // The request alone must not post anything while the pointer is still over the window.
        EXPECT_TRUE(recorder.Only({WM_MOUSELEAVE}).empty());
        test.change(tracked, child, above);
        headless::RunUntilIdle();
        EXPECT_EQ(recorder.Only({WM_MOUSELEAVE}).size(), 1u);
        // The first leave used up the request. Moving in and out again must add nothing until
        // TrackMouseEvent is called anew.
        headless::MoveMouse(POINT {61, 61});
        headless::MoveMouse(POINT {280, 280});
        headless::RunUntilIdle();
        EXPECT_EQ(recorder.Only({WM_MOUSELEAVE}).size(), 1u) << "one-shot";
        // Needed after the row that sets the capture; for the others it changes nothing.
        ReleaseCapture();
        DestroyWindow(frame);
    }
    // Destroyed: nothing is posted to a dead window, and its request ends.
    const HWND frame = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 300, 300});
    const HWND tracked = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 110, 110}, frame);
    headless::MoveMouse(POINT {60, 60});
    headless::RunUntilIdle();
    TRACKMOUSEEVENT track {sizeof track, TME_LEAVE, tracked, 0};
    TrackMouseEvent(&track);
    // The window dies with its request pending. The request has to go with it, or a later leave
    // would be aimed at a window that no longer exists.
    DestroyWindow(tracked);
    EXPECT_FALSE(WindowCore::Get().IsTrackingMouseLeave());
    // Only leave tracking is offered: a request for TME_HOVER is refused.
    TRACKMOUSEEVENT hover {sizeof hover, TME_HOVER, frame, 0};
    EXPECT_FALSE(TrackMouseEvent(&hover));
}

// Two clicks make a double click only when the window class has CS_DBLCLKS and the second comes
// soon and near enough. Each failing row breaks just one of these conditions.
TEST_F(Input, DoubleClicksNeedTheClassStyleTimeAndDistance)
{
    struct Case {
        const char* what;
        const char16_t* className;
        DWORD delay;
        POINT second;
        bool isDouble;
    };
    // The near point (22, 18) is 2 pixels off in each direction and still counts, while (30, 20)
    // is 10 off and does not. Likewise a delay of 100 is within the time and 600 is not.
    const Case cases[] = {
        {"CS_DBLCLKS", kDoubleClickClass, 100, {20, 20}, true},
        {"without CS_DBLCLKS", kPlainClass, 100, {20, 20}, false},
        {"outside the time", kDoubleClickClass, 600, {20, 20}, false},
        {"outside the distance", kDoubleClickClass, 100, {30, 20}, false},
        {"within the distance", kDoubleClickClass, 100, {22, 18}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Recorder recorder;
        const HWND window = wintest::Make(
            WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr, recorder.Make(), test.className);
        headless::Click(POINT {20, 20});
        headless::RunUntilIdle();
        // Moves the platform's clock instead of sleeping, so the interval between the clicks does
        // not depend on the speed of the machine.
        ClockAdvance(test.delay);
        headless::Click(test.second);
        headless::RunUntilIdle();
        std::vector<UINT> buttons;
        for (const LoggedMessage& entry :
            recorder.Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}))
            buttons.push_back(entry.message);
        // A double click replaces the second button-down message. It is not an extra one, so four
        // messages arrive either way.
        EXPECT_EQ(buttons,
            (std::vector<UINT> {WM_LBUTTONDOWN, WM_LBUTTONUP,
                test.isDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, WM_LBUTTONUP}));
        DestroyWindow(window);
        // Puts enough time between rows that the next row's first click cannot pair up with this
        // row's last.
        ClockAdvance(1000);
    }
}

// The default handling of WM_SETCURSOR lets the parent decide first and falls back to the class
// cursor. A wait cursor overrides both for as long as it is on.
TEST_F(Input, SetCursorAsksTheParentFirstAndTheWaitCursorSurvives)
{
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    ASSERT_TRUE(hand && beam);
    EXPECT_TRUE(DestroyCursor(hand)) << "system cursors are shared and stay";
    // The same handle comes back, so the DestroyCursor above reported success without freeing
    // anything.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    bool parentClaims = true;
    const HWND frame = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr,
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // Returning TRUE stops the processing, so the child's class cursor is not applied. The
            // flag is captured by reference, which lets the test withdraw the claim later.
            if (message == WM_SETCURSOR && parentClaims) {
                SetCursor(hand);
                return TRUE;
            }
            return std::nullopt;
        });
    // A class of its own is registered because the fallback cursor is a property of the class, not
    // of the window.
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &TestProcedure;
    windowClass.hCursor = beam;
    windowClass.lpszClassName = u"Beam";
    RegisterClassW(&windowClass);
    wintest::Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 50, 50}, frame, nullptr, u"Beam");
    headless::MoveMouse(POINT {20, 20});
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Backend().cursor, hand) << "the parent answered first";
    parentClaims = false;
    // The pointer moves by one pixel because the cursor is decided again when a mouse move is
    // handled; changing the flag alone would not do it.
    headless::MoveMouse(POINT {21, 20});
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Backend().cursor, beam) << "then the class cursor";
    WindowCore::Get().BeginWaitCursor();
    headless::MoveMouse(POINT {22, 20});
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Backend().cursor, LoadCursorW(nullptr, IDC_WAIT));
    // Balances BeginWaitCursor, so the wait cursor does not stay on after this test.
    WindowCore::Get().EndWaitCursor();
}

// One row of the key table: the keys set up first, the event injected, and the message expected
// from it. In the expected part, context stands for bit 29 of lParam (Alt held), previous for bit
// 30 (the key was already down), and characters for the text the key types.
struct KeyCase {
    const char* what;
    std::vector<std::pair<UINT, bool>> before; // keys pressed (true) or released first
    UINT vk;
    bool down;
    bool extended;
    UINT message;
    UINT wParam;
    bool context;
    bool previous;
    std::u16string characters;
};

// Injects one key event for each row and checks the single key message, the fields packed into its
// lParam and the characters that follow. Alt makes a system key unless Ctrl is held too, and F10
// is one even without Alt.
TEST_F(Input, KeyEventsBecomeMessagesAsWin32MakesThem)
{
    const KeyCase cases[] = {
        {"a letter", {}, 'A', true, false, WM_KEYDOWN, 'A', false, false, u"a"},
        {"shifted letter", {{VK_SHIFT, true}}, 'A', true, false, WM_KEYDOWN, 'A', false, false,
            u"A"},
        {"release", {}, 'A', false, false, WM_KEYUP, 'A', false, true, u""},
        {"autorepeat", {{'B', true}}, 'B', true, false, WM_KEYDOWN, 'B', false, true, u"b"},
        {"Enter", {}, VK_RETURN, true, false, WM_KEYDOWN, VK_RETURN, false, false, u"\r"},
        {"Esc", {}, VK_ESCAPE, true, false, WM_KEYDOWN, VK_ESCAPE, false, false, u"\x1B"},
        {"Backspace", {}, VK_BACK, true, false, WM_KEYDOWN, VK_BACK, false, false, u"\b"},
        {"Ctrl+Backspace", {{VK_CONTROL, true}}, VK_BACK, true, false, WM_KEYDOWN, VK_BACK, false,
            false, u"\x7F"},
        {"Ctrl+letter", {{VK_CONTROL, true}}, 'C', true, false, WM_KEYDOWN, 'C', false, false,
            u"\x03"},
        {"Delete is extended and types nothing", {}, VK_DELETE, true, true, WM_KEYDOWN, VK_DELETE,
            false, false, u""},
        {"arrow", {}, VK_LEFT, true, true, WM_KEYDOWN, VK_LEFT, false, false, u""},
        {"Alt+letter", {{VK_MENU, true}}, 'X', true, false, WM_SYSKEYDOWN, 'X', true, false, u"x"},
        {"Alt+Ctrl is not a system key", {{VK_MENU, true}, {VK_CONTROL, true}}, 'X', true, false,
            WM_KEYDOWN, 'X', true, false, u""},
        {"F10", {}, VK_F10, true, false, WM_SYSKEYDOWN, VK_F10, false, false, u""},
        {"Alt released", {{VK_MENU, true}}, VK_MENU, false, false, WM_SYSKEYUP, VK_MENU, true, true,
            u""},
        {"right Ctrl", {}, VK_RCONTROL, true, true, WM_KEYDOWN, VK_CONTROL, false, false, u""},
        {"keypad Home with Num Lock off", {}, VK_HOME, true, false, WM_KEYDOWN, VK_HOME, false,
            false, u""},
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<MSG> keys;
        std::vector<MSG> characters;
        const HWND window
            = wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 50, 50}, nullptr,
                [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                    const MSG entry {nullptr, message, wParam, lParam, 0, {}, 0};
                    // WM_CHAR has a value inside this range of key messages, so it has to be
                    // excluded by name. Characters are collected separately below.
                    if (message >= WM_KEYDOWN && message <= WM_SYSKEYUP && message != WM_CHAR
                        && message != WM_SYSCHAR)
                        keys.push_back(entry);
                    if (message == WM_CHAR || message == WM_SYSCHAR)
                        characters.push_back(entry);
                    return std::nullopt;
                });
        for (const auto& [vk, down] : test.before)
            headless::Key(vk, down);
        headless::RunUntilIdle();
        // The keys pressed to set the scene produced messages as well. They are pumped and dropped
        // here, so only the event under test remains.
        keys.clear();
        characters.clear();
        headless::KeyOptions options;
        options.extended = test.extended;
        headless::Key(test.vk, test.down, options);
        headless::RunUntilIdle();
        ASSERT_EQ(keys.size(), 1u);
        const MSG& key = keys[0];
        EXPECT_EQ(key.message, test.message);
        EXPECT_EQ(key.wParam, test.wParam);
        // From the low end, lParam holds the repeat count in 16 bits, the scan code in 8 and the
        // extended bit at 24. Bit 29 is the context bit, 30 the previous state and 31 is set on
        // release. Releasing A therefore sets bits 30 and 31 and leaves 24 and 29 clear.
        const auto bits = DWORD(key.lParam);
        EXPECT_EQ(bits & 0xFFFF, 1u) << "repeat count";
        EXPECT_EQ((bits >> 16) & 0xFF, MapVirtualKeyW(test.vk, MAPVK_VK_TO_VSC));
        EXPECT_EQ((bits >> 24) & 1, test.extended ? 1u : 0u);
        // Bit 8 of the high word is bit 24 of the whole value, so this is the same flag reached in
        // another way.
        EXPECT_EQ((HIWORD(key.lParam) & 0x100) != 0, test.extended)
            << "the extended bit as MFC reads it";
        EXPECT_EQ((bits >> 29) & 1, test.context ? 1u : 0u);
        EXPECT_EQ((bits >> 30) & 1, test.previous ? 1u : 0u);
        EXPECT_EQ((bits >> 31) & 1, test.down ? 0u : 1u);
        std::u16string typed;
        for (const MSG& character : characters) {
            typed += char16_t(character.wParam);
            // A character message carries the lParam of the key press that produced it, and it is
            // WM_SYSCHAR only when that press was a system key.
            EXPECT_EQ(character.lParam, key.lParam);
            EXPECT_EQ(character.message, test.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR);
        }
        EXPECT_EQ(typed, test.characters);
        DestroyWindow(window);
        // Rows can end with Shift, Ctrl or Alt still held. Without this reset the next row would
        // type with those modifiers.
        BYTE cleared[256] = {};
        SetKeyboardState(cleared);
    }
}

// WM_CHAR carries one UTF-16 unit. U+1F600 needs a surrogate pair, so three characters arrive as
// four messages and join up again to the same string.
TEST_F(Input, ACharacterBeyondTheBasicPlaneArrivesAsTwoUnits)
{
    std::u16string typed;
    wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 50, 50}, nullptr,
        [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_CHAR)
                typed += char16_t(wParam);
            return std::nullopt;
        });
    headless::Type(u"a\U0001F600b");
    headless::RunUntilIdle();
    EXPECT_EQ(typed, u"a\U0001F600b");
    EXPECT_EQ(typed.size(), 4u);
}

// GetKeyState must follow the messages as they are handled, while GetAsyncKeyState reports the
// present state.
TEST_F(Input, KeyStateIsThatOfTheMessageBeingHandled)
{
    std::vector<bool> shiftSeen;
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 50, 50},
        nullptr, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_KEYDOWN && wParam == 'A')
                shiftSeen.push_back((GetKeyState(int(VK_SHIFT)) & 0x8000) != 0);
            return std::nullopt;
        });
    // All the input is queued before any of it is handled, so Shift is already up again when the
    // first A is processed. Only a state kept in step with the queue can answer true for the first
    // A and false for the second.
    headless::Key(VK_SHIFT, true);
    headless::Tap('A');
    headless::Key(VK_SHIFT, false);
    headless::Tap('A');
    headless::RunUntilIdle();
    EXPECT_EQ(shiftSeen, (std::vector<bool> {true, false}));
    EXPECT_FALSE(GetAsyncKeyState(int(VK_SHIFT)) & 0x8000);
    EXPECT_FALSE(GetKeyState(int(VK_LSHIFT)) & 0x8000);

    // The low bit of GetKeyState is the toggle state. It has to flip without any messages being
    // pumped in between.
    EXPECT_EQ(GetKeyState(int(VK_CAPITAL)) & 1, 0);
    keybd_event(BYTE(VK_CAPITAL), 0, 0, 0);
    keybd_event(BYTE(VK_CAPITAL), 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(GetKeyState(int(VK_CAPITAL)) & 1, 1) << "Caps Lock toggled at once";
    std::u16string typed;
    // Takes the place of the first handler, so from here on only typed characters are collected.
    // With Caps Lock on, Q without Shift gives a capital.
    SetHandler(window, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CHAR)
            typed += char16_t(wParam);
        return std::nullopt;
    });
    headless::Tap('Q');
    headless::RunUntilIdle();
    EXPECT_EQ(typed, u"Q");
    EXPECT_EQ(uintptr_t(GetKeyboardLayout(0)), 0x04090409u);
}

// The pointer is over one child, which also holds the capture, while the focus is on another. The
// wheel must go to the focused child and then, as that does not handle it, to its parent.
TEST_F(Input, TheWheelGoesToTheFocusAndOnToTheParent)
{
    Recorder recorder;
    const HWND frame = wintest::Make(
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 200, 200}, nullptr, recorder.Make());
    const HWND focused
        = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 50, 50}, frame, recorder.Make());
    const HWND other
        = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {100, 100, 150, 150}, frame, recorder.Make());
    SetFocus(focused);
    SetCapture(other);
    headless::Wheel(-240, POINT {120, 120});
    headless::RunUntilIdle();
    const auto wheel = recorder.Only({WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].window, focused) << "never to the capture";
    EXPECT_EQ(wheel[1].window, frame);
    // The distance is signed: -240 is two notches of 120 towards the user.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -240);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 120) << "screen coordinates";
}

// The move and size loops run inside SendMessageW and read the input queue until the gesture ends.
// The rest of each gesture is therefore injected beforehand, and the window's rectangle is checked
// after the call returns.
TEST_F(Input, MoveAndSizeLoopsFollowTheGesture)
{
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {100, 100, 300, 250});
    headless::RunUntilIdle();
    // Move: pressed on the caption area, dragged, released.
    headless::MoveMouse(POINT {150, 110});
    headless::Press(headless::Left, true, POINT {150, 110});
    // Pumps the press before the loop starts. The moves and the release are left in the queue for
    // the loop to consume.
    headless::RunUntilIdle();
    headless::MoveMouse(POINT {170, 140});
    headless::MoveMouse(POINT {190, 160});
    headless::Press(headless::Left, false, POINT {190, 160});
    SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(150, 110));
    RECT rect;
    GetWindowRect(window, &rect);
    // The drag went from (150, 110) to (190, 160), which is 40 across and 50 down, so the corner
    // moves from (100, 100) to (140, 150) and the size stays.
    EXPECT_EQ(rect.left, 140);
    EXPECT_EQ(rect.top, 150);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(GetCapture(), nullptr);

    // Size from the bottom-right with a handler that keeps the width even and a minimum.
    std::vector<UINT> order;
    SetHandler(window, [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_ENTERSIZEMOVE || message == WM_EXITSIZEMOVE || message == WM_SIZING)
            order.push_back(message);
        if (message == WM_SIZING) {
            // WM_SIZING passes the proposed rectangle by pointer, and what the handler writes into
            // it becomes the new size. A width of 225 loses its remainder of 1 and becomes 224.
            auto* sizing = reinterpret_cast<RECT*>(lParam);
            sizing->right -= (sizing->right - sizing->left) % 2;
        }
        if (message == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT {150, 120};
        return std::nullopt;
    });
    // The window now covers 140 to 340 by 150 to 300, so this is its last pixel at the bottom
    // right. The move to (364, 320) adds 25 and 21, proposing 225 by 171.
    headless::MoveMouse(POINT {339, 299});
    headless::RunUntilIdle();
    headless::MoveMouse(POINT {364, 320});
    // Enter ends the size loop and keeps the size reached so far, so no mouse button is needed for
    // this gesture.
    headless::Key(VK_RETURN, true);
    SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, 0);
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 224) << "225 made even by the WM_SIZING handler";
    EXPECT_EQ(rect.bottom - rect.top, 171);
    // One mouse move inside the loop gives one WM_SIZING, framed by the enter and exit messages.
    EXPECT_EQ(order, (std::vector<UINT> {WM_ENTERSIZEMOVE, WM_SIZING, WM_EXITSIZEMOVE}));
    // Releases Enter and drains the queue, so the next press is a new one and not a repeat.
    headless::Key(VK_RETURN, false);
    headless::RunUntilIdle();
    // From (364, 320) this is 164 to the left and 120 up, which would leave 60 by 51. The minimum
    // track size given in WM_GETMINMAXINFO raises that to 150 by 120.
    headless::MoveMouse(POINT {200, 200});
    headless::Key(VK_RETURN, true);
    SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, 0);
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 150) << "clamped to the minimum track size";
    EXPECT_EQ(rect.bottom - rect.top, 120);

    // Esc restores the rectangle the loop started with.
    headless::RunUntilIdle();
    GetWindowRect(window, &rect);
    const RECT start = rect;
    // The pumped move sets the starting point, and the queued one asks for 50 more across and 70
    // more down. Esc has to undo that change, not just end the loop.
    headless::MoveMouse(POINT {250, 250});
    headless::RunUntilIdle();
    headless::MoveMouse(POINT {300, 320});
    headless::Key(VK_ESCAPE, true);
    SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, 0);
    GetWindowRect(window, &rect);
    EXPECT_TRUE(EqualRect(&rect, &start));
}

// A caption move asked for while no button is held (a script can ask at any time) ends at once,
// even with a timer that always has work for the loop.
TEST_F(Input, ACaptionMoveWithoutAHeldButtonEndsAtOnce)
{
    // The caption move normally ends when the button is released, and here no release will ever
    // come. The loop has to notice by itself that no button is held.
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {100, 100, 300, 250});
    headless::MoveMouse(POINT {150, 110});
    headless::RunUntilIdle();
    // With a period of 0 the timer is due again at once, so the loop cannot rely on running out of
    // messages to find its end.
    ASSERT_NE(SetTimer(window, 1, 0, nullptr), 0u);
    SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(150, 110));
    RECT rect;
    GetWindowRect(window, &rect);
    // The window has not moved and the capture is released, just as if the move had never begun.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(GetCapture(), nullptr);
    KillTimer(window, 1);
}

} // namespace
} // namespace wintest
