// Message orders of creation, placement and destruction, and the z-order.
#include "tests/platform/win/WinTestSupport.h"

namespace wintest {
namespace {

// Checks the window core by what it sends and what it leaves behind: message orders, placement,
// focus, handle validity and z-order. The order tests create their fixed windows, restart the
// headless message log, perform one action, then filter the log through Logged and compare the
// whole list of window and message pairs. Other tests observe through a handler given to Make or
// SetHandler, or query the window afterwards. This list is the filter for the creation tests, so a
// message missing from it can appear in the log without failing them.
const std::vector<UINT> kLifeMessages = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
    WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP,
    WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY};

using WindowOrder = WindowTest;

TEST_F(WindowOrder, CreationSendsItsMessagesInOrder)
{
    // Created before the log starts and left hidden, so its own creation does not mix with the
    // cases that use it as a parent.
    const HWND parent = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 200, 100});
    struct Case {
        const char* what;
        DWORD style;
        bool child;
        std::vector<UINT> expected;
    };
    // The rows show what each style adds. A child gets no WM_GETMINMAXINFO, visibility adds the
    // show and position messages after WM_MOVE, and activation and focus go to the visible
    // top-level but not to the visible child.
    const Case cases[] = {
        {"hidden top-level", WS_OVERLAPPEDWINDOW, false,
            {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
        {"visible top-level", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false,
            {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS,
                WM_WINDOWPOSCHANGED}},
        {"hidden child", WS_CHILD, true, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
        {"visible child", WS_CHILD | WS_VISIBLE, true,
            {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        headless::StartMessageLog();
        const HWND window = Make(test.style, RECT {10, 20, 60, 70}, test.child ? parent : nullptr);
        ASSERT_TRUE(window);
        std::vector<Step> expected;
        for (const UINT message : test.expected)
            expected.push_back(Step {window, message});
        std::vector<Step> logged = Logged(kLifeMessages);
        // Windows of earlier cases and the parent are still alive and may receive messages during
        // this creation, so their steps are dropped before comparing.
        std::erase_if(logged, [&](const Step& step) { return step.window != window; });
        EXPECT_EQ(logged, expected) << Describe(logged, {{window, "w"}});
    }
}

TEST_F(WindowOrder, CreateAnsweringMinusOneDestroysTheWindow)
{
    HWND seen = nullptr;
    headless::StartMessageLog();
    const HWND window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 50, 50}, nullptr,
        [&](HWND self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // Make returns null when creation fails, so the handler is the way to learn the handle
            // of the window that briefly existed.
            seen = self;
            if (message == WM_CREATE)
                return -1;
            return std::nullopt;
        });
    EXPECT_EQ(window, nullptr);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(IsWindow(seen));
    // The refusal ends creation at once: WM_SIZE, WM_MOVE and the show messages are absent
    // although the style has WS_VISIBLE, and the two destroy messages follow directly.
    EXPECT_EQ(Logged(kLifeMessages),
        (std::vector<Step> {{seen, WM_GETMINMAXINFO}, {seen, WM_NCCREATE}, {seen, WM_NCCALCSIZE},
            {seen, WM_CREATE}, {seen, WM_DESTROY}, {seen, WM_NCDESTROY}}));
}

TEST_F(WindowOrder, ChildrenAndPlacementInsideCreateWork)
{
    HWND child = nullptr;
    std::vector<std::pair<LONG, LONG>> sizes;
    const HWND window = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 50, 50}, nullptr,
        [&](HWND self, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_SIZE)
                sizes.emplace_back(LOWORD(lParam), HIWORD(lParam));
            if (message == WM_CREATE) {
                child = Make(WS_CHILD | WS_VISIBLE, RECT {1, 1, 5, 5}, self);
                // This runs while CreateWindowExW is still in progress, so the handle must already
                // work as a parent and as a target for placement.
                SetWindowPos(self, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
            }
            return std::nullopt;
        });
    ASSERT_TRUE(window);
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), window);
    RECT client;
    GetClientRect(window, &client);
    // The client area equals the requested window size, so this window core reserves no room for a
    // frame or caption here. Other size checks in these tests rely on the same thing.
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 80);
    // The first entry comes from SetWindowPos inside WM_CREATE, the second from creation itself,
    // which reports the current size of 120 x 80 rather than the 50 x 50 first asked for.
    EXPECT_EQ(sizes, (std::vector<std::pair<LONG, LONG>> {{120, 80}, {120, 80}}));
}

