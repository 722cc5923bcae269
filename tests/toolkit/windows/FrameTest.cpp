/*
 * Drives frame windows through simulated mouse input and window messages, then compares their
 * rectangles, cursors, icons, text and visibility with expected values, largely from tables of
 * cases. Moving and resizing go through Drag, which presses the button, and WithGesture, which
 * supplies the rest of the gesture from the idle handler while the frame's own call is still
 * running. The expected coordinates rest on a first work area of 1024 by 738 pixels and a second
 * monitor whose right limit is 2048. Several tables reuse one frame, so a row can start from the
 * state the previous row left. The closing tests install a main object or hooks and take them out
 * again at the end.
 */
#include "platform/gdi/Icon.h"
#include "platform/win/Resources.h"
#include "tests/toolkit/FrameFixture.h"
#include "toolkit/core/KvToolkitState.h"

#include <functional>

namespace toolkittest {
namespace {

using Frames = FrameTest;

// Runs the action while an idle handler plays the steps, one per idle turn.
void WithGesture(std::vector<std::function<void()>> steps, const std::function<void()>& action)
{
    // Captured by reference together with steps, so the handler must be removed before this
    // function returns. Once next reaches the number of steps, further idle turns do nothing.
    size_t next = 0;
    headless::SetIdleHandler([&] {
        if (next < steps.size())
            steps[next++]();
    });
    // Has to come after the handler is installed: an action that runs its own message loop gets
    // its input only from the idle turns inside that loop.
    action();
    headless::SetIdleHandler(nullptr);
    // Takes the reports the action may have left and drops them, so that they do not carry over
    // into later checks.
    headless::TakeWouldBlockReports();
}

// Plays a whole left-button drag around start. The press is delivered before start runs, while the
// move and the release arrive only during it, because StartMover and StartResizing are called with
// the button already down.
void Drag(POINT from, POINT to, const std::function<void()>& start)
{
    headless::MoveMouse(from);
    headless::Press(headless::Left, true, from);
    headless::RunUntilIdle();
    // The order matters: the move must come before the release, or the gesture would end at the
    // starting point. The steps hold their own copy of the end point.
    WithGesture(
        {[to] { headless::MoveMouse(to); }, [to] { headless::Press(headless::Left, false, to); }},
        start);
    headless::RunUntilIdle();
}

// Each handle is probed 5 pixels inside the border, in screen coordinates. For the frame from
// (100, 100) to (400, 300), x = 395 is near the right edge and y = 105 near the top, so (395, 105)
// is the top-right corner.
TEST_F(Frames, HitTestFindsTheEightHandles)
{
    TestFrameWindow* plain = MakeTestFrame(u"plain", RECT {100, 100, 400, 300});
    TestFrameWindow* captioned = MakeTestFrame(u"captioned", RECT {500, 100, 700, 300}, WS_CAPTION);
    TestFrameWindow* sizing = MakeTestFrame(u"sizing", RECT {500, 400, 700, 600}, WS_THICKFRAME);
    struct Case {
        const char* what;
        CKvFrame* frame;
        POINT point;
        INT code;
    };
    // The last argument of HitTestBorder, 77, is a marker for the caller's default. Getting it
    // back shows that the frame left the decision to the default handling, as expected with a
    // caption or a sizing border; a plain frame answers HTCAPTION for its inside.
    const Case cases[] = {
        {"top edge", plain, {200, 105}, HTTOP},
        {"right edge", plain, {395, 200}, HTRIGHT},
        {"bottom edge", plain, {200, 295}, HTBOTTOM},
        {"left edge", plain, {105, 200}, HTLEFT},
        {"top-left", plain, {105, 105}, HTTOPLEFT},
        {"top-right", plain, {395, 105}, HTTOPRIGHT},
        {"bottom-right", plain, {395, 295}, HTBOTTOMRIGHT},
        {"bottom-left", plain, {105, 295}, HTBOTTOMLEFT},
        {"inside", plain, {250, 200}, HTCAPTION},
        {"a caption answers the default", captioned, {505, 105}, 77},
        {"a sizing border answers the default", sizing, {505, 405}, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.frame->HitTestBorder(c.point.x, c.point.y, 77), c.code);
    }
    plain->MaximizeRestore();
    // A maximised frame offers no handles: a point that would be its top-left corner gives 0, and
    // not the default 77 either.
    EXPECT_EQ(plain->HitTestBorder(5, 5, 77), 0);
}

TEST_F(Frames, MoverDragsTheFrameExceptOnAHandleOrMaximised)
{
    // One frame serves all three rows. The first drag leaves it at (150, 130), so the later rows
    // measure from wherever it is by then, and the maximised row comes last because nothing
    // restores the frame.
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    struct Case {
        const char* what;
        POINT from;
        bool maximise;
        POINT moved;
    };
    // Points from the frame's top-left corner.
    const Case cases[] = {
        {"inside", {150, 100}, false, {50, 30}},
        {"on a handle", {5, 100}, false, {0, 0}},
        {"maximised", {150, 100}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.maximise)
            frame->MaximizeRestore();
        const RECT before = WindowRect(frame);
        // Turns the row's offset into a screen point. In the first row (150, 100) becomes (250,
        // 200), the middle of the 300 by 200 frame, and the drag ends at (300, 230).
        const POINT from {before.left + c.from.x, before.top + c.from.y};
        Drag(from, POINT {from.x + 50, from.y + 30}, [frame] { frame->StartMover(); });
        const RECT after = WindowRect(frame);
        EXPECT_EQ(after.left - before.left, c.moved.x);
        EXPECT_EQ(after.top - before.top, c.moved.y);
        // Guards against a drag on the left handle being taken as a resize, which would change the
        // width while the mover is expected to do nothing.
        EXPECT_EQ(after.right - after.left, before.right - before.left);
    }
}

TEST_F(Frames, ResizingFromEachHandle)
{
    // The change is added to the sides of the starting rectangle. Every drag goes 10 pixels right
    // and 10 down, but only the sides belonging to the handle may follow: bottom-left turns (100,
    // 100, 400, 300) into (110, 100, 400, 310).
    struct Case {
        const char* what;
        POINT from;
        std::vector<LONG> change; // left, top, right, bottom
    };
    const Case cases[] = {
        {"top", {200, 105}, {0, 10, 0, 0}},
        {"right", {395, 200}, {0, 0, 10, 0}},
        {"bottom", {200, 295}, {0, 0, 0, 10}},
        {"left", {105, 200}, {10, 0, 0, 0}},
        {"top-left", {105, 105}, {10, 10, 0, 0}},
        {"top-right", {395, 105}, {0, 10, 10, 0}},
        {"bottom-right", {395, 295}, {0, 0, 10, 10}},
        {"bottom-left", {105, 295}, {10, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new frame for each row, as the handle points are fixed screen positions that fit only
        // the starting rectangle. It is destroyed at the end of the row so that it does not lie
        // under the next one.
        TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
        bool started = false;
        Drag(c.from, POINT {c.from.x + 10, c.from.y + 10},
            [&] { started = frame->StartResizing(); });
        EXPECT_TRUE(started);
        const RECT after = WindowRect(frame);
        EXPECT_EQ(Sides(after),
            (std::vector<LONG> {
                100 + c.change[0], 100 + c.change[1], 400 + c.change[2], 300 + c.change[3]}));
        EXPECT_FALSE(frame->sizing.empty());
        DestroyWindow(frame->GetSafeHwnd());
    }
    // StartResizing takes no point, so the cursor is first put in the middle of the frame. With no
    // handle there it must return false at once; no gesture is playing that could end a resize.
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    headless::MoveMouse(POINT {250, 200});
    headless::RunUntilIdle();
    EXPECT_FALSE(frame->StartResizing());
}

TEST_F(Frames, SizingHoldsTheMinimumSizePerEdge)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    frame->SetMinimumSize(100, 80);
    // The minimum is 100 by 80 and the rectangle offered is 50 by 50. A left or top edge is held
    // by moving that edge alone: WMSZ_LEFT gives left = 200 - 100 = 100 and leaves the height at
    // 50. WMSZ_RIGHT, WMSZ_BOTTOM and their corner correct both sizes, to right = 150 + 100 = 250
    // and bottom = 150 + 80 = 230.
    struct Case {
        UINT edge;
        std::vector<LONG> held;
    };
    // Each time the rectangle (150, 150, 200, 200) is too small both ways.
    const Case cases[] = {
        {WMSZ_LEFT, {100, 150, 200, 200}},
        {WMSZ_TOP, {150, 120, 200, 200}},
        {WMSZ_TOPLEFT, {100, 120, 200, 200}},
        {WMSZ_TOPRIGHT, {150, 120, 250, 200}},
        {WMSZ_BOTTOMLEFT, {100, 150, 200, 230}},
        {WMSZ_RIGHT, {150, 150, 250, 230}},
        {WMSZ_BOTTOM, {150, 150, 250, 230}},
        {WMSZ_BOTTOMRIGHT, {150, 150, 250, 230}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        RECT rect {150, 150, 200, 200};
        // The message carries a pointer to the rectangle, and the frame's correction is written
        // back into it, so each row needs a fresh one.
        SendMessageW(frame->GetSafeHwnd(), WM_SIZING, c.edge, LPARAM(&rect));
        EXPECT_EQ(Sides(rect), c.held);
    }
}

TEST_F(Frames, ResizingCursorFollowsTheHandle)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    struct Case {
        POINT at;
        INT code;
        const WCHAR* cursor;
    };
    // One handle for each of the four cursor shapes; the opposite handles are not repeated.
    const Case cases[] = {
        {{395, 200}, HTRIGHT, IDC_SIZEWE},
        {{200, 295}, HTBOTTOM, IDC_SIZENS},
        {{105, 105}, HTTOPLEFT, IDC_SIZENWSE},
        {{395, 105}, HTTOPRIGHT, IDC_SIZENESW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        headless::MoveMouse(c.at);
        headless::RunUntilIdle();
        // Clears the cursor first, so the check below cannot pass on a shape left by the mouse
        // move or by the previous row.
        SetCursor(nullptr);
        EXPECT_EQ(frame->SetResizingCursor(), c.code);
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor));
    }
}

TEST_F(Frames, MaximiseRestoreAndMaximiseAgain)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    frame->MaximizeRestore();
    EXPECT_TRUE(frame->IsMaximized());
    // Maximising fills the work area of the first monitor, and restoring must bring back the exact
    // rectangle held before it.
    EXPECT_EQ(Sides(WindowRect(frame)), (std::vector<LONG> {0, 0, 1024, 738}));
    frame->MaximizeRestore();
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_EQ(Sides(WindowRect(frame)), (std::vector<LONG> {100, 100, 400, 300}));
    // Restored, it moves and resizes again.
    Drag(POINT {250, 200}, POINT {260, 210}, [frame] { frame->StartMover(); });
    EXPECT_EQ(Sides(WindowRect(frame)), (std::vector<LONG> {110, 110, 410, 310}));
    // After the drag the right edge is at 410, so x = 405 is again 5 pixels inside it. A frame
    // still treated as maximised would answer 0 here.
    EXPECT_EQ(frame->HitTestBorder(405, 200, 77), HTRIGHT);
    frame->MaximizeRestore();
    EXPECT_TRUE(frame->IsMaximized());

