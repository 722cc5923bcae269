// The dialog manager through its test driver and through injected input: creation in tab order,
// keys, the modal loop and its owner.

#include "platform/dlg/Dialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/headless/Headless.h"
#include "platform/text/Text.h"
#include "platform/win/CommonControls.h"
#include "tests/platform/win/WinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using wintest::WindowTest;

// Runs one dialog template on the headless platform and checks what its controls and its procedure
// did. DialogRun registers the template and points g_seen at a fresh record, Drive queues steps,
// and Run enters the modal loop, which gives the driver one step per idle. The checks inside steps
// therefore run while Run has not yet returned, and the effect of injected input is checked in a
// later step. TestDialogProcedure fills the record and ends the dialog with the value that Run
// returns.
enum : int {
    kLabel = 100,
    kEdit = 101,
    kFirstRadio = 102,
    kSecondRadio = 103,
    kThirdRadio = 104,
    kCheck = 105,
    kCombo = 106,
    kProgress = 107,
    kGroup = 108,
    kMultiLine = 109,
};
// The same number as kSecondRadio, without conflict: templates and controls are numbered
// separately.
constexpr UINT kTemplateId = 103;

// The order matters: controls are created, and visited by Tab, in this order, and the label stands
// right before the edit so that its access key leads there. WS_GROUP opens a group that lasts
// until the next one, so the arrow keys stay among the three radios, from kFirstRadio up to
// kCheck. Positions and sizes are in dialog units, not pixels.
constexpr DialogItemTemplate kItems[] = {
    {u"STATIC", kLabel, u"&Name:", SS_LEFT, 7, 7, 40, 8},
    {u"EDIT", kEdit, u"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 50, 6, 100, 12},
    {u"BUTTON", kGroup, u"Kind", BS_GROUPBOX, 7, 22, 150, 50},
    {u"BUTTON", kFirstRadio, u"&First", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 12, 32, 60, 10},
    {u"BUTTON", kSecondRadio, u"&Second", BS_AUTORADIOBUTTON, 12, 44, 60, 10},
    {u"BUTTON", kThirdRadio, u"&Third", BS_AUTORADIOBUTTON, 12, 56, 60, 10},
    {u"BUTTON", kCheck, u"&Check", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 7, 76, 80, 10},
    {u"COMBOBOX", kCombo, u"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP,
        7, 90, 100, 60},
    {u"msctls_progress32", kProgress, u"", 0, 7, 106, 150, 8},
    {u"BUTTON", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 50, 120, 50, 14},
    {u"BUTTON", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 105, 120, 50, 14},
};
constexpr DialogTemplate kDialog {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 0,
    0, 0, 165, 140, u"Choose", u"MS Shell Dlg", 8, kItems};

// What the dialog procedure saw, and how it answers.
struct Seen {
    std::vector<std::pair<int, WORD>> commands; // id, code
    std::vector<UINT> measured; // item ids of WM_MEASUREITEM
    std::vector<UINT> drawn; // item ids of WM_DRAWITEM
    int okPresses = 0;
    int keepOpenOnOk = 0; // OK presses that do not close
    // Makes WM_INITDIALOG end the dialog with 77, before it is shown.
    bool endInInit = false;
};
// The procedure's way to the running test's record. It is null outside a DialogRun test, which is
// why the procedure checks it before each use.
Seen* g_seen = nullptr;

INT_PTR TestDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        for (const char16_t* item : {u"red", u"green", u"blue"})
            SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Setting the selection by message sends no CBN_SELCHANGE, so the recorded commands hold
        // only later changes.
        SendDlgItemMessageW(dialog, kCombo, CB_SETCURSEL, 0, 0);
        CheckRadioButton(dialog, kFirstRadio, kThirdRadio, kFirstRadio);
        if (g_seen && g_seen->endInInit)
            EndDialog(dialog, 77);
        // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop, the
        // edit.
        return TRUE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (g_seen)
            g_seen->measured.push_back(measure->CtlID);
        // In pixels. The list test works out where to click from this height.
        measure->itemHeight = 18;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (g_seen)
            g_seen->drawn.push_back(draw->itemID);
        return TRUE;
    }
    case WM_COMMAND:
        if (g_seen)
            g_seen->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDOK) {
            // The press is counted after the comparison. With keepOpenOnOk at 1 the first press
            // compares 0 < 1 and stays, the second compares 1 < 1 and closes.
            if (g_seen && g_seen->okPresses++ < g_seen->keepOpenOnOk)
                return TRUE; // an error was shown: the dialog stays
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

class DialogRun : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RegisterDialogTemplate(nullptr, kTemplateId, kDialog);
        g_seen = &m_seen;
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so messages that arrive during the teardown
        // are no longer recorded.
        g_seen = nullptr;
        WindowTest::TearDown();
    }
    INT_PTR Run(HWND owner = nullptr)
    {
        // The null instance and the id must be the pair registered in SetUp. The result is the
        // value given to EndDialog.
        return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), owner, &TestDialogProcedure, 0);
    }
    // Runs `steps` one after the other, one per idle of the dialog's loop.
    void Drive(std::vector<std::function<void(headless::DialogDriver&)>> steps)
    {
        // The queue is shared because the handler outlives this call and std::function may copy
        // it; each copy must use up the same steps.
        auto remaining = std::make_shared<std::vector<std::function<void(headless::DialogDriver&)>>>(
            std::move(steps));
        headless::SetDialogHandler(kTemplateId, [remaining](headless::DialogDriver& driver) {
            if (remaining->empty())
                return;
            // Taken off the queue before it runs, so a step that leads to another idle goes on to
            // the next step and does not start itself again.
            const auto step = remaining->front();
            remaining->erase(remaining->begin());
            step(driver);
        });
    }
    Seen m_seen;
};