TEST_F(WindowOrder, SetWindowPosNotifiesAsItsFlagsSay)
{
    const HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 300, 300});
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT {10, 10, 60, 60}, parent);
    struct Case {
        const char* what;
        RECT rect;
        UINT flags;
        std::vector<UINT> expected;
    };
    // The cases share one child and run in sequence, so each starts from the placement the
    // previous one left. The order matters at the end: "hide" comes before "show", which leaves
    // the child visible for the check after the loop. Where SWP_NOSIZE or SWP_NOMOVE is set, the
    // matching part of the rectangle is ignored.
    const std::vector<Case> cases = {
        {"same size still sends WM_SIZE", {10, 10, 60, 60}, SWP_NOZORDER,
            {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}},
        {"size changed", {10, 10, 90, 70}, SWP_NOZORDER | SWP_NOMOVE,
            {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {"a pure move sends no size", {30, 40, 0, 0}, SWP_NOZORDER | SWP_NOSIZE,
            {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {"neither", {0, 0, 0, 0}, SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE,
            {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        {"hide", {0, 0, 0, 0}, SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW,
            {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        {"show", {0, 0, 0, 0}, SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW,
            {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        headless::StartMessageLog();
        // The table holds edges while SetWindowPos takes a width and height: {10, 10, 90, 70}
        // becomes 80 x 60.
        ASSERT_TRUE(SetWindowPos(child, nullptr, test.rect.left, test.rect.top,
            test.rect.right - test.rect.left, test.rect.bottom - test.rect.top, test.flags));
        std::vector<Step> expected;
        for (const UINT message : test.expected)
            expected.push_back(Step {child, message});
        EXPECT_EQ(Logged({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}), expected);
        const auto changed = headless::MessageLog(
            [](const LoggedMessage& entry) { return entry.message == WM_WINDOWPOSCHANGED; });
        ASSERT_EQ(changed.size(), 1u);
        // The pointer is compared with null and not followed, because the WINDOWPOS it named
        // belongs to the sender and need not outlive the delivery.
        EXPECT_EQ(reinterpret_cast<const WINDOWPOS*>(changed[0].lParam) != nullptr, true);
    }
    EXPECT_TRUE(IsWindowVisible(child));
    // A negative size is 0.
    SetWindowPos(child, nullptr, 0, 0, -5, -7, SWP_NOZORDER);
    RECT rect;
    GetClientRect(child, &rect);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
}

TEST_F(WindowOrder, WindowPosChangingMayChangeThePlacement)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 50, 50}, nullptr,
        [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // The structure is edited in place before the placement is applied. The request for
            // 200 x 100 therefore ends as 77 x 100, with the height untouched.
            if (message == WM_WINDOWPOSCHANGING)
                reinterpret_cast<WINDOWPOS*>(lParam)->cx = 77;
            return std::nullopt;
        });
    SetWindowPos(window, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
    RECT rect;
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 77);
    EXPECT_EQ(rect.bottom, 100);
}

TEST_F(WindowOrder, DeferredBatchAppliesInTheOrderGiven)
{
    const HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 300, 300});
    const HWND first = Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 10, 10}, parent);
    const HWND second = Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 10, 10}, parent);
    headless::StartMessageLog();
    HDWP batch = BeginDeferWindowPos(2);
    // The batch handle is replaced by each result, since DeferWindowPos may return a different
    // one. The younger window is queued first, so the log can tell the order of the calls from the
    // order of creation.
    batch = DeferWindowPos(batch, second, nullptr, 5, 5, 20, 20, SWP_NOZORDER);
    batch = DeferWindowPos(batch, first, nullptr, 7, 7, 30, -4, SWP_NOZORDER);
    EXPECT_TRUE(Logged({WM_WINDOWPOSCHANGED}).empty()) << "nothing moves before the end";
    EXPECT_TRUE(EndDeferWindowPos(batch));
    EXPECT_EQ(Logged({WM_WINDOWPOSCHANGED}),
        (std::vector<Step> {{second, WM_WINDOWPOSCHANGED}, {first, WM_WINDOWPOSCHANGED}}));
    RECT rect;
    GetClientRect(first, &rect);
    EXPECT_EQ(rect.right, 30);
    // The deferred height of -4 is clamped to 0, as in a direct SetWindowPos.
    EXPECT_EQ(rect.bottom, 0);
}