    // Minimised from the maximised state; both the window itself and the frame's own answer must
    // agree.
    frame->Minimize();
    EXPECT_TRUE(IsIconic(frame->GetSafeHwnd()));
    EXPECT_TRUE(frame->IsMinimized());
}

TEST_F(Frames, PlacementKeepsToTheWorkArea)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    // Here the RECT's right and bottom carry a width and a height, as SetWindowPosInScreen takes
    // them, while placed holds real sides.
    struct Case {
        const char* what;
        RECT wanted; // left, top, width, height
        std::vector<LONG> placed;
    };
    // A frame is shifted, not shrunk. Below the work area, top becomes 738 - 200 = 538. One 1200
    // wide is aligned to the right limit, 1024 - 1200 = -176, so its left part lies outside. On
    // the second monitor the limit is 2048, which gives 2048 - 300 = 1748.
    const Case cases[] = {
        {"left of the work area", {-50, 100, 300, 200}, {0, 100, 300, 300}},
        {"below the work area", {100, 700, 300, 200}, {100, 538, 400, 738}},
        {"wider than the work area", {10, 10, 1200, 200}, {-176, 10, 1024, 210}},
        {"on the second monitor", {1100, 100, 300, 200}, {1100, 100, 1400, 300}},
        {"past the second monitor's edge", {1900, 100, 300, 200}, {1748, 100, 2048, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(CKvFrame::SetWindowPosInScreen(frame, CKvGUIUtils::kAfterWindow, c.wanted.left,
            c.wanted.top, SWP_NOZORDER, c.wanted.right, c.wanted.bottom));
        EXPECT_EQ(Sides(WindowRect(frame)), c.placed);
    }
}

TEST_F(Frames, CentringOverTheParentFrameOrTheScreen)
{
    TestFrameWindow* parent = MakeTestFrame(u"parent", RECT {100, 100, 500, 400});
    TestFrameWindow* child = MakeTestFrame(u"child", RECT {0, 0, 200, 100}, WS_POPUP, parent);
    ASSERT_EQ(child->GetParentFrame(), parent);
    child->CenterWindow();
    // The parent's centre is (300, 250), so a child of 200 by 100 starts at (200, 200).
    EXPECT_EQ(Sides(WindowRect(child)), (std::vector<LONG> {200, 200, 400, 300}));
    // A hidden parent no longer counts, and the child is centred in the work area instead: (1024 -
    // 200) / 2 = 412 and (738 - 100) / 2 = 319.
    parent->SetVisible(false, false, false);
    child->CenterWindow();
    EXPECT_EQ(Sides(WindowRect(child)), (std::vector<LONG> {412, 319, 612, 419}));
}

TEST_F(Frames, OnTopOnAndOff)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    // Reads the style from the window itself, so the checks do not depend on what the frame
    // remembers about being on top.
    const auto topmost = [](const CWnd* window) {
        return (GetWindowLongPtrW(window->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    };
    frame->SetOnTop(true);
    EXPECT_TRUE(topmost(frame));
    frame->SetOnTop(false);
    EXPECT_FALSE(topmost(frame));
    // Never on top through the frame: off leaves the window as it is.
    TestFrameWindow* other = MakeTestFrame(u"other", RECT {500, 100, 700, 300});
    // Sets the topmost style directly, without SetOnTop, so the frame has no record of it.
    SetWindowPos(other->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    other->SetOnTop(false);
    EXPECT_TRUE(topmost(other));
}

TEST_F(Frames, TitleAndRelocalisation)
{
    TestFrameWindow* frame = MakeTestFrame(u"Start", RECT {100, 100, 400, 300});
    WCHAR text[64] = {};
    GetWindowTextW(frame->GetSafeHwnd(), text, 64);
    EXPECT_EQ(std::u16string(text), u"Start");
    CKvString title(u"Wörterbuch");
    frame->SetTitle(&title);
    GetWindowTextW(frame->GetSafeHwnd(), text, 64);
    EXPECT_EQ(std::u16string(text), u"Wörterbuch");
    // SetTitle must reach both the window text and the settings, since Relocalize later takes the
    // title from the settings.
    EXPECT_EQ(Text(frame->GetSettings()->GetText()->GetText()), u"Wörterbuch");
    CKvString local(u"Dictionary");
    frame->GetSettings()->SetText(&local, false);
    // Changing the settings' text is followed by Relocalize, which carries the new text over to
    // the window.
    frame->Relocalize(false);
    GetWindowTextW(frame->GetSafeHwnd(), text, 64);
    EXPECT_EQ(std::u16string(text), u"Dictionary");
}

TEST_F(Frames, IconsFromNumbersAndImages)
{
    // Static, so the bytes of this small icon stay in place after the test returns, as the
    // registration is not undone here.
    static const std::vector<std::uint8_t> icon = BuildIconFile(
        {1, 2, 2, 1, 1, BuildDib({2, 2, 1, 0, {0, 0xFFFFFF}, {}, {0, 0, 0, 0, 0, 0, 0, 0}})});
    RegisterResource(nullptr, 5, ResourceKind::Icon, icon);
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    const auto bigIcon = [frame] {
        return reinterpret_cast<HICON>(SendMessageW(frame->GetSafeHwnd(), WM_GETICON, ICON_BIG, 0));
    };
    // A name may be a resource number or a skin image. One that leads to no icon must leave the
    // previous icon in place, both in the frame and in the window's answer to WM_GETICON; the rows
    // run in order on one frame, so the failing ones find the skin image's icon still set.
    struct Case {
        const char* what;
        const WCHAR* name;
        bool changes;
    };
    const Case cases[] = {
        {"a registered number", u"5", true},
        {"a skin image", u"icons", true},
        {"an unknown number", u"77", false},
        {"a number too long for a resource", u"123456789012345678901234", false},
        {"the empty name", u"", false},
        {"a missing image", u"nothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HICON before = frame->GetIcon();
        frame->SetIcon(c.name);
        EXPECT_EQ(frame->GetIcon() != before, c.changes);
        EXPECT_NE(frame->GetIcon(), nullptr);
        EXPECT_EQ(bigIcon(), frame->GetIcon());
    }
}

TEST_F(Frames, WaitCursorCounts)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    struct Step {
        bool on;
        INT count;
        const WCHAR* cursor;
    };
    // Calls nest: after two calls with true, the first false still shows the wait cursor, and only
    // the second brings the arrow back. A further false keeps the count at 0 instead of going
    // negative.
    const Step steps[] = {
        {true, 1, IDC_WAIT},
        {true, 2, IDC_WAIT},
        {false, 1, IDC_WAIT},
        {false, 0, IDC_ARROW},
        {false, 0, IDC_ARROW},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.count);
        frame->SetWaitCursor(step.on);
        EXPECT_EQ(frame->GetWaitCount(), step.count);
        EXPECT_EQ(headless::Backend().cursor, LoadCursorW(nullptr, step.cursor));
    }
}

TEST_F(Frames, ShownOrActivatedFramesBecomeTheActiveComponent)
{
    TestFrameWindow* parent = MakeTestFrame(u"parent", RECT {100, 100, 500, 400});
    TestFrameWindow* child = MakeTestFrame(u"child", RECT {150, 150, 300, 300}, WS_POPUP, parent);
    TestFrameWindow* other = MakeTestFrame(u"other", RECT {600, 100, 800, 300});
    // Hidden first, so that the next call really shows the child and the active component has to
    // change because of it.
    child->SetVisible(false, false, false);
    child->SetVisible(true, true, false);
    EXPECT_EQ(m_script.GetActiveComponent(), child);
    child->SetVisible(false, false, false);
    // Hiding the active child hands the role to its parent, not to the unrelated frame.
    EXPECT_EQ(m_script.GetActiveComponent(), parent);
    headless::Click(POINT {700, 200});
    headless::RunUntilIdle();
    EXPECT_EQ(m_script.GetActiveComponent(), other);
    // The handle is fetched beforehand because the message destroys the window, and IsWindow needs
    // it afterwards.
    const HWND window = other->GetSafeHwnd();
    SendMessageW(window, CKvFrame::kDestroyMessage, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_NE(m_script.GetActiveComponent(), static_cast<CKvContainer*>(other));
}

TEST_F(Frames, ClosingTheMainFrameAndOthers)
{
    TestFrameWindow* main = MakeTestFrame(u"main", RECT {0, 0, 300, 200}, WS_POPUP, nullptr, 1);
    main->SetClosesForReal(true);
    m_script.SetMainObject(main);
    m_script.AddAction(MakeAction(u"onAppClose", u"Record", u"closing"));
    TestFrameWindow* real = MakeTestFrame(u"real", RECT {400, 0, 600, 200}, WS_POPUP, nullptr, 2);
    real->SetClosesForReal(true);
    TestFrameWindow* kept = MakeTestFrame(u"kept", RECT {0, 300, 200, 500}, WS_POPUP, nullptr, 3);
    TestFrameWindow* dialog
        = MakeTestFrame(u"dialog", RECT {400, 300, 600, 500}, WS_POPUP, nullptr, 4);
    dialog->SetDialog(true);

    struct Case {
        const char* what;
        CKvFrame* frame;
        bool destroyed;
        bool wakes;
    };
    // The main frame is left out of the table and closed last. None of these three may run the
    // onAppClose action or quiet the script, which is checked right after the loop.
    const Case cases[] = {
        {"a frame that closes for real", real, true, false},
        {"any other frame", kept, false, false},
        {"a dialog frame", dialog, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND window = c.frame->GetSafeHwnd();
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(IsWindow(window), !c.destroyed);
        if (!c.destroyed) {
            EXPECT_FALSE(c.frame->IsVisible());
        }
        MSG wake {};
        // A dialog frame is hidden and gets a message that can wake a waiting message loop.
        // WM_NULL is 0, and Win32 takes two zero bounds as no filter, so for the frame that is
        // only hidden this expects no waiting message at all.
        EXPECT_EQ(PeekMessageW(&wake, window, WM_NULL, WM_NULL, PM_REMOVE) != FALSE, c.wakes);
    }
    EXPECT_TRUE(m_recorder.calls.empty());
    EXPECT_FALSE(m_script.IsQuiet());

    const HWND mainWindow = main->GetSafeHwnd();
    SendMessageW(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(mainWindow));
    // Closing the main frame runs onAppClose exactly once, and then the script is both quiet and
    // closing.
    EXPECT_EQ(TagsOf(m_recorder), (std::vector<std::u16string> {u"closing"}));
    EXPECT_TRUE(m_script.IsQuiet());
    EXPECT_TRUE(m_script.IsClosing());
    // The main frame's window is gone by now, so the script must not keep pointing to it when the
    // fixture is torn down.
    m_script.SetMainObject(nullptr);
}

TEST_F(Frames, AskingBeforeClosingKeepsTheMainFrame)
{
    TestFrameWindow* main = MakeTestFrame(u"main", RECT {0, 0, 300, 200}, WS_POPUP, nullptr, 1);
    main->SetClosesForReal(true);
    m_script.SetMainObject(main);
    m_script.AddAction(MakeAction(u"onAppAskClosing", u"Record", u"ask"));
    const KvLocalizationHooks saved = GetLocalizationHooks();
    KvLocalizationHooks asking = saved;
    // Answers only for askWhenClosing in the application section. The buffer must hold at least 4
    // characters, three for the word and one for the terminator, which copy does not write.
    asking.getConfigString = [](const WCHAR* section, const WCHAR* name, WCHAR* buffer, INT size) {
        if (std::u16string_view(section) != u"application"
            || std::u16string_view(name) != u"askWhenClosing" || size < 4)
            return false;
        std::u16string(u"yes").copy(buffer, 3);
        buffer[3] = 0;
        return true;
    };
    SetLocalizationHooks(asking);
    SendMessageW(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
    // Even a main frame that closes for real stays open and visible when asking is configured; the
    // ask action runs in place of the closing.
    EXPECT_TRUE(IsWindow(main->GetSafeHwnd()));
    EXPECT_TRUE(main->IsVisible());
    EXPECT_EQ(TagsOf(m_recorder), (std::vector<std::u16string> {u"ask"}));
    // The hooks are shared beyond this test, so they must be put back. The checks above use
    // EXPECT, which continues after a failure, so this line is still reached.
    SetLocalizationHooks(saved);
    m_script.SetMainObject(nullptr);
}

TEST_F(Frames, DestroyingAFrameDeletesItsComponentsAndOwnedPopups)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    RecordingWnd* panel = MakeRecordingChild(frame, u"panel", RECT {0, 0, 200, 100});
    RecordingWnd* field = MakeRecordingChild(panel, u"field");
    // Not deleted by the test: the popup is created with the frame as its parent and is expected
    // to go when the frame is destroyed.
    auto* popup = new CKvWndSimple(0, nullptr);
    ASSERT_TRUE(popup->CreateEx(0, u"", u"", WS_POPUP, RECT {0, 0, 20, 20}, frame));
    // Both handles are read while the windows exist. The field sits two levels down, inside the
    // panel, so its loss shows that destruction reaches nested children.
    const HWND kept = field->GetSafeHwnd();
    const HWND popupWindow = popup->GetSafeHwnd();
    DestroyWindow(frame->GetSafeHwnd());
    EXPECT_FALSE(IsWindow(kept));
    EXPECT_FALSE(IsWindow(popupWindow));
    // Beyond the window being gone, the lookup from handle to component must no longer find an
    // entry for it.
    EXPECT_EQ(CKvContainer::FromWindow(kept), nullptr);
}

} // namespace
} // namespace toolkittest
