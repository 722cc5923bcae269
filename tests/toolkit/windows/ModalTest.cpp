/*
 * Runs frames through their blocking DoModal loop on the headless backend and checks how a run
 * ends, what it disables and where messages go. The fixture makes a main frame and a dialog, lists
 * them for the enabling hook, and installs hooks that count copies and pastes. Tests hand RunModal
 * a list of steps, which the idle handler plays whenever the loop has run out of messages, so
 * either a step or a message must end the run. Outcomes are read from the return value, the
 * recorder and the windows' state once DoModal has returned.
 */
#include "platform/mfc/WinApp.h"
#include "tests/toolkit/FrameFixture.h"
#include "toolkit/core/KvToolkitState.h"

#include <functional>

namespace toolkittest {
namespace {

// The frames the frame factory made, for its enabling hook.
std::vector<CKvFrame*>& FactoryFrames()
{
    // Lives as long as the process, so SetUp and TearDown both empty it; otherwise the hook would
    // walk pointers to an earlier test's frames.
    static std::vector<CKvFrame*> frames;
    return frames;
}

// With main, dialog and inner listed and dialog as the exception, main and inner are switched and
// dialog keeps whatever state it had: the exception is skipped, not enabled. Frames whose window
// is already gone are passed over.
void EnableOtherFrames(CKvContainer* except, bool disable)
{
    for (CKvFrame* frame : FactoryFrames())
        if (frame != except && IsWindow(frame->GetSafeHwnd()))
            EnableWindow(frame->GetSafeHwnd(), disable ? FALSE : TRUE);
}

// Global, so that the hooks set in SetUp can count without capturing the fixture.
int g_copies = 0;
int g_pastes = 0;

// Notes every message offered to it, then returns the base class's answer unchanged, so that
// recording does not alter what gets dispatched.
class CountingApp : public CWinApp {
public:
    std::vector<UINT> seen;
    BOOL PreTranslateMessage(MSG* message) override
    {
        seen.push_back(message->message);
        return CWinApp::PreTranslateMessage(message);
    }
};

class Modal : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        FactoryFrames().clear();
        g_copies = g_pastes = 0;
        KvShellHooks hooks;
        hooks.enableOtherFrames = &EnableOtherFrames;
        hooks.copyDocument = [] { ++g_copies; };
        hooks.pasteDocument = [] { ++g_pastes; };
        SetShellHooks(hooks);
        m_main = Made(MakeTestFrame(u"main", RECT {0, 0, 400, 300}, WS_POPUP, nullptr, 1));
        m_main->SetClosesForReal(true);
        m_script.SetMainObject(m_main);
        m_dialog = Made(MakeTestFrame(u"dialog", RECT {500, 100, 800, 300}, WS_POPUP, nullptr, 2));
        m_dialog->SetDialog(true);
        // The Esc case of the first test rests on this flag.
        m_dialog->SetCloseOnEsc(true);
        m_field = MakeRecordingChild(m_dialog, u"field", RECT {10, 10, 100, 30});
        // The qualified call runs CKvContainer's version, whatever RecordingWnd declares under the
        // same name.
        m_field->CKvContainer::SetFocus();
    }
    void TearDown() override
    {
        // RunModal removes its own handler; this covers a test left before that point, whose steps
        // would still refer to its dead locals.
        headless::SetIdleHandler(nullptr);
        headless::TakeWouldBlockReports();
        m_script.SetMainObject(nullptr);
        FactoryFrames().clear();
    }

    // Lists the frame for EnableOtherFrames and hands it back, so that it can wrap the creating
    // call. A frame made without it is neither disabled nor enabled by the hook.
    static TestFrameWindow* Made(TestFrameWindow* frame)
    {
        FactoryFrames().push_back(frame);
        return frame;
    }

