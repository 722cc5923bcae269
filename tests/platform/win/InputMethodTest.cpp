// Keys the input method takes and the text it commits, and the system caret it composes at.
#include "tests/platform/win/WinTestSupport.h"

namespace wintest {
namespace {

using InputMethod = WindowTest;

struct Seen {
    UINT message = 0;
    WPARAM wParam = 0;
};

// A top-level that records its key and character messages.
HWND MakeKeyRecorder(std::vector<Seen>& seen)
{
    // The range from WM_KEYDOWN to WM_SYSCHAR covers key and character messages in both their
    // plain and system forms. The handler refers to the caller's vector, so the vector must
    // outlive the window.
    return wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 50, 50}, nullptr,
        [&seen](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message >= WM_KEYDOWN && message <= WM_SYSCHAR)
                seen.push_back(Seen {message, wParam});
            return std::nullopt;
        });
}

// Each row injects input, then checks the messages and the key states left behind. A key the input
// method takes arrives as VK_PROCESSKEY going down but with its own code on release. Committed
// text arrives as one VK_PROCESSKEY followed by a WM_CHAR for each UTF-16 unit.
TEST_F(InputMethod, TakenKeysAndCommitsArriveAsProcessKey)
{
    struct Case {
        const char* what;
        std::function<void()> inject;
        std::vector<std::pair<UINT, WPARAM>> expected;
        std::vector<std::pair<UINT, bool>> keysDownAfter;
    };
    const auto takenKey = [](UINT vk, bool down) {
        headless::KeyOptions options;
        options.inputMethod = true;
        headless::Key(vk, down, options);
    };
    const Case cases[] = {
        {"a dead key types nothing and its release is its own",
            [&] {
                takenKey(VK_OEM_7, true);
                takenKey(VK_OEM_7, false);
            },
            {{WM_KEYDOWN, VK_PROCESSKEY}, {WM_KEYUP, VK_OEM_7}}, {{VK_OEM_7, false}}},
        {"a taken key still counts as down until released", [&] { takenKey('E', true); },
            {{WM_KEYDOWN, VK_PROCESSKEY}}, {{'E', true}}},
        {"a commit of two characters", [] { headless::CommitInputMethod(u"日本"); },
            {{WM_KEYDOWN, VK_PROCESSKEY}, {WM_CHAR, u'日'}, {WM_CHAR, u'本'}}, {}},
        {"Enter confirming a composition is no Return",
            [&] {
                takenKey(VK_RETURN, true);
                takenKey(VK_RETURN, false);
            },
            {{WM_KEYDOWN, VK_PROCESSKEY}, {WM_KEYUP, VK_RETURN}}, {{VK_RETURN, false}}},
        {"a commit while Alt is held is no system key",
            [] {
                // Alt stays down, so ordinary typing would produce WM_SYSKEYDOWN and WM_SYSCHAR.
                // The commit must still arrive in the plain forms.
                headless::Key(VK_MENU, true);
                headless::CommitInputMethod(u"é");
            },
            {{WM_SYSKEYDOWN, VK_MENU}, {WM_KEYDOWN, VK_PROCESSKEY}, {WM_CHAR, u'é'}},
            {{VK_MENU, true}, {VK_PROCESSKEY, false}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<Seen> seen;
        const HWND window = MakeKeyRecorder(seen);
        test.inject();
        headless::RunUntilIdle();
        // Stops here on a mismatch, since the loop indexes both lists with one counter.
        ASSERT_EQ(seen.size(), test.expected.size());
        for (std::size_t index = 0; index < seen.size(); ++index) {
            EXPECT_EQ(seen[index].message, test.expected[index].first) << index;
            EXPECT_EQ(seen[index].wParam, test.expected[index].second) << index;
        }
        // The high bit of GetAsyncKeyState means the key is down now. A taken key counts under its
        // own code, and VK_PROCESSKEY itself is not left down.
        for (const auto& [vk, down] : test.keysDownAfter)
            EXPECT_EQ((GetAsyncKeyState(int(vk)) & 0x8000) != 0, down) << vk;
        DestroyWindow(window);
        // Some rows leave a key held, such as E or Alt. Clearing the table keeps it from changing
        // how the next row's keys are reported.
        BYTE cleared[256] = {};
        SetKeyboardState(cleared);
    }
}

TEST_F(InputMethod, TheCaretRecordFollowsItsWindowAndTellsTheBackend)
{
    const HWND frame = wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {10, 10, 200, 100});
    const HWND child = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {20, 30, 120, 60}, frame);
    // Looks the spot up afresh at each call, because it moves with the caret and is empty when
    // there is none.
    const auto spot = [&] { return headless::HostOf(frame)->inputSpot; };

    EXPECT_FALSE(SetCaretPos(1, 1)) << "no caret yet";
    POINT point {};
    EXPECT_FALSE(GetCaretPos(&point));
    // A handle that names no window is refused, and no caret is created.
    EXPECT_FALSE(CreateCaret(reinterpret_cast<HWND>(ULONG_PTR(0x7777)), nullptr, 1, 14));

    ASSERT_TRUE(CreateCaret(child, nullptr, 1, 14));
    ASSERT_TRUE(SetCaretPos(5, 2));
    ASSERT_TRUE(headless::Caret());
    EXPECT_EQ(headless::Caret()->window, child);
    // Position (5, 2) with size 1 by 14 gives right 5 + 1 = 6 and bottom 2 + 14 = 16, in the
    // child's client coordinates.
    const RECT expected {5, 2, 6, 16};
    EXPECT_TRUE(EqualRect(&headless::Caret()->rect, &expected));
    ASSERT_TRUE(GetCaretPos(&point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 2);
    ASSERT_TRUE(spot());
    // The child sits at (20, 30) in the frame, so x is 20 + 5 = 25 and y is 30 + 2 + 14 = 46.
    EXPECT_EQ(spot()->x, 25) << "bottom-left corner in the host's client coordinates";
    EXPECT_EQ(spot()->y, 46);

    // A second caret replaces the first (one for the program).
    ASSERT_TRUE(CreateCaret(frame, nullptr, 2, 10));
    EXPECT_EQ(headless::Caret()->window, frame);
    // The new caret starts at the frame's origin and is 10 high, so its bottom is at 10.
    EXPECT_EQ(spot()->y, 10);

    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(headless::Caret());
    EXPECT_FALSE(spot()) << "the input method loses its spot with the caret";
    EXPECT_FALSE(DestroyCaret());

    // Destroying the owning window must end the caret without a call to DestroyCaret.
    ASSERT_TRUE(CreateCaret(child, nullptr, 1, 14));
    DestroyWindow(child);
    EXPECT_FALSE(headless::Caret()) << "the caret goes with its window";
}

} // namespace
} // namespace wintest
