// The MFC subset over the window core.
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Ole.h"
#include "platform/mfc/OleDataObject.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/Clipboard.h"
#include "tests/platform/win/WinTestSupport.h"

namespace {

using Mfc = wintest::WindowTest;

// A window object that records its messages and deletes itself after its last one.
class SelfDeleting : public CWnd {
public:
    // Both pointers belong to the test and must outlive the window, since the destructor writes
    // through the second one after the last message has been recorded.
    explicit SelfDeleting(std::vector<UINT>* seen, bool* deleted)
        : m_seen(seen)
        , m_deleted(deleted)
    {
    }
    ~SelfDeleting() override { *m_deleted = true; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before any handling, so that even the message that leads to the object's
        // deletion is in the list.
        m_seen->push_back(message);
        if (message == WM_PAINT) {
            // CPaintDC begins the paint in its constructor and ends it in its destructor, so the
            // painted area is validated when this block is left. The base procedure is not called
            // for this message.
            CPaintDC dc(this);
            RECT client;
            GetClientRect(&client);
            dc.FillSolidRect(&client, RGB(0, 0, 255));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Runs once the handle has been cleared. The deletion comes last because no member may be
    // touched after it, and it requires that the object was made with new.
    void PostNcDestroy() override
    {
        EXPECT_EQ(m_hWnd, nullptr);
        delete this;
    }

private:
    std::vector<UINT>* m_seen;
    bool* m_deleted;
};

TEST_F(Mfc, AWindowObjectSeesCreationAndDeletesItselfAfterItsLastMessage)
{
    std::vector<UINT> seen;
    bool deleted = false;
    auto* window = new SelfDeleting(&seen, &deleted);
    ASSERT_TRUE(window->CreateEx(0, AfxRegisterWndClass(0), u"Title", WS_POPUP | WS_VISIBLE, 10, 10,
        50, 40, nullptr, nullptr));
    // Kept in a local because the object is gone after DestroyWindow, and the last check still
    // needs the handle.
    const HWND handle = window->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), window);
    ASSERT_GE(seen.size(), 2u);
    // These messages arrive while CreateEx is still running, so the object must be bound to its
    // handle before the first of them; binding it after creation would lose both.
    EXPECT_EQ(seen[0], WM_GETMINMAXINFO);
    EXPECT_EQ(seen[1], WM_NCCREATE);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Pixel(handle, POINT {5, 5}), 0x0000FFu) << "painted through CPaintDC";
    window->DestroyWindow();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(seen.back(), WM_NCDESTROY);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
}

TEST_F(Mfc, FromHandleMakesTemporaryWrappersFreedAtIdle)
{
    const HWND plain = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    CWnd* temporary = CWnd::FromHandle(plain);
    ASSERT_TRUE(temporary);
    EXPECT_EQ(temporary->m_hWnd, plain);
    // A second lookup returns the existing wrapper instead of making another.
    EXPECT_EQ(CWnd::FromHandle(plain), temporary);
    CWinApp application(u"Program");
    // Idle processing frees the temporary wrappers, so the pointer held above must not be used
    // from here on. The next check asks for a wrapper anew and compares just its handle.
    application.OnIdle(0);
    EXPECT_EQ(CWnd::FromHandle(plain)->m_hWnd, plain);
    CWnd attached;
    EXPECT_TRUE(attached.Attach(plain));
    // An attached object takes precedence over a temporary wrapper for the same handle.
    EXPECT_EQ(CWnd::FromHandle(plain), &attached);
    // Detaching hands the window back without destroying it, so the CWnd can leave scope while the
    // window lives on.
    EXPECT_EQ(attached.Detach(), plain);
    EXPECT_TRUE(IsWindow(plain));
}

// Sees WM_USER first, then passes every message on to the procedure it subclassed away.
class Subclasser : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER)
            ++seen;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int seen = 0;
};

TEST_F(Mfc, SubclassingRoutesMessagesThroughTheObjectAndBack)
{
    int original = 0;
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_USER) {
                ++original;
                return 42;
            }
            return std::nullopt;
        });
    Subclasser object;
    ASSERT_TRUE(object.SubclassWindow(window));
    EXPECT_EQ(CWnd::FromHandlePermanent(window), &object);
    // The message passes through the object first, which counts it, and then reaches the old
    // procedure, which counts it too and supplies the 42. After unsubclassing just the second
    // count moves, from 1 to 2, while the object's stays at 1.
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 42)
        << "the old procedure answers through Default";
    EXPECT_EQ(object.seen, 1);
    EXPECT_EQ(original, 1);
    EXPECT_EQ(object.UnsubclassWindow(), window);
    SendMessageW(window, WM_USER, 0, 0);
    EXPECT_EQ(object.seen, 1);
    EXPECT_EQ(original, 2);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

