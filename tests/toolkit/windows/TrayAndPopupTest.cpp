/*
 * Checks frames that have a tray icon, and popups that hide when another window takes over. The
 * tray tests first switch on the simulated tray host, then press the icon or click elsewhere and
 * pump messages until idle before looking at the frame. The popup tests create CKvWndPopup windows
 * under a frame and follow the active window, the visibility and the close code.
 */
#include "platform/gdi/Icon.h"
#include "tests/toolkit/FrameFixture.h"
#include "toolkit/windows/CKvWndPopup.h"

namespace toolkittest {
namespace {

using Tray = FrameTest;

// Asks the window's live style, so it shows what really reached the window and not what the frame
// remembers.
bool IsTopmost(const CWnd* window)
{
    return (GetWindowLongPtrW(window->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

TEST_F(Tray, IconAddedAndRemovedWithItsTip)
{
    headless::SetTrayHost(true);
    const std::u16string longTitle(200, u'w');
    struct Case {
        const char* what;
        const WCHAR* title;
        std::u16string tip;
    };
    // The shell's tip field has room for 128 characters including the closing null, so the title
    // of 200 letters is expected to keep 127. A null title gets a fixed text instead of an empty
    // tip.
    const Case cases[] = {
        {"a title", u"Dictionary", u"Dictionary"},
        {"a long title is cut", longTitle.c_str(), longTitle.substr(0, 127)},
        {"no title", nullptr, u"Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFrameWindow* frame = MakeTestFrame(c.title, RECT {100, 100, 400, 300});
        frame->ShowTrayIcon(true);
        ASSERT_EQ(headless::Backend().trayIcons.size(), 1u);
        // A reference into the backend's list, so it must not be used after ShowTrayIcon(false)
        // has removed the entry.
        const TrayIconDescription& icon = headless::Backend().trayIcons.front();
        EXPECT_EQ(icon.window, frame->GetSafeHwnd());
        EXPECT_EQ(icon.id, CKvFrame::kTrayIconId);
        EXPECT_EQ(icon.callbackMessage, 0x8064u);
        EXPECT_EQ(icon.tip, c.tip);
        const IconImage* image = GetIconImage(icon.icon);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 16);
        EXPECT_EQ(image->height, 16);
        EXPECT_NE(frame->GetIcon(), nullptr); // it is the frame's icon too
        EXPECT_TRUE(frame->IsTrayMode());
        frame->ShowTrayIcon(false);
        EXPECT_TRUE(headless::Backend().trayIcons.empty());
        EXPECT_FALSE(frame->IsTrayMode());
        DestroyWindow(frame->GetSafeHwnd());
    }
}

// A left press changes nothing; a right press hides a visible frame and shows a hidden one. The
// topmost style goes while the frame is hidden and comes back with it.
TEST_F(Tray, RightPressOnTheIconHidesOrShowsTheFrame)
{
    headless::SetTrayHost(true);
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    frame->SetOnTop(true);
    frame->ShowTrayIcon(true);
    headless::TrayClick(CKvFrame::kTrayIconId, WM_LBUTTONDOWN);
    headless::RunUntilIdle();
    EXPECT_TRUE(frame->IsVisible());
    headless::TrayClick(CKvFrame::kTrayIconId, WM_RBUTTONDOWN);
    headless::RunUntilIdle();
    EXPECT_FALSE(frame->IsVisible());
    EXPECT_FALSE(IsTopmost(frame));

    // The frame comes back with its lower right corner at the pointer. It is 300 wide and 200
    // high, so with the mouse at 900, 700 its left side is 600 and its top 500.
    headless::MoveMouse(POINT {900, 700});
    headless::RunUntilIdle();
    headless::TrayClick(CKvFrame::kTrayIconId, WM_RBUTTONDOWN);
    headless::RunUntilIdle();
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_TRUE(IsTopmost(frame));
    EXPECT_EQ(Sides(WindowRect(frame)), (std::vector<LONG> {600, 500, 900, 700}));
}

// Activation is lost in two ways, to another frame of the program and to another application, and
// both must hide the frame while its icon is shown.
TEST_F(Tray, TrayModeHidesOnDeactivation)
{
    headless::SetTrayHost(true);
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    TestFrameWindow* other = MakeTestFrame(u"other", RECT {500, 100, 700, 300});
    frame->ShowTrayIcon(true);
    frame->SetVisible(true, true, false);
    // The point lies inside `other`, which spans 500 to 700 across and 100 to 300 down, and
    // outside `frame`.
    headless::Click(POINT {600, 200});
    headless::RunUntilIdle();
    EXPECT_FALSE(frame->IsVisible());

    frame->SetVisible(true, true, false);
    headless::ActivateApp(false);
    headless::RunUntilIdle();
    EXPECT_FALSE(frame->IsVisible());

    // Without its icon the frame no longer hides.
    frame->ShowTrayIcon(false);
    frame->SetVisible(true, true, false);
    headless::Click(POINT {600, 200});
    headless::RunUntilIdle();
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_TRUE(other->IsVisible());
}

using Popups = FrameTest;

TEST_F(Popups, PopupIsAToolWindowOfItsPreferredSize)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    auto* popup = new CKvWndPopup(u"list");
    // The preferred size comes from the rectangle: 130 - 10 gives 120 and 80 - 20 gives 60. The
    // second popup gets no rectangle and takes its minimum size, 30 by 40, at the origin.
    ASSERT_TRUE(popup->CreatePopup(RECT {10, 20, 130, 80}, frame));
    const HWND window = popup->GetSafeHwnd();
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetParent(window), frame->GetSafeHwnd());
    EXPECT_EQ(popup->GetPreferredWidth(), 120);
    EXPECT_EQ(popup->GetPreferredHeight(), 60);
    EXPECT_EQ(Text(popup->GetTypeName()), u"KvWndPopup");
    EXPECT_FALSE(popup->IsVisible());

    auto* sized = new CKvWndPopup(u"sized");
    sized->SetMinimumSize(30, 40);
    ASSERT_TRUE(sized->Create(frame));
    EXPECT_EQ(Sides(WindowRect(sized)), (std::vector<LONG> {0, 0, 30, 40}));
}

TEST_F(Popups, HidesWhenAnotherFrameIsClicked)
{
    TestFrameWindow* frame = MakeTestFrame(u"frame", RECT {100, 100, 400, 300});
    TestFrameWindow* other = MakeTestFrame(u"other", RECT {500, 100, 700, 300});
    auto* popup = new CKvWndPopup(u"list");
    ASSERT_TRUE(popup->CreatePopup(RECT {120, 120, 220, 220}, frame));
    for (const bool hides : {true, false}) {
        SCOPED_TRACE(hides ? "hide on deactivate" : "stays");
        popup->SetHideOnDeactivate(hides);
        // Reset in each round, so that a code left by the hiding round cannot be mistaken for one
        // set in the staying round.
        popup->SetCloseCode(0);
        popup->SetVisible(true, true, false);
        // Losing activation can be tested only if the popup had it, so the round stops here
        // otherwise.
        ASSERT_EQ(GetActiveWindow(), popup->GetSafeHwnd());
        headless::Click(POINT {600, 200});
        headless::RunUntilIdle();
        EXPECT_EQ(GetActiveWindow(), other->GetSafeHwnd());
        EXPECT_EQ(popup->IsVisible(), !hides);
        EXPECT_EQ(popup->GetCloseCode(), hides ? CKvWndPopup::kClosedByDeactivation : 0);
    }
    // Shown without activation, it takes none.
    popup->SetVisible(false, false, false);
    // The popup was still visible after the second round, hence the hiding just before. The false
    // second argument is what leaves `other` active.
    popup->SetVisible(true, false, false);
    EXPECT_EQ(GetActiveWindow(), other->GetSafeHwnd());

    popup->SetOnTop(true);
    EXPECT_TRUE(IsTopmost(popup));
    popup->SetOnTop(false);
    EXPECT_FALSE(IsTopmost(popup));
}

} // namespace
} // namespace toolkittest
