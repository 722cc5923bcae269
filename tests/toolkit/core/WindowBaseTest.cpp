/*
 * Checks how a component window turns platform messages into its own operations and what it
 * answers to the sender. Recording components write each operation they receive as a line of text,
 * and the tests compare those lines with what was sent, either directly through SendMessageW or as
 * simulated input through the headless platform. Simulated input is delivered while RunUntilIdle
 * runs, so that call stands between an input and its checks. Other tests cover focus, fonts,
 * cursors, drag and drop, and copying. Listeners are local objects and are detached before they go
 * out of scope.
 */
#include "platform/gdi/Gdi.h"
#include "platform/mfc/OleDataObject.h"
#include "platform/mfc/OleDropTarget.h"
#include "platform/shell/Clipboard.h"
#include "platform/text/Text.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/core/CKvDragTargetListener.h"
#include "toolkit/core/CKvWndSettings.h"

namespace toolkittest {
namespace {

class WindowBase : public ToolkitTest {
protected:
    // The input tests rely on these UI defaults, so a test that resets the headless platform has
    // to put them again.
    void SetUp() override { PutInputDefaults(); }
};

TEST_F(WindowBase, MessagesReachTheirOperations)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 10, 60, 40});
    RecordingWnd* other = MakeRecordingChild(frame, u"other", RECT {70, 10, 120, 40});
    ASSERT_TRUE(frame && child && other);
    // A window that is no component: operations naming the other window must report null for it.
    const HWND plain = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 50, 10, 10,
        frame->GetSafeHwnd(), nullptr, nullptr, nullptr);
    // Repeat 1, scan 0x1E, the extended flag (bit 24) and the previous state (bit 30).
    const LPARAM keyBits = 1 | (0x1E << 16) | (1 << 24) | (1 << 30);

    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // The first line the component should log: the operation's name followed by its decoded
        // arguments.
        std::string reached;
        LRESULT answer;
    };
    // The key flags are the high word of keyBits in hexadecimal: scan code 1e, bit 24 as 0x100 and
    // bit 30 as 0x4000, together 411e. Negative coordinates are masked to 16 bits and must come
    // back signed, so the captured move reports -2. The wheel's point stays in screen coordinates.
    // An edge being dragged is the one message here answered with TRUE.
    const Case cases[] = {
        {"left press", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4), "LButtonDown 1 3,4", 0},
        {"left release", WM_LBUTTONUP, 0, MAKELPARAM(3, 4), "LButtonUp 0 3,4", 0},
        {"left double", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4), "LButtonDblClk 1 3,4", 0},
        {"right press", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6), "RButtonDown 2 5,6", 0},
        {"right release", WM_RBUTTONUP, 0, MAKELPARAM(5, 6), "RButtonUp 0 5,6", 0},
        {"right double", WM_RBUTTONDBLCLK, 0, MAKELPARAM(5, 6), "RButtonDblClk 0 5,6", 0},
        {"middle press", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(7, 8), "MButtonDown 16 7,8", 0},
        {"middle release", WM_MBUTTONUP, 0, MAKELPARAM(7, 8), "MButtonUp 0 7,8", 0},
        {"middle double", WM_MBUTTONDBLCLK, 0, MAKELPARAM(7, 8), "MButtonDblClk 0 7,8", 0},
        {"move left of the window (captured)", WM_MOUSEMOVE, MK_SHIFT,
            MAKELPARAM(unsigned(-2) & 0xFFFF, 5), "MouseMove 4 -2,5", 0},
        {"wheel with its screen point", WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, unsigned(-120)),
            MAKELPARAM(300, 200), "MouseWheel 8 -120 300,200", 0},
        {"key down with the extended flag", WM_KEYDOWN, 'A', keyBits, "KeyDown 65 1 411e", 0},
        {"key up", WM_KEYUP, 'A', keyBits, "KeyUp 65 1 411e", 0},
        {"character", WM_CHAR, 0x4E2D, 1, "KeyTyped 20013 1 0", 0},
        {"timer", WM_TIMER, 7, 0, "Timer 7", 0},
        {"focus from a component", WM_SETFOCUS, WPARAM(other->GetSafeHwnd()), 0,
            "FocusGained other", 0},
        {"focus from another window", WM_SETFOCUS, WPARAM(plain), 0, "FocusGained null", 0},
        {"focus to a component", WM_KILLFOCUS, WPARAM(other->GetSafeHwnd()), 0, "FocusLost other",
            0},
        {"activation by a click, minimised", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1),
            LPARAM(other->GetSafeHwnd()), "Activate 2 other 1", 0},
        {"deactivation towards another window", WM_ACTIVATE, WA_INACTIVE, LPARAM(plain),
            "Activate 0 null 0", 0},
        {"move", WM_MOVE, 0, MAKELPARAM(12, unsigned(-3) & 0xFFFF), "Move 12,-3", 0},
        {"an edge dragged", WM_SIZING, WMSZ_BOTTOMRIGHT, 0, "Sizing 8", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        child->log.clear();
        const LRESULT answer = SendMessageW(child->GetSafeHwnd(), c.message, c.wParam, c.lParam);
        // The check ends the test before front() is called on an empty log. Only the first entry
        // is compared, since handling one message may cause further operations.
        ASSERT_FALSE(child->log.empty());
        EXPECT_EQ(child->log.front(), c.reached);
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(WindowBase, WheelIsNotHandedToTheParent)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 10, 60, 40});
    // The qualified name selects CKvContainer's own SetFocus. The wheel below is expected at the
    // component with the focus.
    child->CKvContainer::SetFocus();
    headless::Wheel(120, POINT {120, 120});
    headless::RunUntilIdle();
    // The wheel's point is logged as the screen position, not converted to the child's client
    // area.
    EXPECT_EQ(child->Only("MouseWheel"), (std::vector<std::string> {"MouseWheel 0 120 120,120"}));
    EXPECT_TRUE(frame->Only("MouseWheel").empty());
}