TEST_F(Mfc, ADataObjectAttachedToTheClipboardSeesItsText)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const char text[] = "clip";
    // The size includes the terminating zero, five bytes for "clip". Once set, the memory belongs
    // to the clipboard, so the test does not free it.
    SetClipboardData(CF_TEXT,
        GlobalFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(text), sizeof text)));
    CloseClipboard();
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    // Only CF_TEXT was stored; the wide form has to be offered as a conversion of it.
    EXPECT_TRUE(data.IsDataAvailable(CF_UNICODETEXT));
    const HGLOBAL wide = data.GetGlobalData(CF_UNICODETEXT);
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"clip");
    // The data object hands out memory that the caller owns, unlike the block given to the
    // clipboard above.
    GlobalFree(wide);
    EXPECT_EQ(data.GetGlobalData(CF_HDROP), nullptr);
}

TEST_F(Mfc, RegisteredClassNamesFollowTheirArguments)
{
    const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const LPCWSTR first = AfxRegisterWndClass(CS_DBLCLKS, nullptr, brush);
    const LPCWSTR again = AfxRegisterWndClass(CS_DBLCLKS, nullptr, brush);
    const LPCWSTR other = AfxRegisterWndClass(0);
    // The strings are compared by content, as equal arguments must give an equal name but not
    // necessarily the same pointer.
    EXPECT_EQ(std::u16string(first), std::u16string(again));
    EXPECT_NE(std::u16string(first), std::u16string(other));
    EXPECT_EQ(std::u16string(first).substr(0, 4), u"Afx:");
    WNDCLASSW windowClass;
    ASSERT_TRUE(GetClassInfoW(nullptr, first, &windowClass));
    EXPECT_EQ(windowClass.style, UINT(CS_DBLCLKS));
    EXPECT_EQ(windowClass.hbrBackground, brush);
}

TEST_F(Mfc, CenterWindowStaysInTheWorkAreaOfTwoMonitors)
{
    // Two monitors side by side, 1024 pixels wide each. The first loses its bottom 30 rows to the
    // difference between monitor and work area, 768 against 738, which the third case below
    // depends on.
    headless::Config config;
    config.monitors = {
        MonitorLayout {RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 738}, true},
        MonitorLayout {RECT {1024, 0, 2048, 768}, RECT {1024, 0, 2048, 768}, false},
    };
    headless::Reset(config);
    wintest::RegisterTestClasses();
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2048);
    // x = 3000 lies beyond both monitors. The nearest one is the second, whereas the same point
    // with MONITOR_DEFAULTTONULL finds nothing.
    const HMONITOR second = MonitorFromPoint(POINT {3000, 100}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info {sizeof info, {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoW(second, &info));
    EXPECT_EQ(info.rcMonitor.left, 1024);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(MonitorFromPoint(POINT {3000, 100}, MONITOR_DEFAULTTONULL), nullptr);

    struct Case {
        const char* what;
        RECT owner;
        bool ownerVisible;
        RECT window;
        POINT expected;
    };
    // Over the owner: its centre is (300, 250), less half of 200 by 100 gives (200, 200). At the
    // right edge: centre (1970, 650) gives left 1820, whose right side 2120 passes 2048, so left
    // becomes 2048 - 300 = 1748. In the first work area: centre (50, 694) gives (-100, 594),
    // clamped to 0 and 738 - 200 = 538. With a hidden owner the second monitor's centre (1536,
    // 384) counts, giving (1436, 334).
    const Case cases[] = {
        {"over the owner", {100, 100, 500, 400}, true, {0, 0, 200, 100}, {200, 200}},
        {"clamped at the right edge of the second monitor", {1900, 600, 2040, 700}, true,
            {0, 0, 300, 200}, {1748, 550}},
        {"clamped to the first monitor's work area", {0, 650, 100, 738}, true, {0, 0, 300, 200},
            {0, 538}},
        {"a hidden owner: the nearest work area", {1100, 0, 1200, 100}, false,
            {1500, 100, 1700, 200}, {1436, 334}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const HWND owner
            = wintest::Make(WS_OVERLAPPEDWINDOW | (test.ownerVisible ? WS_VISIBLE : 0), test.owner);
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, test.window.left,
            test.window.top, test.window.right - test.window.left,
            test.window.bottom - test.window.top, owner, nullptr));
        window.CenterWindow();
        RECT rect;
        window.GetWindowRect(&rect);
        EXPECT_EQ(rect.left, test.expected.x);
        EXPECT_EQ(rect.top, test.expected.y);
        // The owned window goes first, because destroying an owner also destroys the windows it
        // owns.
        window.DestroyWindow();
        DestroyWindow(owner);
    }
}

class Application : public CWinApp {
public:
    Application()
        : CWinApp(u"Pandrik")
    {
    }
    // Returning TRUE ends the message's way here: the loop does not dispatch it, so the window
    // procedure never sees it.
    BOOL PreTranslateMessage(MSG* message) override
    {
        if (message->message == WM_USER) {
            ++swallowed;
            return TRUE;
        }
        return CWinApp::PreTranslateMessage(message);
    }
    int swallowed = 0;
};