    // Runs the frame's modal loop while the idle handler plays the steps, one per idle turn;
    // each step ends with a wake-up message, as input would bring.
    static INT RunModal(CKvFrame* frame, std::vector<std::function<void()>> steps)
    {
        // The position and the steps are held by shared pointers, so every copy of the handler
        // moves through the same list.
        auto next = std::make_shared<size_t>(0);
        auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        const HWND window = frame->GetSafeHwnd();
        headless::SetIdleHandler([next, shared, window] {
            // The position moves on before the step runs. A step that starts another modal loop
            // therefore leaves the following step to that inner loop's idle turns, instead of
            // being played again. Once the steps are used up the handler posts nothing, and only
            // other messages can end the run.
            if (*next < shared->size()) {
                (*shared)[(*next)++]();
                PostMessageW(window, WM_NULL, 0, 0);
            }
        });
        // A finished run leaves the frame hidden, so a frame used for several runs has to be shown
        // again each time.
        frame->SetVisible(true, true, false);
        const INT result = frame->DoModal();
        // Steps may hold references to the caller's locals, and unplayed ones must not run when
        // the test pumps messages later.
        headless::SetIdleHandler(nullptr);
        return result;
    }

    TestFrameWindow* m_main = nullptr;
    TestFrameWindow* m_dialog = nullptr;
    RecordingWnd* m_field = nullptr;
};

