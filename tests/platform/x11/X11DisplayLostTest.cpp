// A lost display: the program's one callback runs before the process ends with status 1.

#include "platform/x11/DisplayBackend.h"

#include "tests/platform/x11/X11TestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The callback captures nothing, so it finds the path here. The path is set before the child
// starts, so parent and child name the same file.
std::string& SavedMarker()
{
    static std::string path;
    return path;
}

TEST(X11DisplayLost, TheCallbackRunsBeforeTheProcessEnds)
{
    const char* required = std::getenv("X11_TESTS_REQUIRED");
    if (!x11test::XvfbServer::Available()) {
        if (required && std::string(required) == "1")
            FAIL() << "Xvfb is not installed";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    const testsupport::TempDir temp;
    const std::string ready = temp.File("ready");
    SavedMarker() = temp.File("saved");
    auto server = std::make_unique<x11test::XvfbServer>();
    ASSERT_FALSE(server->Name().empty()) << "Xvfb did not start";
    const std::string display = server->Name();
    // The exit codes tell the outcomes apart: 2 when the display did not open, 3 when all 600
    // waits passed with the process still alive. The test wants 1, which this function never
    // returns itself.
    testsupport::ChildProcess child([&] {
        std::string error;
        std::unique_ptr<X11Backend> backend = X11Backend::Open(display.c_str(), &error);
        if (!backend)
            return 2;
        x11test::InstallBackend(backend.get());
        SetDisplayLostCallback([] { std::ofstream(SavedMarker()) << "saved"; });
        std::ofstream(ready) << "x";
        for (int i = 0; i < 600; ++i)
            x11test::WaitForWork(100);
        return 3;
    });
    // The ready file appears after the backend and the callback are in place; ending the server
    // earlier could test a failed open instead.
    ASSERT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(ready); }, 20000));
    server.reset();
    EXPECT_EQ(child.Wait(30000), 1);
    std::ifstream saved(SavedMarker());
    std::string text;
    saved >> text;
    EXPECT_EQ(text, "saved");
}

} // namespace