TEST_F(WindowBase, CreateAndCloseAnswers)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    // A component refusing its creation is gone with its window.
    auto* refusing = new RecordingWnd(u"refusing");
    // Answering -1 to its creation makes the platform destroy the window, and the component goes
    // with it, so refusing must not be used after Create.
    refusing->createAnswer = -1;
    EXPECT_FALSE(refusing->Create(RECT {0, 0, 10, 10}, frame, u"", u"", WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(GetWindow(frame->GetSafeHwnd(), GW_CHILD), nullptr);

    RecordingWnd* child = MakeRecordingChild(frame, u"child");
    const HWND window = child->GetSafeHwnd();
    child->allowClose = false;
    // SendMessageW returns after the close has been handled, so the window can be tested at once.
    // Refusing still asks the component exactly once.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(child->Only("RequestClose").size(), 1u);
    child->allowClose = true;
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowBase, SizeChangesReachOnSizeAndPureMovesNothing)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child");
    // Creation gives one size, from creation itself.
    auto* fresh = new RecordingWnd(u"fresh");
    ASSERT_TRUE(fresh->Create(RECT {0, 0, 30, 15}, frame, u"", u"", WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(fresh->Only("Size"), (std::vector<std::string> {"Size 0 30,15"}));

    const HWND window = child->GetSafeHwnd();
    struct Case {
        const char* what;
        // Used as left, top, width and height, not as four edges: right and bottom go to
        // SetWindowPos as the size.
        RECT rect;
        UINT flags;
        std::vector<std::string> reached;
    };
    // Setting the same size again still reports a size, while a pure move logs nothing. When both
    // change, the move comes before the size.
    const Case cases[] = {
        {"a pure move", {20, 20, 0, 0}, SWP_NOSIZE, {}},
        {"the same size again", {0, 0, 50, 20}, SWP_NOMOVE, {"Size 0 50,20"}},
        {"a new size and place", {5, 6, 90, 30}, 0, {"Move 5,6", "Size 0 90,30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        child->log.clear();
        SetWindowPos(window, nullptr, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom,
            c.flags | SWP_NOZORDER | SWP_NOACTIVATE);
        // The whole log is compared, so an unexpected extra operation fails the case as well as a
        // missing one.
        EXPECT_EQ(child->log, c.reached);
    }
    // A maximised top-level reports it.
    frame->log.clear();
    ShowWindow(frame->GetSafeHwnd(), SW_MAXIMIZE);
    ASSERT_FALSE(frame->Only("Size").empty());
    // The leading 2 is SIZE_MAXIMIZED. The last entry is taken because showing the window may
    // report more than one size.
    EXPECT_EQ(frame->Only("Size").back(), "Size 2 1024,738");
}

TEST_F(WindowBase, ClickActivationFollowsTheComponentsFlag)
{
    RecordingWnd* first = MakeRecordingFrame(u"first", RECT {0, 0, 200, 200});
    RecordingWnd* second = MakeRecordingFrame(u"second", RECT {300, 0, 500, 200});
    RecordingWnd* button = MakeRecordingChild(second, u"button", RECT {10, 10, 60, 40});
    SetActiveWindow(first->GetSafeHwnd());
    // Activations from building the frames are dropped, so that the later check sees just those
    // caused by the second click.
    second->log.clear();
    button->SetActivateOnClick(false);
    second->SetActivateOnClick(false);
    // The button starts 10 pixels inside the second frame, at screen x 310, so x 320 hits the
    // button. With both flags off it still gets the press, but the first frame stays active.
    headless::Click(POINT {320, 20});
    headless::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), first->GetSafeHwnd());
    EXPECT_EQ(button->Only("LButtonDown").size(), 1u);

    second->SetActivateOnClick(true);
    button->SetActivateOnClick(true);
    first->log.clear();
    headless::Click(POINT {320, 20});
    headless::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), second->GetSafeHwnd());
    // The codes are 0 for losing the activation and 2 for gaining it by a click. Each side also
    // names the other frame.
    EXPECT_EQ(first->Only("Activate"), (std::vector<std::string> {"Activate 0 second 0"}));
    EXPECT_EQ(second->Only("Activate"), (std::vector<std::string> {"Activate 2 first 0"}));
}

