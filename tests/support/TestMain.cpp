#include "tests/support/TestMain.h"

#include "platform/base/Platform.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace testsupport {
namespace {

std::vector<std::function<void()>>& Resets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

class ResetListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        PlatformResetForTests();
        for (const auto& reset : Resets())
            reset();
    }
};

} // namespace

void RegisterReset(std::function<void()> reset)
{
    Resets().push_back(std::move(reset));
}

} // namespace testsupport

int main(int argc, char** argv)
{
    // A child main runs as a test would start: on the platform's reset state, with the registry
    // folder of the test process that started it (its environment says which).
    if (const std::optional<int> code = testsupport::RunChildMainIfAsked(argc, argv, [] {
            PlatformResetForTests();
            for (const auto& reset : testsupport::Resets())
                reset();
        }))
        return *code;
    testing::InitGoogleMock(&argc, argv);
    // No test may touch the user's own registry: unless a test chooses its own folder, the
    // registry of this process lives in a folder that is removed at exit.
    testsupport::TempDir registryFolder;
    setenv("PDK_REGISTRY_DIR", registryFolder.Path().c_str(), 1);
    // Nor the user's home: the documents folder (where the program keeps its personal files) and
    // the other per-user folders default to a home that is removed at exit as well.
    testsupport::TempDir homeFolder;
    setenv("HOME", homeFolder.Path().c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new testsupport::ResetListener);
    return RUN_ALL_TESTS();
}
