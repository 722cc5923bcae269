// Message boxes and popup menus run for real, driven by injected input.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/text/Text.h"

namespace wintest {
namespace {

// Message box tests that run the modal loop. MessageBoxW does not return until the box ends, so
// whatever ends it has to be planted as an idle handler before the call.
class MessageBoxRun : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Without this switch a box is only recorded and answers at once, as the plain WindowTest
        // case further down shows.
        headless::RunMessageBoxes(true);
    }
    // Runs `action` once, when the box is up and waiting.
    static void WhenShown(std::function<void(HWND box)> action)
    {
        // The handler can be called many times while a box waits, and the flag limits it to one
        // action. It is shared because the stored handler outlives this function. It is set before
        // the action runs, so an idle call from within the action would return at once.
        auto done = std::make_shared<bool>(false);
        headless::SetIdleHandler([action, done] {
            if (*done)
                return;
            *done = true;
            action(GetActiveWindow());
        });
    }
    // The result is in screen coordinates, as GetWindowRect reports them, and can be passed
    // straight to the injected mouse functions.
    static POINT CentreOf(HWND window)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        return POINT {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
};

// Compares the heights of two boxes, so the frame, margins and button row cancel out and only the
// added text lines remain. A "\r\n" must count as one break: counted as two, it would make the
// difference three lines.
TEST_F(MessageBoxRun, ThreeLinesMakeTheBoxTallerByTwoLines)
{
    // The owner spans x 100 to 700, which gives the centre of 400 checked at the end.
    const HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {100, 100, 700, 500});
    std::vector<RECT> boxes;
    for (const char16_t* text : {u"One line", u"First\nSecond\r\nThird"}) {
        WhenShown([&](HWND box) {
            RECT rect;
            GetWindowRect(box, &rect);
            boxes.push_back(rect);
            headless::Tap(VK_RETURN);
        });
        EXPECT_EQ(MessageBoxW(owner, text, u"Caption", MB_OK), IDOK);
    }
    ASSERT_EQ(boxes.size(), 2u);
    // The expected line height is measured in the icon title font, so the check holds only while
    // the box lays out its text in that font.
    LOGFONTW logFont;
    GetIconTitleLogFont(&logFont);
    const HFONT font = CreateFontIndirectW(&logFont);
    const HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    // The DC goes first because the font is still selected into it.
    DeleteDC(dc);
    DeleteObject(font);
    EXPECT_EQ(
        (boxes[1].bottom - boxes[1].top) - (boxes[0].bottom - boxes[0].top), 2 * metrics.tmHeight);
    // Centred over the owner.
    EXPECT_NEAR((boxes[0].left + boxes[0].right) / 2, 400, 1);
}

// The box is opened from a child window, but the child's top-level must be the one that is
// disabled, owns the box and becomes active again.
TEST_F(MessageBoxRun, TheOwnerIsDisabledDuringTheBoxAndActiveAfter)
{
    const HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {100, 100, 500, 400});
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 50, 50}, owner);
    int ticks = 0;
    // This window only counts timer ticks. It shows that the box's own loop dispatches messages
    // for other windows too.
    const HWND other = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 50, 50}, nullptr,
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_TIMER)
                ++ticks;
            return std::nullopt;
        });
    SetTimer(other, 1, 100, nullptr);
    bool ownerEnabledDuring = true;
    HWND boxOwner = nullptr;
    headless::SetIdleHandler([&] {
        // Returning without injecting input leaves the box waiting. The handler acts only from the
        // third tick on, so the loop has to deliver several timer messages before it can end.
        if (ticks < 3)
            return; // the clock moves on to the next tick while the box waits
        const HWND box = GetActiveWindow();
        // These states are read while the box is up, since the owner is enabled again by the time
        // MessageBoxW returns.
        ownerEnabledDuring = IsWindowEnabled(owner) != FALSE;
        boxOwner = GetWindow(box, GW_OWNER);
        headless::Tap(VK_RETURN);
        // Removed after the tap, so that a later idle call does not inject a second Enter.
        headless::SetIdleHandler(nullptr);
    });
    EXPECT_EQ(MessageBoxW(child, u"Text", nullptr, MB_OK), IDOK);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_EQ(boxOwner, owner) << "owned by the owner's top-level";
    EXPECT_GE(ticks, 3) << "another window's timer keeps firing";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, u"Error") << "a null caption";
}