TEST_F(WindowBase, FocusMovesAsALossThenAGain)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* first = MakeRecordingChild(frame, u"first");
    RecordingWnd* second = MakeRecordingChild(frame, u"second", RECT {0, 30, 50, 50});
    first->CKvContainer::SetFocus();
    first->log.clear();
    m_recorder.watched = {};
    // Both actions write into the same recorder. The two components' own logs cannot show which
    // came first, but the order of the shared calls proves the loss before the gain.
    first->AddAction(MakeAction(u"focusLost", u"Record", u"lost"));
    second->AddAction(MakeAction(u"focusGained", u"Record", u"gained"));
    second->CKvContainer::SetFocus();
    EXPECT_EQ(first->Only("Focus"), (std::vector<std::string> {"FocusLost second"}));
    EXPECT_EQ(second->Only("Focus"), (std::vector<std::string> {"FocusGained first"}));
    ASSERT_EQ(m_recorder.calls.size(), 2u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"lost");
    EXPECT_EQ(m_recorder.calls[1].tag, u"gained");
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->HasFocus());
}

TEST_F(WindowBase, FontMessageTakesTheCachedFont)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child");
    LOGFONTW description {};
    // A negative height means the character height in pixels: 16 * 72 / 96 = 12 points, the size
    // asked of the font cache below.
    description.lfHeight = -16; // 12 points at 96 dots per inch
    description.lfWeight = FW_BOLD;
    // The name has 11 characters and copy adds no terminator; the zeroed structure supplies it.
    std::u16string(u"DejaVu Sans").copy(description.lfFaceName, 11);
    const HFONT font = CreateFontIndirectW(&description);
    // The cache entry serves as the expected pointer, so the message has to find this very font
    // rather than make an equal one.
    CKvFont* expected = GetFontCache()->GetFont(u"DejaVu Sans", 12, 0, 0, FW_BOLD, 0, 0, 0);

    struct Case {
        const char* what;
        BOOL redraw;
    };
    for (const Case& c : {Case {"without a redraw", FALSE}, Case {"with a redraw", TRUE}}) {
        SCOPED_TRACE(c.what);
        // Clearing the bit makes the second pass prove again that the message sets it.
        child->GetSettings()->ClearStateBit(0);
        // Painting now empties the update region, so GetUpdateRect afterwards reports just what
        // the font message invalidated.
        UpdateWindow(child->GetSafeHwnd());
        EXPECT_EQ(SendMessageW(child->GetSafeHwnd(), WM_SETFONT, WPARAM(font), c.redraw), 0);
        EXPECT_EQ(child->GetFont(0), expected);
        EXPECT_TRUE(child->GetSettings()->HasStateBit(0));
        RECT update {};
        EXPECT_EQ(GetUpdateRect(child->GetSafeHwnd(), &update, FALSE), c.redraw);
    }
    // The component holds the cached font, not this handle, so the sender remains the one to
    // delete it.
    DeleteObject(font);
}

