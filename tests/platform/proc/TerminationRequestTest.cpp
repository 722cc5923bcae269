// The termination request: SIGTERM, SIGINT and SIGHUP become a close posted to the window; the
// previous handlers come back when it goes.

#include "platform/proc/TerminationRequest.h"

#include "platform/headless/Headless.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using Termination = wintest::WindowTest;

TEST_F(Termination, EachSignalPostsACloseToTheWindow)
{
    std::vector<std::pair<UINT, WPARAM>> seen;
    // The handler notes each WM_SYSCOMMAND and answers 0 itself, so the close goes no further and
    // the same window can receive the next one.
    const HWND window = wintest::Make(WS_POPUP, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_SYSCOMMAND) {
                seen.emplace_back(message, wParam);
                return 0;
            }
            return std::nullopt;
        });
    std::unique_ptr<TerminationRequest> request = TerminationRequest::Start(window);
    ASSERT_NE(request, nullptr);
    // One object per process.
    EXPECT_EQ(TerminationRequest::Start(window), nullptr);
    // SIGINT and SIGHUP would end the test process by default, as SIGTERM would, so the request
    // must be in place before the first raise().
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ASSERT_EQ(raise(signal), 0);
    // The count can lag behind raise(), so the test waits for all three before it runs the message
    // queue; otherwise a close could still be on its way when seen is checked.
    ASSERT_TRUE(testsupport::WaitFor([&] { return request->Count() == 3; }, 10000));
    headless::RunUntilIdle();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [message, wParam] : seen)
        EXPECT_EQ(wParam, SC_CLOSE);
    // The first request has to go before another can start, since Start() gives nullptr while one
    // exists.
    request.reset();

    // A signal before there is a window is kept until one is named.
    seen.clear();
    request = TerminationRequest::Start(nullptr);
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(raise(SIGTERM), 0);
    // Waiting for the count first makes the empty list below meaningful: the signal has been taken
    // in, and is held back for want of a window.
    ASSERT_TRUE(testsupport::WaitFor([&] { return request->Count() == 1; }, 10000));
    headless::RunUntilIdle();
    EXPECT_TRUE(seen.empty());
    request->SetWindow(window);
    headless::RunUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
    request.reset();

    // The previous handler is back: a child with none of ours ends on SIGTERM.
    testsupport::ChildProcess child([] {
        // With the default action back in place the child dies here. Were a handler still
        // installed, it would reach the return and exit with 0, and the check on -SIGTERM would
        // fail.
        raise(SIGTERM);
        return 0;
    });
    EXPECT_EQ(child.Wait(10000), -SIGTERM);
}

TEST_F(Termination, ASignalToAChildClosesItsWindow)
{
    const testsupport::TempDir temp;
    const std::string ready = temp.File("ready");
    testsupport::ChildProcess child([&] {
        headless::SetRealTime(true);
        bool closed = false;
        const HWND window = wintest::Make(WS_POPUP, RECT {0, 0, 10, 10}, nullptr,
            [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                if (message == WM_SYSCOMMAND && wParam == SC_CLOSE) {
                    closed = true;
                    // The 7 travels from here into the wParam of WM_QUIT, out of the message loop,
                    // and back to the parent as the exit code. A child killed by the signal would
                    // give a negative number instead.
                    PostQuitMessage(7);
                    return 0;
                }
                return std::nullopt;
            });
        std::unique_ptr<TerminationRequest> request = TerminationRequest::Start(window);
        if (!request)
            return 2;
        // Written only once the request is running, so the parent cannot send its signal while the
        // default action would still end the child.
        std::ofstream(ready).put('x');
        MSG message {};
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        // The exit codes tell the failures apart: 2 when the request did not start, 3 when the
        // loop ended without a close.
        return closed ? static_cast<int>(message.wParam) : 3;
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(ready); }, 20000));
    child.Terminate();
    EXPECT_EQ(child.Wait(20000), 7);
}

} // namespace