// Runs one box for each row and compares its answer. Enter takes the default button, which is the
// first unless MB_DEFBUTTON2 or MB_DEFBUTTON3 moves it. Esc answers Cancel where there is such a
// button and OK when OK stands alone.
TEST_F(MessageBoxRun, ButtonSetsAnswerEnterEscAndClicks)
{
    struct Case {
        const char* what;
        UINT type;
        std::function<void(HWND box)> action;
        int answer;
    };
    // The key is captured by value because the action runs later, after this outer lambda has
    // returned.
    const auto tap = [](UINT vk) { return [vk](HWND) { headless::Tap(vk); }; };
    // The button is looked up by its command id inside the action, since it does not exist until
    // the box is up.
    const auto click
        = [](int id) { return [id](HWND box) { headless::Click(CentreOf(GetDlgItem(box, id))); }; };
    const std::vector<Case> cases = {
        {"OK: Enter", MB_OK, tap(VK_RETURN), IDOK},
        {"OK: Esc", MB_OK, tap(VK_ESCAPE), IDOK},
        {"OK/Cancel: Esc", MB_OKCANCEL, tap(VK_ESCAPE), IDCANCEL},
        {"OK/Cancel: second default", MB_OKCANCEL | MB_DEFBUTTON2, tap(VK_RETURN), IDCANCEL},
        {"OK/Cancel: click OK", MB_OKCANCEL, click(IDOK), IDOK},
        {"OK/Cancel: click Cancel", MB_OKCANCEL, click(IDCANCEL), IDCANCEL},
        {"Retry/Cancel: click Retry", MB_RETRYCANCEL, click(IDRETRY), IDRETRY},
        {"Yes/No: Esc is ignored", MB_YESNO,
            [](HWND) {
                // With no Cancel button, Esc must leave the box open. The Enter that follows then
                // picks the default, Yes.
                headless::Tap(VK_ESCAPE);
                headless::Tap(VK_RETURN);
            },
            IDYES},
        {"Yes/No: click No", MB_YESNO, click(IDNO), IDNO},
        {"Yes/No/Cancel: Esc", MB_YESNOCANCEL, tap(VK_ESCAPE), IDCANCEL},
        {"Yes/No/Cancel: third default", MB_YESNOCANCEL | MB_DEFBUTTON3, tap(VK_RETURN), IDCANCEL},
        {"Yes/No/Cancel: click Yes", MB_YESNOCANCEL, click(IDYES), IDYES},
    };
    const HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {100, 100, 700, 500});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        WhenShown(test.action);
        EXPECT_EQ(MessageBoxW(owner, u"Question?", u"Caption", test.type), test.answer);
    }
}

// The box's loop takes WM_QUIT out of the queue, so it has to end the box and post the quit again;
// otherwise the program's outer loop would never see it. OK/Cancel answers Cancel here even though
// OK is the default button.
TEST_F(MessageBoxRun, AQuitTakenInsideEndsTheBoxAndIsPostedAgain)
{
    struct Case {
        UINT type;
        int answer;
    };
    for (const Case test : {Case {MB_OKCANCEL, IDCANCEL}, Case {MB_YESNO | MB_DEFBUTTON2, IDNO}}) {
        SCOPED_TRACE(test.type);
        WhenShown([](HWND) { PostQuitMessage(3); });
        EXPECT_EQ(MessageBoxW(nullptr, u"Closing", u"Program", test.type), test.answer);
        MSG message;
        // The filter admits only WM_QUIT, and PM_REMOVE takes it out so that it cannot end the
        // next round's box early. The wParam carries the exit code given to PostQuitMessage.
        ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(message.wParam, 3u);
    }
}