TEST_F(WindowBase, MinMaxCopyDataAndCursorAnswers)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* child = MakeRecordingChild(frame, u"child");
    child->SetMinimumSize(33, 44);
    MINMAXINFO info {};
    SendMessageW(child->GetSafeHwnd(), WM_GETMINMAXINFO, 0, LPARAM(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 33);
    EXPECT_EQ(info.ptMinTrackSize.y, 44);

    // The sender learns that the word was taken.
    COPYDATASTRUCT data {5, 0, nullptr};
    EXPECT_EQ(SendMessageW(child->GetSafeHwnd(), WM_COPYDATA, 0, LPARAM(&data)), TRUE);
    EXPECT_EQ(child->Only("CopyData"), (std::vector<std::string> {"CopyData 5"}));

    // The low word carries the hit-test code and the high word the mouse message that caused the
    // request.
    const LPARAM overClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // With the cursor cleared, an arrow found afterwards must have been set by the message.
    SetCursor(nullptr);
    SendMessageW(child->GetSafeHwnd(), WM_SETCURSOR, WPARAM(child->GetSafeHwnd()), overClient);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    child->SetCursorResource(IDC_HAND);
    // TRUE tells the platform that the cursor has been chosen and that processing should stop
    // here.
    EXPECT_EQ(
        SendMessageW(child->GetSafeHwnd(), WM_SETCURSOR, WPARAM(child->GetSafeHwnd()), overClient),
        TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_FALSE(child->CreateControl(u"{0}", u"", WS_CHILD, RECT {}, frame, 1));
}

TEST_F(WindowBase, TripleClickFollowsADoubleClickWithinItsTime)
{
    struct Case {
        const char* what;
        std::uint64_t wait; // between the double click and the third press
        INT doubleClickTime; // -1: no UI defaults at all
        std::uint64_t clockStart;
        bool triple;
    };
    // A wait of 100 lies within 250 and gives a triple click, 400 does not, and a time of 0 never
    // does, even without a wait. The last row starts at 990 ms within a second and waits 20, so
    // the press falls in the next second: comparing just the millisecond parts would go wrong
    // there.
    const Case cases[] = {
        {"within the time", 100, 250, 1'700'000'000'000, true},
        {"after the time", 400, 250, 1'700'000'000'000, false},
        {"with a time of 0", 0, 0, 1'700'000'000'000, false},
        {"without UI defaults", 0, -1, 1'700'000'000'000, false},
        // The double click just before a whole second, the press just after it.
        {"across a second", 20, 250, 1'700'000'000'990, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Config config;
        config.clockStartUnixMilliseconds = c.clockStart;
        // The tick count gets the same millisecond part as the clock: a start ending in 990 gives
        // tick 100990.
        config.clockStartTick = c.clockStart % 1000 + 100'000;
        // The reset comes before the defaults and windows of a case are made, so that each case
        // starts from its own clock.
        headless::Reset(config);
        PutInputDefaults();
        GetUIManager()->GetDefaults()->Put(
            u"system.mouse.doubleClickTime", KvUIValue::Number(c.doubleClickTime));
        RecordingWnd* frame = MakeRecordingFrame(u"frame");
        RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 10, 60, 40});
        // The manager is destroyed only after the frame and child have been made, so its absence
        // affects just the clicks.
        if (c.doubleClickTime < 0)
            DestroyUIManager();
        MouseRecorder listener;
        child->SetMouseListener(&listener);
        m_recorder.calls.clear();
        child->AddAction(MakeAction(u"lButtonTripleClk", u"Record", u"triple"));
        headless::DoubleClick(POINT {120, 120});
        headless::RunUntilIdle();
        headless::Advance(c.wait);
        headless::Click(POINT {120, 120});
        headless::RunUntilIdle();
        // The third press arrives as an ordinary press in each case; a triple click is reported in
        // addition and after it.
        std::vector<std::string> expected {
            "LButtonDown 1 10,10", "LButtonDblClk 1 10,10", "LButtonDown 1 10,10"};
        if (c.triple)
            expected.push_back("LButtonTripleClk 1 10,10");
        // The first filter matches both LButtonDown and LButtonDblClk, the second the triple
        // click, so the sum is 3 or 4.
        EXPECT_EQ(child->Only("LButtonD").size() + child->Only("LButtonT").size(), expected.size());
        // Collected in log order across the three kinds, leaving out the releases, so that the
        // sequence can be compared and not just the number.
        std::vector<std::string> presses;
        for (const std::string& entry : child->log)
            if (entry.starts_with("LButtonDown") || entry.starts_with("LButtonDblClk")
                || entry.starts_with("LButtonTripleClk"))
                presses.push_back(entry);
        EXPECT_EQ(presses, expected);
        EXPECT_EQ(m_recorder.calls.size(), c.triple ? 1u : 0u);
        // The listener is told the point 120,120 while the component's log has it as 10,10.
        // Exactly one such entry counts as a triple click.
        const bool toldTriple
            = std::count(listener.calls.begin(), listener.calls.end(), "child button 526 120,120")
            == 1;
        EXPECT_EQ(toldTriple, c.triple);
        // The listener is local to this pass and must be detached before it is destroyed.
        child->SetMouseListener(nullptr);
    }
}