// Three ways out of one dialog: only the explicit result comes back as a number of its own, 7,
// while Esc and hiding both give 0. The first step puts the focus back into the dialog, so that
// the Esc tap of the second step reaches it.
TEST_F(Modal, EndsByResultEscOrHiding)
{
    m_dialog->AddAction(MakeAction(u"onWndHide", u"Record", u"hidden"));
    struct Case {
        const char* what;
        std::function<void()> end;
        INT result;
    };
    TestFrameWindow* dialog = m_dialog;
    const Case cases[] = {
        {"the modal result", [dialog] { dialog->SetModalResult(7); }, 7},
        {"Esc on a close-on-Esc frame", [] { headless::Tap(VK_ESCAPE); }, 0},
        {"hiding the frame", [dialog] { dialog->SetVisible(false, false, false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that exactly one "hidden" is expected each time rather than a
        // growing list.
        m_recorder.calls.clear();
        EXPECT_EQ(
            RunModal(m_dialog, {[this] { m_field->CKvContainer::SetFocus(); }, c.end}), c.result);
        EXPECT_FALSE(m_dialog->IsVisible());
        EXPECT_FALSE(IsWindowVisible(m_dialog->GetSafeHwnd()));
        // Told once, whoever hid it.
        EXPECT_EQ(TagsOf(m_recorder), (std::vector<std::u16string> {u"hidden"}));
        EXPECT_TRUE(IsWindowEnabled(m_main->GetSafeHwnd()));
    }
}

// The same keys go to a plain child and to a window of class KvEditClass; only the first may reach
// the document hooks. Focus, keys and result are separate steps, so the loop handles the key
// messages before the result ends the run.
TEST_F(Modal, CtrlCopyAndPasteReachTheDocumentOutsideEdits)
{
    // In spite of its name this is the window outside edits; `typed` below is the edit.
    RecordingWnd* edit = MakeRecordingChild(m_dialog, u"edit", RECT {10, 40, 100, 60});
    auto* typed = new CKvWndSimple(0, nullptr);
    ASSERT_TRUE(typed->Create(
        RECT {10, 70, 100, 90}, m_dialog, u"KvEditClass", u"", WS_CHILD | WS_VISIBLE));
    struct Case {
        const char* what;
        HWND target;
        UINT key;
        int copies;
        int pastes;
    };
    const Case cases[] = {
        {"Ctrl+C elsewhere", edit->GetSafeHwnd(), 'C', 1, 0},
        {"Ctrl+V elsewhere", edit->GetSafeHwnd(), 'V', 0, 1},
        {"Ctrl+C in an edit", typed->GetSafeHwnd(), 'C', 0, 0},
        {"Ctrl+V in an edit", typed->GetSafeHwnd(), 'V', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_copies = g_pastes = 0;
        edit->log.clear();
        const HWND target = c.target;
        const UINT key = c.key;
        TestFrameWindow* dialog = m_dialog;
        RunModal(m_dialog,
            {[target] { SetFocus(target); },
                [key] {
                    headless::Key(VK_CONTROL, true);
                    headless::Tap(key);
                    headless::Key(VK_CONTROL, false);
                },
                [dialog] { dialog->SetModalResult(1); }});
        EXPECT_EQ(g_copies, c.copies);
        EXPECT_EQ(g_pastes, c.pastes);
        // The key is still dispatched.
        if (c.target == edit->GetSafeHwnd()) {
            // The key code is logged in decimal: 'C' is looked for as "KeyDown 67" and 'V' as
            // "KeyDown 86".
            EXPECT_FALSE(edit->Only("KeyDown " + std::to_string(c.key)).empty());
        }
    }
}

// Both timer messages are posted in one step, so the second is already queued while the first is
// handled. Handling 77 sets the result, and the loop must stop without taking 78, which shows up
// only when RunUntilIdle pumps the queue.
TEST_F(Modal, TheApplicationSeesEveryMessageAndAPostedOneIsKept)
{
    // Not passed to anything: constructing it is enough for the loop to consult it.
    CountingApp application;
    TestFrameWindow* dialog = m_dialog;
    const HWND field = m_field->GetSafeHwnd();
    // The first message's handling sets the result: the second one stays queued for the outer
    // loop.
    m_field->AddAction(MakeAction(u"onTimer", u"Record", u"tick"));
    m_recorder.during = [dialog](const std::u16string&) { dialog->SetModalResult(1); };
    RunModal(m_dialog, {[field] {
        PostMessageW(field, WM_TIMER, 77, 0);
        PostMessageW(field, WM_TIMER, 78, 0);
    }});
    // Cleared before the queue is pumped again, or message 78 would set a result on a dialog whose
    // run is over.
    m_recorder.during = nullptr;
    EXPECT_NE(std::find(application.seen.begin(), application.seen.end(), UINT(WM_TIMER)),
        application.seen.end());
    EXPECT_EQ(m_field->Only("Timer"), (std::vector<std::string> {"Timer 77"}));
    headless::RunUntilIdle();
    EXPECT_EQ(m_field->Only("Timer"), (std::vector<std::string> {"Timer 77", "Timer 78"}));
}

// The modal loop has to end on the quit message and also pass it on. GetMessageW returns 0 only
// for WM_QUIT, and its wParam carries the exit code 3; a loop that swallowed the message would
// leave the outer one running.
TEST_F(Modal, QuitInsideReachesTheOuterLoop)
{
    RunModal(m_dialog, {[] { PostQuitMessage(3); }});
    EXPECT_FALSE(m_dialog->IsVisible());
    EXPECT_TRUE(IsWindowEnabled(m_main->GetSafeHwnd()));
    MSG message {};
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 3u);
}

// One message, two targets. Sent to the dialog, it ends the run and hides the frame, but the
// window lives on and the program is not closing. Sent to the main frame, it also ends the run and
// marks the script as closing; the main window is expected to be gone once the queue has been
// pumped.
TEST_F(Modal, CloseCommandEndsTheDialogOrClosesTheProgram)
{
    m_script.AddAction(MakeAction(u"onAppClose", u"Record", u"closing"));
    // Handles are taken first, because IsWindow can still be asked about one after its window is
    // gone.
    const HWND dialog = m_dialog->GetSafeHwnd();
    const HWND main = m_main->GetSafeHwnd();
    // As the action closing a window does: a posted close command.
    RunModal(m_dialog, {[dialog] { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }});
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(m_dialog->IsVisible());
    EXPECT_FALSE(m_script.IsClosing());
    EXPECT_TRUE(IsWindow(main));

    RunModal(m_dialog, {[main] { PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }});
    EXPECT_TRUE(m_script.IsClosing());
    headless::RunUntilIdle();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(TagsOf(m_recorder), (std::vector<std::u16string> {u"closing"}));
}

TEST_F(Modal, NestedModalFramesKeepTheirEnabling)
{
    TestFrameWindow* inner
        = Made(MakeTestFrame(u"inner", RECT {100, 400, 300, 600}, WS_POPUP, nullptr, 3));
    // Listed from the start, so the outer run disables this frame too, although it is hidden.
    inner->SetVisible(false, false, false);
    const auto enabled = [](CWnd* window) { return IsWindowEnabled(window->GetSafeHwnd()) != 0; };
    std::vector<std::vector<bool>> states; // main, dialog, inner at each look
    const auto look = [&] {
        states.push_back({enabled(m_main), enabled(m_dialog), enabled(inner)});
    };
    TestFrameWindow* dialog = m_dialog;
    // The idle turns: in the outer run, then the inner run started from inside the outer one's
    // handling, then back in the outer run once the inner one ended.
    RunModal(m_dialog,
        {look,
            [&] {
                // This step is still running while the third one plays: DoModal pumps messages,
                // the idle handler takes the next step, and its result 1 brings control back here.
                // The looks are therefore taken in the order first step, third step, this step,
                // after the run.
                inner->SetVisible(true, true, false);
                inner->DoModal();
                look();
                dialog->SetModalResult(1);
            },
            [&] {
                look();
                inner->SetModalResult(1);
            }});
    look();
    // An inner run that simply enabled everything on its way out would turn the third row into all
    // true.
    const std::vector<std::vector<bool>> expected {
        {false, true, false}, // the outer run
        {false, false, true}, // the inner run: the inner frame usable
        {false, true, false}, // back in the outer run
        {true, true, true}, // after both
    };
    EXPECT_EQ(states, expected);
}

// A frame with an owner blocks that owner during its run, then gives it back enabled and with the
// topmost style set. The disabled state exists only inside the loop, so the step copies it to a
// local for the check afterwards.
TEST_F(Modal, OwnedFrameDisablesItsParentAndPutsItBackOnTop)
{
    TestFrameWindow* owner = Made(MakeTestFrame(u"owner", RECT {0, 400, 300, 700}));
    owner->SetOnTop(true);
    TestFrameWindow* owned
        = Made(MakeTestFrame(u"owned", RECT {50, 450, 200, 600}, WS_POPUP, owner, 4));
    bool disabledMeanwhile = false;
    RunModal(owned, {[&] {
        disabledMeanwhile = !IsWindowEnabled(owner->GetSafeHwnd());
        owned->SetModalResult(2);
    }});
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner->GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(m_main->GetSafeHwnd())); // the factory's frames were left alone
    EXPECT_TRUE(GetWindowLongPtrW(owner->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// The destroy message is posted, so the window goes away while the loop itself is dispatching. The
// run must still return, with 0, and enable the main frame again.
TEST_F(Modal, FrameDestroyedDuringItsOwnRun)
{
    const HWND dialog = m_dialog->GetSafeHwnd();
    EXPECT_EQ(
        RunModal(m_dialog, {[dialog] { PostMessageW(dialog, CKvFrame::kDestroyMessage, 0, 0); }}),
        0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(m_main->GetSafeHwnd()));
    // The frame's window is gone, so its entry is taken out of the list that the hook walks.
    FactoryFrames().erase(std::find(FactoryFrames().begin(), FactoryFrames().end(), m_dialog));
}

// The clock is a child of the main frame, which is disabled during the run; disabling keeps input
// out but not timers. The tick reaches the recorder, whose callback sets 9.
TEST_F(Modal, OtherWindowsTimersFireMeanwhile)
{
    RecordingWnd* clock = MakeRecordingChild(m_main, u"clock");
    SetTimer(clock->GetSafeHwnd(), 5, 50, nullptr);
    TestFrameWindow* dialog = m_dialog;
    // Nothing to do: the clock moves to the timer, whose handler ends the loop.
    clock->AddAction(MakeAction(u"onTimer", u"Record", u"tick"));
    m_recorder.during = [dialog](const std::u16string&) { dialog->SetModalResult(9); };
    EXPECT_EQ(RunModal(m_dialog, {}), 9);
    EXPECT_EQ(clock->Only("Timer"), (std::vector<std::string> {"Timer 5"}));
    m_recorder.during = nullptr;
}

} // namespace
} // namespace toolkittest