TEST_F(WindowOrder, DestroyOrderPassesFocusAndActivationOn)
{
    const HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {300, 0, 400, 100});
    const HWND frame = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 200, 200});
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 100, 100}, frame);
    const HWND grandchild = Make(WS_CHILD | WS_VISIBLE, RECT {0, 0, 50, 50}, child);
    const HWND sibling = Make(WS_CHILD | WS_VISIBLE, RECT {100, 0, 150, 50}, frame);
    // WS_POPUP with a parent argument makes frame the owner, not the parent, so popup is a
    // top-level window that must still die with frame.
    const HWND popup = Make(WS_POPUP | WS_VISIBLE, RECT {10, 10, 40, 40}, frame, nullptr,
        kPlainClass, WS_EX_TOOLWINDOW);
    // Focus in a descendant goes with an active top-level, so frame has to be active here although
    // popup was created after it.
    SetFocus(grandchild);
    ASSERT_EQ(GetActiveWindow(), frame);
    // The timer, the posted message and the capture are each tied to a different window below
    // frame. The checks at the end show that destroying frame clears all three.
    SetTimer(grandchild, 1, 100, nullptr);
    PostMessageW(child, WM_USER, 0, 0);
    SetCapture(sibling);

    headless::StartMessageLog();
    ASSERT_TRUE(DestroyWindow(frame));
    const std::vector<Step> logged = Logged(
        {WM_DESTROY, WM_NCDESTROY, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_CAPTURECHANGED});
    // The owned popup goes completely before anything else. Then focus and activation move to the
    // other top-level and the capture is released, all while the tree still exists. WM_DESTROY
    // runs from parent to children and WM_NCDESTROY from children to parent, so frame gets the
    // first of one and the last of the other.
    const std::vector<Step> expected = {
        {popup, WM_DESTROY},
        {popup, WM_NCDESTROY},
        {grandchild, WM_KILLFOCUS},
        {frame, WM_ACTIVATE},
        {other, WM_ACTIVATE},
        {other, WM_SETFOCUS},
        {sibling, WM_CAPTURECHANGED},
        {frame, WM_DESTROY},
        {child, WM_DESTROY},
        {grandchild, WM_DESTROY},
        {sibling, WM_DESTROY},
        {grandchild, WM_NCDESTROY},
        {child, WM_NCDESTROY},
        {sibling, WM_NCDESTROY},
        {frame, WM_NCDESTROY},
    };
    EXPECT_EQ(logged, expected) << Describe(logged,
        {{other, "other"}, {frame, "frame"}, {child, "child"}, {grandchild, "grandchild"},
            {sibling, "sibling"}, {popup, "popup"}});
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(KillTimer(grandchild, 1)) << "timers die with their window";
    MSG message;
    // The filter admits just WM_USER, so this fails if the message posted to the child outlived
    // it.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_FALSE(DestroyWindow(frame)) << "a second destroy fails harmlessly";
}