TEST_F(WindowBase, LeaveTrackingAndOwnCursor)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame", RECT {0, 0, 300, 200});
    RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 10, 110, 110});
    RecordingWnd* inner = MakeRecordingChild(child, u"inner", RECT {50, 50, 90, 90});
    child->SetCursorResource(IDC_HAND);
    child->GetSettings()->SetStateBit(1);
    // Paints still pending from creation are done before the log starts; otherwise they would be
    // counted as mouse-over redraws.
    UpdateWindow(frame->GetSafeHwnd());
    headless::StartMessageLog();
    // Counts afresh from the log at each call, and only paints of the child itself.
    const auto paints = [&] {
        return headless::MessageLog([&](const LoggedMessage& message) {
            return message.window == child->GetSafeHwnd() && message.message == WM_PAINT;
        }).size();
    };

    // The child covers 10 to 110 in the frame and the inner window 60 to 100, so (20, 20) is on
    // the child alone, while (70, 70) further down is on the inner window.
    headless::MoveMouse(POINT {20, 20});
    headless::RunUntilIdle();
    EXPECT_TRUE(child->IsMouseTracking());
    EXPECT_TRUE(child->IsMouseOver());
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(paints(), 1u); // redrawn at once for the mouse-over look

    // Onto a child window: a leave for the parent.
    headless::MoveMouse(POINT {70, 70});
    headless::RunUntilIdle();
    EXPECT_EQ(child->Only("MouseLeave").size(), 1u);
    EXPECT_FALSE(child->IsMouseTracking());
    EXPECT_FALSE(child->IsMouseOver());
    EXPECT_TRUE(inner->IsMouseTracking());

    headless::MoveMouse(POINT {25, 25});
    headless::RunUntilIdle();
    EXPECT_TRUE(child->IsMouseTracking());
    // Point (250, 150) lies on the frame outside the child: this is the second leave, and the
    // frame's arrow replaces the hand.
    headless::MoveMouse(POINT {250, 150});
    headless::RunUntilIdle();
    EXPECT_EQ(child->Only("MouseLeave").size(), 2u);
    EXPECT_FALSE(child->IsMouseOver());
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

// Forwards the platform's drop calls to the component window, as the edits' drop target does.
class ForwardingDropTarget : public COleDropTarget {
public:
    // The registered window must be a CKvWndSimple, because the drop operations live there and not
    // in CWnd. The component's answer goes back unchanged as the drop effect.
    DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keys, POINT point) override
    {
        return dynamic_cast<CKvWndSimple*>(window)->OnDragEnter(data, keys, point);
    }
    DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keys, POINT point) override
    {
        return dynamic_cast<CKvWndSimple*>(window)->OnDragOver(data, keys, point);
    }
    void OnDragLeave(CWnd* window) override { dynamic_cast<CKvWndSimple*>(window)->OnDragLeave(); }
    BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point) override
    {
        return dynamic_cast<CKvWndSimple*>(window)->OnDrop(data, effect, point);
    }
};