TEST_F(DialogRun, ControlsAreMadeInTemplateOrderAndTheDriverRecordsTheDialog)
{
    std::vector<int> order;
    Drive({[&](headless::DialogDriver& driver) {
        // Siblings made one after the other follow each other in this walk, so it gives the order
        // of creation.
        for (HWND child = GetWindow(driver.Dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            order.push_back(GetDlgCtrlID(child));
        EXPECT_EQ(GetFocus(), driver.Control(kEdit)); // the first tab stop
        driver.Click(IDOK);
    }});
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(order, (std::vector<int> {kLabel, kEdit, kGroup, kFirstRadio, kSecondRadio, kThirdRadio,
                         kCheck, kCombo, kProgress, IDOK, IDCANCEL}));
    // The record outlasts the dialog, so it can be read after Run has returned.
    ASSERT_EQ(headless::ShownDialogs().size(), 1u);
    const DialogRecord& record = headless::ShownDialogs().front();
    EXPECT_EQ(record.templateId, kTemplateId);
    EXPECT_EQ(record.caption, u"Choose");
    ASSERT_EQ(record.controls.size(), std::size(kItems));
    EXPECT_EQ(record.controls[0], (std::pair<int, std::u16string> {kLabel, u"&Name:"}));
}

TEST_F(DialogRun, KeysMoveThroughTabStopsGroupsAndPressButtons)
{
    std::vector<int> focusSeen;
    const auto focusId = [] { return GetDlgCtrlID(GetFocus()); };
    Drive({
        [&](headless::DialogDriver& driver) { driver.Key(VK_TAB); },
        [&](headless::DialogDriver& driver) {
            focusSeen.push_back(focusId()); // the checked radio's group
            driver.Key(VK_DOWN);
        },
        [&](headless::DialogDriver& driver) {
            focusSeen.push_back(focusId());
            EXPECT_EQ(driver.Checked(kSecondRadio), BST_CHECKED);
            EXPECT_EQ(driver.Checked(kFirstRadio), BST_UNCHECKED);
            driver.Key(VK_DOWN);
        },
        [&](headless::DialogDriver& driver) {
            focusSeen.push_back(focusId());
            driver.Key(VK_DOWN); // wraps within the group
        },
        [&](headless::DialogDriver& driver) {
            focusSeen.push_back(focusId());
            // Shift stays down until the next step, so that the Tab is handled as Shift+Tab and
            // moves backwards.
            headless::Key(VK_SHIFT, true);
            driver.Key(VK_TAB);
        },
        [&](headless::DialogDriver&) {
            headless::Key(VK_SHIFT, false);
            focusSeen.push_back(focusId());
            // Alt is pressed and released around each access key, or the later keys would count as
            // Alt combinations too.
            headless::Key(VK_MENU, true);
            headless::Tap('C'); // Alt+C: the check box's access key
        },
        [&](headless::DialogDriver& driver) {
            headless::Key(VK_MENU, false);
            EXPECT_EQ(driver.Checked(kCheck), BST_CHECKED);
            headless::Key(VK_MENU, true);
            headless::Tap('N'); // the label's key: focus to the edit after it
        },
        [&](headless::DialogDriver& driver) {
            headless::Key(VK_MENU, false);
            focusSeen.push_back(focusId());
            // Return in the edit presses the default button, so the run ends with IDOK although OK
            // never had the focus.
            driver.Key(VK_RETURN);
        },
    });
    EXPECT_EQ(Run(), IDOK);
    // Tab leaves the edit for the checked radio, two Downs reach the third, one more wraps to the
    // first, and Shift+Tab goes back to the edit. The last entry is the edit again, reached by
    // Alt+N.
    EXPECT_EQ(focusSeen, (std::vector<int> {kFirstRadio, kSecondRadio, kThirdRadio, kFirstRadio,
                             kEdit, kEdit}));
    EXPECT_NE(std::find(m_seen.commands.begin(), m_seen.commands.end(),
                  std::pair<int, WORD> {IDOK, BN_CLICKED}),
        m_seen.commands.end());
}

TEST_F(DialogRun, TheMouseReachesTheControlsInsideAGroupBox)
{
    const auto clickCentre = [](HWND control) {
        // The window rectangle is in screen coordinates, which is what the injected click takes.
        RECT rect;
        GetWindowRect(control, &rect);
        headless::Click(POINT {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    };
    Drive({
        [&](headless::DialogDriver& driver) { clickCentre(driver.Control(kThirdRadio)); },
        [&](headless::DialogDriver& driver) {
            EXPECT_EQ(driver.Checked(kThirdRadio), BST_CHECKED);
            EXPECT_EQ(driver.Checked(kFirstRadio), BST_UNCHECKED);
            EXPECT_EQ(GetFocus(), driver.Control(kThirdRadio));
            // Radio marks are round: the corner of their square is the face, the checked one
            // has a dot at its centre and the others are white there.
            const auto rgb = [](int index) {
                // COLORREF has red in its lowest byte, while the pixel value compared with it has
                // red on top: 0x0000FF turns into 0xFF0000.
                const COLORREF colour = GetSysColor(index);
                return std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8
                    | GetBValue(colour);
            };
            RECT client;
            GetClientRect(driver.Control(kThirdRadio), &client);
            // The mark is a 13-pixel square at the left edge, centred in the height. Offset 6 is
            // its middle, so (6, top + 6) is the dot and (0, top + 6) is the ring's leftmost
            // point.
            const LONG top = (client.bottom - 13) / 2;
            EXPECT_EQ(headless::Pixel(driver.Control(kThirdRadio), POINT {0, top}), rgb(COLOR_BTNFACE));
            EXPECT_EQ(headless::Pixel(driver.Control(kThirdRadio), POINT {6, top + 6}), rgb(COLOR_WINDOWTEXT));
            EXPECT_EQ(headless::Pixel(driver.Control(kFirstRadio), POINT {6, top + 6}), rgb(COLOR_WINDOW));
            EXPECT_EQ(headless::Pixel(driver.Control(kFirstRadio), POINT {0, top + 6}), rgb(COLOR_WINDOWTEXT));
            // The group box's own frame, beside the radios, takes no click.
            RECT frame;
            GetWindowRect(driver.Control(kGroup), &frame);
            headless::Click(POINT {frame.right - 3, frame.bottom - 3});
        },
        [&](headless::DialogDriver& driver) {
            EXPECT_EQ(driver.Checked(kThirdRadio), BST_CHECKED);
            clickCentre(driver.Control(IDOK));
        },
    });
    EXPECT_EQ(Run(), IDOK);
}

TEST_F(DialogRun, EscapeAndCloseEndAsCancelAndEndDialogWorksInsideInit)
{
    Drive({[](headless::DialogDriver& driver) { driver.Key(VK_ESCAPE); }});
    EXPECT_EQ(Run(), IDCANCEL);
    // Posted and not sent, so the close arrives through the dialog's own loop.
    Drive({[](headless::DialogDriver& driver) { PostMessageW(driver.Dialog(), WM_CLOSE, 0, 0); }});
    EXPECT_EQ(Run(), IDCANCEL);
    m_seen.endInInit = true;
    // The handler fails the test if it is ever called: a dialog ended during its creation must not
    // reach an idle.
    headless::SetDialogHandler(kTemplateId, [](headless::DialogDriver&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(Run(), 77);
}

TEST_F(DialogRun, ADialogKeptOpenOnOkClosesOnTheSecondOk)
{
    m_seen.keepOpenOnOk = 1;
    int calls = 0;
    // Set directly and not through Drive, because every idle has to do the same thing and the
    // number of idles is itself checked.
    headless::SetDialogHandler(kTemplateId, [&](headless::DialogDriver& driver) {
        ++calls;
        driver.SetText(kEdit, u"typed");
        driver.Click(IDOK);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(m_seen.okPresses, 2);
    EXPECT_EQ(calls, 2);
    const auto changes = std::count(m_seen.commands.begin(), m_seen.commands.end(),
        std::pair<int, WORD> {kEdit, EN_CHANGE});
    // One change per SetText: the second sends its notification although the text is the same as
    // before.
    EXPECT_EQ(changes, 2);
}

TEST_F(DialogRun, TheOwnerIsDisabledWhileTheLoopRunsAndOtherTimersFire)
{
    int ticks = 0;
    const HWND owner = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {100, 100, 600, 500}, nullptr,
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_TIMER)
                ++ticks;
            return std::nullopt;
        });
    SetTimer(owner, 1, 100, nullptr);
    bool ownerEnabledInside = true;
    RECT dialogRect {};
    Drive({
        [&](headless::DialogDriver& driver) {
            ownerEnabledInside = IsWindowEnabled(owner);
            dialogRect = driver.Rect();
            // Timer 1 is due every 100 ms, so 350 ms cover the ticks at 100, 200 and 300, the
            // three expected below. They reach the owner although it is disabled.
            headless::Advance(350);
        },
        [&](headless::DialogDriver& driver) { driver.Click(IDCANCEL); },
    });
    EXPECT_EQ(Run(owner), IDCANCEL);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_GE(ticks, 3);
    // Centred over the owner.
    EXPECT_NEAR((dialogRect.left + dialogRect.right) / 2, 350, 1);
    EXPECT_NEAR((dialogRect.top + dialogRect.bottom) / 2, 300, 1);
    // Stopped here because the owner's handler refers to ticks, a local of this test.
    KillTimer(owner, 1);
}

TEST_F(DialogRun, AQuitInsideEndsTheDialogAndReachesTheOuterLoop)
{
    Drive({[](headless::DialogDriver&) { PostQuitMessage(5); }});
    // A quit is not the dialog's to keep: the modal loop ends as cancelled and leaves WM_QUIT,
    // with its code 5, for the loop outside.
    EXPECT_EQ(Run(), IDCANCEL);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 5u);
}

TEST_F(DialogRun, AnUntouchedDialogReportsThatItWouldBlock)
{
    // No handler is set and no input is queued, so the loop could only wait for ever. The headless
    // platform reports that and ends the dialog as cancelled.
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_FALSE(headless::TakeWouldBlockReports().empty());
}

TEST_F(DialogRun, TheOwnerDrawnListIsMeasuredOnceAndDrawsEachItem)
{
    Drive({
        [&](headless::DialogDriver& driver) {
            headless::Capture(driver.Dialog()); // every pending paint
            // With a fixed item height one question serves the field and the list alike, so the
            // count is still 1 at the end.
            EXPECT_EQ(m_seen.measured, (std::vector<UINT> {kCombo}));
            EXPECT_EQ(m_seen.drawn, (std::vector<UINT> {0})); // the closed field
            // Emptied so that the next check of the record sees only what is drawn from here on.
            m_seen.drawn.clear();
            SetFocus(driver.Control(kCombo));
            // Down on the closed combo box changes the selection at once, from 0 to 1, and sends
            // the first CBN_SELCHANGE.
            driver.Key(VK_DOWN);
        },
        [&](headless::DialogDriver& driver) {
            EXPECT_EQ(driver.Selection(kCombo), 1);
            SendMessageW(driver.Control(kCombo), CB_SHOWDROPDOWN, TRUE, 0);
            // The open list holds the mouse capture, which is how the test gets its window; it is
            // not one of the template's controls.
            const HWND list = GetCapture();
            ASSERT_NE(list, nullptr);
            m_seen.drawn.clear();
            headless::Capture(list);
            EXPECT_EQ(m_seen.drawn, (std::vector<UINT> {0, 1, 2}));
            RECT rect;
            GetWindowRect(list, &rect);
            // Past the one-pixel border the items are 18 high, so the third starts at 37 and the
            // click at 42 falls inside it.
            headless::Click(POINT {rect.left + 5, rect.top + 1 + 2 * 18 + 5}); // the third item
        },
        [&](headless::DialogDriver& driver) {
            EXPECT_EQ(driver.Selection(kCombo), 2);
            EXPECT_FALSE(SendMessageW(driver.Control(kCombo), CB_GETDROPPEDSTATE, 0, 0));
            driver.Click(IDOK);
        },
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(m_seen.measured.size(), 1u);
    // The Down key gives the first entry, CB_SHOWDROPDOWN the second, and the click on the third
    // item the last two, with the change before the closing.
    const std::vector<std::pair<int, WORD>> wanted {{kCombo, CBN_SELCHANGE}, {kCombo, CBN_DROPDOWN},
        {kCombo, CBN_SELCHANGE}, {kCombo, CBN_CLOSEUP}};
    std::vector<std::pair<int, WORD>> comboCommands;
    for (const auto& command : m_seen.commands) {
        if (command.first == kCombo)
            comboCommands.push_back(command);
    }
    EXPECT_EQ(comboCommands, wanted);
}

TEST_F(DialogRun, TheProgressBarClampsToItsRange)
{
    Drive({[](headless::DialogDriver& driver) {
        const HWND bar = driver.Control(kProgress);
        // Both ends belong to the range, so 0 and 100 are kept as they are, while -5 becomes 0 and
        // 250 becomes 100.
        SendMessageW(bar, PBM_SETRANGE32, 0, 100);
        const struct {
            int set;
            int expected;
        } cases[] = {{50, 50}, {-5, 0}, {250, 100}, {100, 100}, {0, 0}};
        for (const auto& entry : cases) {
            SendMessageW(bar, PBM_SETPOS, WPARAM(entry.set), 0);
            EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), entry.expected) << entry.set;
        }
        // PBM_SETPOS returns the position it replaces. It is 0 because the last case set 0, so the
        // order of the cases counts.
        EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 30, 0), 0); // the previous position
        driver.Click(IDCANCEL);
    }});
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(DialogRun, TheEditTypesSelectsCopiesAndKeepsItsLimit)
{
    Drive({
        [](headless::DialogDriver& driver) {
            SendMessageW(driver.Control(kEdit), EM_LIMITTEXT, 8, 0);
            // Goes to the edit without a SetFocus, since the first tab stop has the focus when the
            // dialog opens.
            headless::Type(u"hello world");
        },
        [](headless::DialogDriver& driver) {
            EXPECT_EQ(driver.Text(kEdit), u"hello wo"); // cut at the limit
            headless::Tap(VK_HOME);
            headless::Key(VK_SHIFT, true);
            // Two steps right from the start with Shift held select "he", which Ctrl+C then
            // copies.
            headless::Tap(VK_RIGHT);
            headless::Tap(VK_RIGHT);
            headless::Key(VK_SHIFT, false);
            headless::Key(VK_CONTROL, true);
            headless::Tap('C');
            // End drops the selection, so the two Backspaces remove "wo" and not the selected
            // "he".
            headless::Tap(VK_END);
            headless::Key(VK_CONTROL, false);
            headless::Tap(VK_BACK);
            headless::Tap(VK_BACK);
        },
        [](headless::DialogDriver& driver) {
            EXPECT_EQ(driver.Text(kEdit), u"hello ");
            headless::Key(VK_CONTROL, true);
            headless::Tap('V');
            headless::Key(VK_CONTROL, false);
        },
        [](headless::DialogDriver& driver) {
            // The six characters left and the two pasted ones make eight, which just meets the
            // limit.
            EXPECT_EQ(driver.Text(kEdit), u"hello he");
            // The text has eight characters, so 9 cannot be a real position: a value left at 9
            // would show that EM_GETSEL wrote nothing.
            DWORD start = 9;
            DWORD end = 9;
            SendMessageW(driver.Control(kEdit), EM_SETSEL, 1, 3);
            SendMessageW(driver.Control(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 1u);
            EXPECT_EQ(end, 3u);
            headless::Key(VK_CONTROL, true);
            // Select all and cut, so the next step finds the edit empty.
            headless::Tap('A');
            headless::Tap('X');
            headless::Key(VK_CONTROL, false);
        },
        [](headless::DialogDriver& driver) {
            EXPECT_EQ(driver.Text(kEdit), u"");
            driver.Click(IDCANCEL);
        },
    });
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(DialogRun, AModelessDialogTakesItsKeysThroughIsDialogMessage)
{
    const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), nullptr,
        &TestDialogProcedure, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(GetDlgItem(dialog, kEdit));
    // Both keys wait in the queue, because a modeless dialog has no loop of its own; the loop
    // below delivers them.
    headless::Tap(VK_TAB);
    headless::Tap(VK_ESCAPE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A true result means that the message has been dealt with. Dispatching it as well would
        // handle the key twice.
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kFirstRadio);
    ASSERT_FALSE(m_seen.commands.empty());
    EXPECT_EQ(m_seen.commands.back(), (std::pair<int, WORD> {IDCANCEL, BN_CLICKED}));
    // The cancel command ran EndDialog, which is meant for modal dialogs; a modeless one has to be
    // destroyed by its creator.
    DestroyWindow(dialog);
}

TEST_F(DialogRun, DialogUnitsComeFromTheFontAndAMissingFaceFallsBack)
{
    Drive({[](headless::DialogDriver& driver) {
        // Four units across and eight down are one base unit each way, so the mapped right and
        // bottom are the base units in pixels.
        RECT units {0, 0, 4, 8};
        ASSERT_TRUE(MapDialogRect(driver.Dialog(), &units));
        const HFONT font = reinterpret_cast<HFONT>(SendMessageW(driver.Dialog(), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW logFont {};
        GetObjectW(font, sizeof logFont, &logFont);
        EXPECT_EQ(std::u16string(logFont.lfFaceName), DialogFallbackFace());
        // 8 points at 96 dots per inch are 10.67 pixels, rounded to 11. The minus sign asks for
        // character height and not cell height.
        EXPECT_EQ(logFont.lfHeight, -MulDiv(8, 96, 72));
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, font);
        SIZE letters {0, 0};
        GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
        TEXTMETRICW metrics {};
        GetTextMetricsW(dc, &metrics);
        // A three-line static is taller than a one-line one by two line heights.
        RECT one {0, 0, 300, 0};
        RECT three {0, 0, 300, 0};
        DrawTextW(dc, u"one", -1, &one, DT_CALCRECT | DT_WORDBREAK);
        DrawTextW(dc, u"one\ntwo\nthree", -1, &three, DT_CALCRECT | DT_WORDBREAK);
        // The dialog's font is taken out before the context is released, as the font belongs to
        // the dialog.
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        // The mean width of the 52 letters, rounded to the nearest pixel: the first division gives
        // twice the mean, and adding 1 before halving rounds it. A total of 338 gives 13 and then
        // 7, for a mean of 6.5.
        EXPECT_EQ(units.right, (letters.cx / 26 + 1) / 2);
        EXPECT_EQ(units.bottom, metrics.tmHeight);
        EXPECT_EQ(three.bottom - one.bottom, 2 * metrics.tmHeight);
        driver.Click(IDCANCEL);
    }});
    EXPECT_EQ(Run(), IDCANCEL);
    INITCOMMONCONTROLSEX init {sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    EXPECT_TRUE(InitCommonControlsEx(&init));
}

} // namespace