TEST_F(Mfc, TheApplicationLoopPreTranslatesAndEndsAtQuit)
{
    Application application;
    int delivered = 0;
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_USER || message == WM_USER + 1)
                ++delivered;
            return std::nullopt;
        });
    CWnd main;
    main.Attach(window);
    application.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetApp(), &application);
    EXPECT_EQ(AfxGetMainWnd(), &main);
    // The loop meets three things in turn: WM_USER is swallowed, WM_USER + 1 reaches the window,
    // and the quit ends Run with its code 4. Hence one swallowed and one delivered, although the
    // window would count both.
    PostMessageW(window, WM_USER, 0, 0);
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostQuitMessage(4);
    EXPECT_EQ(application.Run(), 4);
    EXPECT_EQ(application.swallowed, 1);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(AfxMessageBox(u"Done", MB_OK), IDOK);
    ASSERT_FALSE(headless::MessageBoxes().empty());
    // The box takes its caption from the application's name and its owner from the main window, so
    // both must be set before AfxMessageBox is called.
    EXPECT_EQ(headless::MessageBoxes().back().caption, u"Pandrik");
    EXPECT_EQ(headless::MessageBoxes().back().owner, window);
    // Releases the handle, so the local CWnd ends without a window of its own.
    main.Detach();
}

TEST_F(Mfc, WaitCursorWinsOverSetCursor)
{
    CWnd window;
    // The class cursor is the I-beam, which a mouse move would normally bring up. That makes it
    // visible whether the wait cursor holds against it.
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_IBEAM)), u"",
        WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    window.BeginWaitCursor();
    headless::MoveMouse(POINT {10, 10});
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Backend().cursor, LoadCursorW(nullptr, IDC_WAIT));
    window.EndWaitCursor();
    // One pixel further than before, so that the pointer really moves and the cursor is chosen
    // again after the wait has ended.
    headless::MoveMouse(POINT {11, 10});
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Backend().cursor, LoadCursorW(nullptr, IDC_IBEAM));
    window.DestroyWindow();
}

TEST_F(Mfc, GdiWrappersOwnTheirObjects)
{
    CRgn region;
    ASSERT_TRUE(region.CreateRectRgn(0, 0, 10, 10));
    CRgn other;
    other.CreateRectRgn(5, 5, 20, 20);
    // The region is both target and source. Two squares overlapping at a corner form a shape that
    // is no rectangle, hence COMPLEXREGION, and (15, 15) lies in the second square alone.
    EXPECT_EQ(region.CombineRgn(&region, &other, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(region.PtInRegion(15, 15));
    const HRGN handle = region;
    CRgn* wrapper = CRgn::FromHandle(handle);
    EXPECT_EQ(HRGN(*wrapper), handle);
    // Frees the wrapper, so that pointer is not used again. The region object still owns the
    // handle and keeps working.
    AfxDeleteTemporaryObjects();
    EXPECT_TRUE(region.PtInRegion(1, 1)) << "a temporary wrapper never deletes the object";
    CBrush brush(RGB(1, 2, 3));
    EXPECT_NE(HBRUSH(brush), nullptr);
    // After Detach the brush wrapper no longer owns the handle, so deleting it becomes the
    // caller's duty and happens once.
    const HGDIOBJ detached = brush.Detach();
    EXPECT_TRUE(DeleteObject(detached));
}

} // namespace

namespace {

TEST_F(Mfc, TheMainWindowsEndEndsTheApplicationLoop)
{
    Application application;
    // A plain CWnd does not delete itself when its window ends, so the test deletes it at the
    // bottom.
    CWnd* main = new CWnd();
    ASSERT_TRUE(
        main->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    application.m_pMainWnd = main;
    CWnd other;
    ASSERT_TRUE(
        other.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Another window's end changes nothing; the main window's posts the quit.
    other.DestroyWindow();
    MSG message {};
    // Looks for a quit without removing it, so the check cannot disturb the queue that Run reads
    // later.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    const HWND window = main->m_hWnd;
    main->DestroyWindow();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(application.m_pMainWnd, nullptr);
    // Run can return because destroying the main window posted a quit with code 0; without that
    // quit it would go on waiting for messages.
    EXPECT_EQ(application.Run(), 0);
    delete main;
}

TEST_F(Mfc, OleStartsAndATestCanMakeItFail)
{
    EXPECT_TRUE(AfxOleInit());
    AfxEnableControlContainer();
    // The switch stays on until it is turned off, so it is reset before the test ends, or later
    // calls to AfxOleInit would fail too.
    AfxSetOleInitFailsForTests(true);
    EXPECT_FALSE(AfxOleInit());
    AfxSetOleInitFailsForTests(false);
    EXPECT_TRUE(AfxOleInit());
}

} // namespace
