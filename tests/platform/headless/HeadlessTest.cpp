// Other programs' windows through the remote-window interface, and the real-time mode.
#include "platform/base/Clock.h"
#include "tests/platform/win/WinTestSupport.h"

#include <thread>

namespace {

using Headless = wintest::WindowTest;

// A window of another program answers the ordinary window calls, but its state and received
// messages are kept in the backend's remote list, where the test reads them.
TEST_F(Headless, ForeignWindowsGoThroughTheRemoteInterface)
{
    HeadlessRemoteWindows& remote = headless::Backend().remoteWindows;
    const HWND foreign = remote.Add(u"Other Program", u"OtherClass");
    const HWND ours = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    SetWindowTextW(ours, u"Ours");
    EXPECT_TRUE(IsWindow(foreign));
    EXPECT_EQ(FindWindowW(u"otherclass", nullptr), foreign) << "class names ignore case";
    EXPECT_EQ(FindWindowW(nullptr, u"ours"), ours);
    WCHAR text[64];
    // The length leaves out the terminator: 5 letters, a space and 7 letters make 13.
    EXPECT_EQ(GetWindowTextW(foreign, text, 64), 13);
    EXPECT_EQ(std::u16string(text), u"Other Program");
    EXPECT_EQ(GetClassNameW(foreign, text, 64), 10);
    EXPECT_TRUE(SetForegroundWindow(foreign));
    EXPECT_EQ(remote.foreground, foreign);
    EXPECT_TRUE(ShowWindow(foreign, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(foreign));
    // This is the value that SendMessageW returns below.
    remote.Find(foreign)->answer = 1;
    // The size of 4 covers the letters without the terminator, and just those bytes must arrive.
    COPYDATASTRUCT data {7, 4, const_cast<char*>("word")};
    EXPECT_EQ(SendMessageW(foreign, WM_COPYDATA, WPARAM(ours), LPARAM(&data)), 1);
    EXPECT_TRUE(PostMessageW(foreign, WM_USER, 0, 0));
    const auto& received = remote.Find(foreign)->received;
    // Sent and posted messages land in the same list, in order.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(std::string(received[0].second.begin(), received[0].second.end()), "word");
    int enumerated = 0;
    // The callback captures nothing, so the counter travels through LPARAM. The comma expression
    // returns TRUE, which keeps the enumeration going.
    EnumWindows([](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count), TRUE; },
        LPARAM(&enumerated));
    // The foreign window counts although it was hidden above; enumeration doesn't skip invisible
    // windows.
    EXPECT_EQ(enumerated, 2);
    // Without a remote window behind it, a foreign handle is just invalid.
    remote.Clear();
    EXPECT_FALSE(IsWindow(foreign));
    EXPECT_EQ(SendMessageW(foreign, WM_USER, 0, 0), 0);
}

TEST_F(Headless, RealTimeLoopsWakeForPostsFromAnotherThread)
{
    headless::SetRealTime(true);
    EXPECT_FALSE(ClockIsVirtual());
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    // Clears what creating the window left pending, so that the next message fetched is the posted
    // one.
    headless::RunUntilIdle();
    // The delay gives GetMessageW time to start waiting on an empty queue, so the post has to wake
    // it.
    std::thread poster([window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageW(window, WM_USER + 5, 0, 0);
    });
    MSG message;
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER + 5u);
    poster.join();
    // In real time this wait takes about 15 milliseconds of the actual clock.
    SetTimer(window, 1, 15, nullptr);
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_TIMER);
    headless::SetRealTime(false);
}

} // namespace