// With boxes not run, the answer is the default button: Yes for a plain MB_YESNO, Cancel when
// MB_DEFBUTTON2 selects the second of OK and Cancel. The narrow call is recorded as UTF-16 like
// the wide one.
TEST_F(WindowTest, AMessageBoxWithoutAHandlerIsRecordedAndAnswersAtOnce)
{
    EXPECT_EQ(MessageBoxW(nullptr, u"Disk full", u"Program", MB_YESNO | MB_ICONERROR), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Saved", "Program", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, u"Disk full");
    EXPECT_EQ(headless::MessageBoxes()[1].caption, u"Program");
    // An installed handler decides instead of the default button, so the same MB_YESNO now answers
    // No.
    headless::SetMessageBoxHandler(
        [](HWND, const std::u16string&, const std::u16string&, UINT) { return IDNO; });
    EXPECT_EQ(MessageBoxW(nullptr, u"Replace?", nullptr, MB_YESNO), IDNO);
}

// ---- Popup menus ----

class PopupMenuRun : public WindowTest {
protected:
    // The order of the four entries matters: ItemCentre computes positions from it. In the last
    // one "&x" marks the mnemonic, while "&&" stands for a literal ampersand.
    void SetUp() override
    {
        WindowTest::SetUp();
        owner = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 100, 100}, nullptr,
            [this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                // The chosen item reaches the owner as WM_COMMAND with the item id in wParam.
                if (message == WM_COMMAND)
                    commands.push_back(UINT(wParam));
                return std::nullopt;
            });
        menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 11, u"&Open");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, u"Disabled");
        AppendMenuW(menu, MF_STRING, 13, u"E&xit && close");
    }
    void TearDown() override
    {
        // The menu is not attached to any window, so destroying the owner would not free it.
        DestroyMenu(menu);
        WindowTest::TearDown();
    }
    // The update center's sequence, with `action` run once the menu is up.
    BOOL Run(UINT flags, std::function<void(const TrackedMenuRecord&)> action)
    {
        headless::SetIdleHandler([action] {
            headless::SetIdleHandler(nullptr);
            action(headless::TrackedMenus().back());
        });
        // The usual sequence around a tray menu: the owner is brought to the foreground so that a
        // click elsewhere closes the menu, and a WM_NULL is posted afterwards.
        SetForegroundWindow(owner);
        const BOOL result = TrackPopupMenu(menu, flags, 1000, 730, 0, owner, nullptr);
        PostMessageW(owner, WM_NULL, 0, 0);
        // Delivers the posted WM_COMMAND, so commands is up to date when Run returns.
        headless::RunUntilIdle();
        return result;
    }
    // Takes off a one-pixel border at top and bottom and the 7-pixel separator, then shares the
    // rest among three text items. For a height of 69 that is (67 - 7) / 3 = 20, so index 2 starts
    // at 27 and its centre is 1 + 27 + 10 = 38 below the top. Half a text item is added whatever
    // the index, so only 0, 2 and 3 give a true centre.
    static POINT ItemCentre(const TrackedMenuRecord& record, int index)
    {
        // Items from the top: text items of equal height, the separator thinner.
        const int height = record.rect.bottom - record.rect.top - 2;
        const int separator = 7;
        const int item = (height - separator) / 3;
        const int offsets[] = {0, item, item + separator, 2 * item + separator};
        return POINT {(record.rect.left + record.rect.right) / 2,
            record.rect.top + 1 + offsets[index] + item / 2};
    }
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::vector<UINT> commands;
};