TEST_F(WindowOrder, StaleHandlesFailEverywhereAndAreNeverReused)
{
    const HWND first = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    DestroyWindow(first);
    // Creating a like window straight after the destroy gives the core its best chance to hand out
    // the old value again.
    const HWND second = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    ASSERT_NE(first, second);
    EXPECT_FALSE(IsWindow(first));
    // Cleared so that the code read below must come from ShowWindow.
    SetLastError(0);
    EXPECT_FALSE(ShowWindow(first, SW_SHOW));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    RECT rect;
    EXPECT_FALSE(GetClientRect(first, &rect));
    EXPECT_FALSE(SetWindowPos(first, nullptr, 0, 0, 5, 5, 0));
    // From here each call reports failure in the form its return type allows: FALSE, 0 or null.
    EXPECT_EQ(SendMessageW(first, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(first, WM_USER, 0, 0));
    EXPECT_EQ(SetTimer(first, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetWindowLongPtrW(first, GWLP_USERDATA), 0);
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_FALSE(InvalidateRect(first, nullptr, TRUE));
    EXPECT_EQ(GetDC(first), nullptr);
    EXPECT_TRUE(IsWindow(second));
    // A child stays a child whatever style it is given, so its links stay sound.
    const HWND child = Make(WS_CHILD, RECT {0, 0, 5, 5}, second);
    SetWindowLongPtrW(child, GWL_STYLE, WS_POPUP);
    EXPECT_EQ(GetParent(child), second);
    EXPECT_TRUE(DestroyWindow(second));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowOrder, DestroyingTheWindowWhoseProcedureRunsIsSafe)
{
    HWND self = nullptr;
    const HWND window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 50, 50}, nullptr,
        [&](HWND handle, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_USER)
                return std::nullopt;
            self = handle;
            // DestroyWindow sends WM_NCDESTROY re-entrantly, and TestProcedure then erases this
            // handler from its map. The lambda can keep running because the procedure calls a
            // copy; calling the map entry directly would destroy it in mid-call.
            DestroyWindow(handle);
            EXPECT_FALSE(IsWindow(handle));
            EXPECT_EQ(SendMessageW(handle, WM_USER + 1, 0, 0), 0);
            return 5;
        });
    // The answer 5 still reaches the sender, although the window was gone before the handler
    // returned.
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 5);
    EXPECT_EQ(self, window);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowOrder, ZOrderFollowsCreationAndPlacement)
{
    const HWND parent = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 300, 300});
    const HWND a = Make(WS_CHILD, RECT {0, 0, 10, 10}, parent);
    const HWND b = Make(WS_CHILD, RECT {0, 0, 10, 10}, parent);
    const HWND c = Make(WS_CHILD, RECT {0, 0, 10, 10}, parent);
    // GW_CHILD gives the topmost child and GW_HWNDNEXT steps downwards, so the lists read from top
    // to bottom. New children join at the bottom, unlike new top-level windows.
    const auto walk = [&](HWND from) {
        std::vector<HWND> order;
        for (HWND at = GetWindow(from, GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT))
            order.push_back(at);
        return order;
    };
    EXPECT_EQ(walk(parent), (std::vector<HWND> {a, b, c})) << "creation order is the tab order";
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(walk(parent), (std::vector<HWND> {c, a, b}));
    // The second argument names the window that ends up directly above the moved one, so c lands
    // just below a: {c, a, b} becomes {a, c, b}.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(walk(parent), (std::vector<HWND> {a, c, b}));
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(walk(parent), (std::vector<HWND> {c, b, a}));

    const HWND other = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 300, 300});
    const HWND moved = Make(WS_CHILD, RECT {0, 0, 10, 10}, other);
    // SetParent returns the previous parent. The arrival on top differs from a child created under
    // the parent, which would come last.
    EXPECT_EQ(SetParent(moved, parent), other);
    EXPECT_EQ(GetParent(moved), parent);
    EXPECT_EQ(walk(parent).front(), moved) << "a re-parented window arrives on top";
    EXPECT_EQ(GetWindow(other, GW_CHILD), nullptr);
}

