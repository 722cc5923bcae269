#include "tests/support/TestMain.h"

#include "platform/base/Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new testsupport::ResetListener);
    return RUN_ALL_TESTS();
}