class DragRecorder : public CKvDragTargetListener {
public:
    // One list for the four operations, so that their order can be compared as a whole.
    std::vector<std::string> calls;
    void DragEnter(CWnd* window, COleDataObject*, DWORD, POINT) override
    {
        calls.push_back("enter " + NameOfWnd(window));
    }
    void DragOver(CWnd* window, COleDataObject*, DWORD, POINT) override
    {
        calls.push_back("over " + NameOfWnd(window));
    }
    void DragLeave(CWnd* window) override { calls.push_back("leave " + NameOfWnd(window)); }
    void Drop(CWnd* window, COleDataObject* data, DROPEFFECT, POINT) override
    {
        // Asks the data object during the drop, which shows that the listener receives usable data
        // and not just the call.
        calls.push_back(
            "drop " + NameOfWnd(window) + (data->IsDataAvailable(CF_TEXT) ? " text" : ""));
    }
};

TEST_F(WindowBase, TextDropsReachTheDragTargetListener)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame", RECT {0, 0, 300, 200});
    RecordingWnd* child = MakeRecordingChild(frame, u"child", RECT {10, 10, 110, 110});
    ForwardingDropTarget target;
    ASSERT_TRUE(target.Register(child));
    // The text format expects a terminating zero, so it is part of the bytes.
    const std::vector<FormatData> text {FormatData {CF_TEXT, {'h', 'i', 0}}};

    for (bool withListener : {false, true}) {
        SCOPED_TRACE(withListener ? "with a listener" : "without a listener");
        DragRecorder recorder;
        child->SetDragTargetListener(withListener ? &recorder : nullptr);
        // The first move over the window gives an enter followed by an over, the second just an
        // over. After the leave, moving back enters again, and the drop adds one more over before
        // the drop itself, making eight entries.
        headless::DragOver(POINT {20, 20}, text);
        headless::DragOver(POINT {30, 30}, text);
        headless::DragLeave();
        headless::DragOver(POINT {20, 20}, text);
        headless::Drop(POINT {20, 20}, text);
        headless::RunUntilIdle();
        const std::vector<std::string> expected = withListener
            ? std::vector<std::string> {"enter child", "over child", "over child", "leave child",
                "enter child", "over child", "over child", "drop child text"}
            : std::vector<std::string> {};
        EXPECT_EQ(recorder.calls, expected);
        // These direct calls come after the comparison because a listener would record them too.
        // The answer is a copy with or without a listener, even when no data is given.
        EXPECT_EQ(child->OnDragEnter(nullptr, 0, POINT {}), DROPEFFECT_COPY);
        EXPECT_EQ(child->OnDragOver(nullptr, 0, POINT {}), DROPEFFECT_COPY);
        // The recorder ends with this pass while the child lives on, so the child must let go of
        // it first.
        child->SetDragTargetListener(nullptr);
    }
}

TEST_F(WindowBase, CopyHasNoWindowOfItsOwn)
{
    RecordingWnd* frame = MakeRecordingFrame(u"frame");
    RecordingWnd* source = MakeRecordingChild(frame, u"source");
    source->SetCursorResource(IDC_HAND);
    // The source is given a cursor and a tracking state so that their absence in the copy means
    // something: both belong to a live window.
    source->SetMouseTracking(true);
    DragRecorder drops;
    source->SetDragTargetListener(&drops);
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CKvWndSimple copy(0, nullptr);
        copy.CopyFrom(source, deep, false);
        EXPECT_EQ(copy.GetSafeHwnd(), nullptr);
        // The copy must name itself as its window; handing on the source's pointer would send
        // later calls to the wrong component.
        EXPECT_EQ(copy.GetWnd(), &copy);
        EXPECT_EQ(copy.GetCursorHandle(), nullptr);
        EXPECT_FALSE(copy.IsMouseTracking());
        // The listener is carried over as the same pointer in both kinds of copy, unlike the
        // window state above.
        EXPECT_EQ(copy.GetDragTargetListener(), &drops);
        EXPECT_EQ(Text(copy.GetName()), u"source");
    }
    source->SetDragTargetListener(nullptr);
}

} // namespace
} // namespace toolkittest