TEST_F(PopupMenuRun, TheMenuFitsTheWorkAreaAndAClickPostsOneCommand)
{
    bool grabbedWhileTracking = false;
    EXPECT_TRUE(Run(TPM_RIGHTALIGN, [&](const TrackedMenuRecord& record) {
        // Read during tracking, because the grab has to be gone again once TrackPopupMenu returns.
        grabbedWhileTracking = headless::Backend().keyboardGrab.has_value();
        headless::MoveMouse(ItemCentre(record, 0));
        headless::Press(headless::Left, true, ItemCentre(record, 0));
        headless::Press(headless::Left, false, ItemCentre(record, 0));
    }));
    EXPECT_EQ(commands, (std::vector<UINT> {11}));
    EXPECT_TRUE(grabbedWhileTracking);
    EXPECT_FALSE(headless::Backend().keyboardGrab.has_value());
    const RECT rect = headless::TrackedMenus().back().rect;
    EXPECT_EQ(rect.right, 1000) << "right-aligned at the point";
    EXPECT_LE(rect.bottom, 738) << "moved up into the work area";
    // The menu opens at y 730, too close to the work area's end at 738 to fit below. Its bottom
    // lands on the point itself, so it opens upward rather than being pushed up just far enough.
    EXPECT_EQ(rect.bottom, 730);
    EXPECT_GE(rect.top, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PopupMenuRun, AClickOutsideAndEscPostNothing)
{
    // Without TPM_RETURNCMD the result reports that the menu was shown, not that something was
    // chosen, so it is true for a dismissed menu as well.
    EXPECT_TRUE(Run(TPM_RIGHTALIGN, [](const TrackedMenuRecord&) {
        headless::Click(POINT {10, 10});
    }));
    EXPECT_TRUE(Run(TPM_RIGHTALIGN, [](const TrackedMenuRecord&) { headless::Tap(VK_ESCAPE); }));
    EXPECT_TRUE(commands.empty());
}

TEST_F(PopupMenuRun, KeysSkipSeparatorsAndDisabledItems)
{
    // The first Down selects Open; the second passes over the separator and the disabled item to
    // the last entry, id 13.
    EXPECT_TRUE(Run(TPM_RIGHTALIGN, [](const TrackedMenuRecord&) {
        headless::Tap(VK_DOWN);
        headless::Tap(VK_DOWN);
        headless::Tap(VK_RETURN);
    }));
    // A mnemonic chooses its item directly, with no Enter needed. The commands add up over the
    // runs, hence two entries of 13.
    EXPECT_TRUE(Run(TPM_RIGHTALIGN, [](const TrackedMenuRecord&) { headless::Type(u"x"); }));
    EXPECT_EQ(commands, (std::vector<UINT> {13, 13}));
    // A click on the disabled item chooses nothing; the menu stays until Esc.
    EXPECT_TRUE(Run(TPM_RIGHTALIGN, [](const TrackedMenuRecord& record) {
        headless::Click(ItemCentre(record, 2));
        headless::Tap(VK_ESCAPE);
    }));
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(PopupMenuRun, ReturnCommandAnswersTheIdAndPostsNothing)
{
    // With TPM_RETURNCMD the BOOL result holds the item id, here 13 for the last entry reached by
    // End, or 0 when the menu is dismissed.
    EXPECT_EQ(Run(TPM_RETURNCMD | TPM_RIGHTALIGN,
                  [](const TrackedMenuRecord&) {
                      headless::Tap(VK_END);
                      headless::Tap(VK_RETURN);
                  }),
        13);
    EXPECT_EQ(Run(TPM_RETURNCMD, [](const TrackedMenuRecord&) { headless::Tap(VK_ESCAPE); }), 0);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(headless::TrackedMenus().back().items.size(), 4u);
    EXPECT_TRUE(DestroyMenu(CreatePopupMenu()));
    // A destroyed handle must be refused at once. No idle handler is planted here, so a menu that
    // did start tracking would have nothing to close it.
    const HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(TrackPopupMenu(gone, 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetMenuItemCount(gone), -1);
}

} // namespace
} // namespace wintest