TEST_F(WindowOrder, TopLevelsKeepTheirBands)
{
    const HWND first = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    const HWND second = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    EXPECT_EQ(headless::TopLevelsInZOrder(), (std::vector<HWND> {second, first}))
        << "a new top-level goes on top";
    const HWND topmost
        = Make(WS_POPUP, RECT {0, 0, 10, 10}, nullptr, nullptr, kPlainClass, WS_EX_TOPMOST);
    // Created after the topmost window, yet it may rise no higher than the top of the ordinary
    // band.
    const HWND third = Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    EXPECT_EQ(headless::TopLevelsInZOrder(), (std::vector<HWND> {topmost, third, second, first}))
        << "topmost windows form a band above the others";
    const HWND owned = Make(WS_POPUP, RECT {0, 0, 10, 10}, first);
    // Raising the owner takes its popup along: first moves above third and second, and owned stays
    // directly above first.
    SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(
        headless::TopLevelsInZOrder(), (std::vector<HWND> {topmost, owned, first, third, second}))
        << "an owned window stays above its owner";
    // Entering the topmost band puts second above the window that was already there, not merely
    // above the ordinary ones.
    SetWindowPos(second, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(headless::TopLevelsInZOrder().front(), second);
    // The flag is also read from the headless host, to show that the change reached the backend
    // and not just the core's own order.
    EXPECT_TRUE(headless::HostOf(second)->topmost);
    SetWindowPos(second, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(
        headless::TopLevelsInZOrder(), (std::vector<HWND> {topmost, second, owned, first, third}))
        << "HWND_NOTOPMOST puts the window at the top of the others";
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), second);
    EXPECT_EQ(GetParent(owned), first) << "a popup's parent is its owner";
    EXPECT_EQ(GetWindow(owned, GW_OWNER), first);
    EXPECT_EQ(GetAncestor(owned, GA_ROOTOWNER), first);
}

TEST_F(WindowOrder, ShowWindowMaximisesMinimisesAndRestores)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {10, 10, 110, 60});
    std::vector<std::pair<WPARAM, LPARAM>> sizes;
    // Installed after creation, so the WM_SIZE sent while the window was being made is not
    // recorded.
    SetHandler(window, [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SIZE)
            sizes.emplace_back(wParam, lParam);
        return std::optional<LRESULT>();
    });
    ShowWindow(window, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(window));
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 1024);
    EXPECT_EQ(rect.bottom - rect.top, 738) << "the work area";
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window));
    // Minimising is not hiding: the window still counts as visible while it is iconic.
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(headless::HostOf(window)->iconified);
    WINDOWPLACEMENT placement {};
    GetWindowPlacement(window, &placement);
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWMINIMIZED));
    // The normal rectangle survives both state changes and keeps the right edge 110 from creation,
    // which is what the restore below goes back to.
    EXPECT_EQ(placement.rcNormalPosition.right, 110);
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    // The window was maximised before it was minimised; SW_RESTORE takes it straight to the normal
    // placement, not back to maximised.
    EXPECT_FALSE(IsZoomed(window));
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 110);
    // The lParam packs width and height. Minimising reports 0, and the restored size is 110 - 10 =
    // 100 by 60 - 10 = 50. Comparing the full list also proves that no change sent a second
    // WM_SIZE.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {SIZE_MAXIMIZED, MAKELPARAM(1024, 738)},
        {SIZE_MINIMIZED, 0},
        {SIZE_RESTORED, MAKELPARAM(100, 50)},
    };
    EXPECT_EQ(sizes, expected);
}

} // namespace
} // namespace wintest
