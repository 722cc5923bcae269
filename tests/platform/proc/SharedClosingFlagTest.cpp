// The closing flag between instances: raised by one process, seen and waited for by another,
// released by the kernel when the holder dies, and bounded in how long a start waits.

#include "platform/proc/SharedClosingFlag.h"

#include "platform/base/Clock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

using testsupport::ChildProcess;
using testsupport::TempDir;
using testsupport::WaitFor;

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Folder() names a path inside the temporary folder that the fixture itself never creates. Making
// it is left to the flag, which is why the first test can check the mode it ends up with.
class ClosingFlag : public ::testing::Test {
protected:
    std::string Folder() const { return m_temp.File("run"); }
    TempDir m_temp;
};

TEST_F(ClosingFlag, ARaisedFlagIsSeenUntilItIsLowered)
{
    SharedClosingFlag flag("Pandrik", Folder());
    ASSERT_FALSE(flag.Path().empty());
    EXPECT_FALSE(flag.IsRaised());
    EXPECT_TRUE(flag.Raise());
    // Raising a flag that this object already holds succeeds again and does not stack: the single
    // Lower() further down undoes both calls.
    EXPECT_TRUE(flag.Raise());
    EXPECT_TRUE(flag.IsRaisedHere());
    EXPECT_TRUE(flag.IsRaised());
    SharedClosingFlag other("Pandrik", Folder());
    EXPECT_TRUE(other.IsRaised());
    // IsRaised() answers for any holder of the same name and folder, IsRaisedHere() only for this
    // object. The second object therefore says true to one and false to the other.
    EXPECT_FALSE(other.IsRaisedHere());
    // Another program's flag is its own.
    EXPECT_FALSE(SharedClosingFlag("Tessil", Folder()).IsRaised());
    flag.Lower();
    EXPECT_FALSE(other.IsRaised());
    // The folder is made private.
    struct stat info { };
    ASSERT_EQ(stat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ClosingFlag, AStartWaitsForAnotherProcessThatIsClosing)
{
    const std::string raised = m_temp.File("raised");
    const std::string lowering = m_temp.File("lowering");
    const std::string folder = Folder();
    // The lambda runs in the child, and what it returns becomes the exit code the parent reads
    // with Wait(): 2 for a flag that could not be raised, 0 for a full run.
    ChildProcess closer([&] {
        SharedClosingFlag flag("Pandrik", folder);
        if (!flag.Raise())
            return 2;
        // The marker is written only after Raise(), so a parent that sees the file knows the flag
        // is already up.
        std::ofstream(raised).put('x');
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Written before Lower(), so this file must exist once the parent's wait ends. A wait that
        // returned too early would find it missing.
        std::ofstream(lowering).put('x');
        flag.Lower();
        return 0;
    });
    ASSERT_TRUE(closer.Started());
    ASSERT_TRUE(WaitFor([&] { return Exists(raised); }, 10000));
    SharedClosingFlag flag("Pandrik", folder);
    EXPECT_TRUE(flag.IsRaised());
    EXPECT_TRUE(flag.WaitUntilLowered(10000));
    EXPECT_TRUE(Exists(lowering));
    EXPECT_EQ(closer.Wait(10000), 0);
}

TEST_F(ClosingFlag, AKilledCloserLeavesTheFlagLowered)
{
    const std::string raised = m_temp.File("raised");
    const std::string folder = Folder();
    ChildProcess closer([&] {
        SharedClosingFlag flag("Pandrik", folder);
        flag.Raise();
        std::ofstream(raised).put('x');
        // The loop never ends by itself, so neither Lower() nor the flag's destructor runs in the
        // child; only its death can let the flag go.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        return 0;
    });
    ASSERT_TRUE(WaitFor([&] { return Exists(raised); }, 10000));
    SharedClosingFlag flag("Pandrik", folder);
    EXPECT_TRUE(flag.IsRaised());
    closer.Kill();
    // Wait() reports a child ended by a signal as the negative signal number.
    EXPECT_EQ(closer.Wait(10000), -SIGKILL);
    EXPECT_FALSE(flag.IsRaised());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(flag.WaitUntilLowered(10000));
    // Half of the ten seconds allowed: a wait that ran into its limit would fail here, while one
    // that finds the flag lowered returns well before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ClosingFlag, TheWaitIsBoundedOnThePlatformClock)
{
    SharedClosingFlag holder("Pandrik", Folder());
    ASSERT_TRUE(holder.Raise());
    // From here time is read from the virtual clock, so the limit is measured in GetTickCount64()
    // ticks and not in real seconds. The checks that follow are EXPECTs, which do not leave the
    // test, so ClockSetReal() is reached even when one fails.
    ClockSetVirtual(1'700'000'000'000, 1000);
    const ULONGLONG before = GetTickCount64();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SharedClosingFlag("Pandrik", Folder()).WaitUntilLowered(10000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("still closing"), std::string::npos) << said;
    EXPECT_GE(GetTickCount64() - before, 10000u);
    // The wait may overshoot its 10000 ms by less than 100, which leaves room for the last polling
    // step.
    EXPECT_LT(GetTickCount64() - before, 10100u);
    ClockSetReal();
}

TEST_F(ClosingFlag, AFolderThatIsNotPrivateIsRefused)
{
    const std::string open = m_temp.File("open");
    std::filesystem::create_directories(open);
    // The mode is set explicitly because create_directories applies the umask. With 0755 the group
    // and others can read the folder, and that is enough for a refusal.
    chmod(open.c_str(), 0755);
    SharedClosingFlag flag("Pandrik", open);
    EXPECT_TRUE(flag.Path().empty());
    EXPECT_FALSE(flag.Raise());
    EXPECT_FALSE(flag.IsRaised());
    // Without a usable folder the wait counts as over and answers true, so a start is not held up
    // by a flag that cannot exist.
    EXPECT_TRUE(flag.WaitUntilLowered(10));
    // A name that would leave the folder is refused too.
    EXPECT_TRUE(SharedClosingFlag("../x", Folder()).Path().empty());
}

} // namespace
