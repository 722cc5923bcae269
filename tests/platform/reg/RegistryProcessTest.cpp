// Several processes on one registry folder, as the main program, the lookup server's host and the
// update center use it. Children report failure through their exit status only.

#include "platform/reg/Registry.h"

#include "tests/platform/reg/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using regtest::Bytes;
using regtest::QueryBytes;
using regtest::SetBytes;
using regtest::SetText;
using regtest::WideBytes;

using RegistryProcesses = regtest::RegistryTest;

// A child process that waits for a byte on `start` (when it is given), runs `work` and exits with
// 0 when it succeeded.
pid_t StartChild(const std::function<bool()>& work, int start = -1)
{
    // The child starts as a copy of the parent, with the folder that the fixture's SetUp chose
    // already set, so its registry calls work on the same files.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    char byte = 0;
    if (start >= 0) {
        [[maybe_unused]] const ssize_t got = read(start, &byte, 1);
    }
    // _exit keeps the child from returning into gtest and running the remaining tests, and from
    // flushing output buffers it copied from the parent, which would print their text twice.
    _exit(work() ? 0 : 1);
}

// Folds both ways of ending into one number: an exit status stays as it is, and a death by signal
// becomes 128 plus the signal, so SIGKILL (9) gives 137. A failed wait gives -1, which neither way
// can produce.
int WaitForExit(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Numbered(u'A', 12) gives u"A12". The number -1 gives u"A-1", a name no loop index produces, so
// it can hold the counter beside the numbered values.
std::u16string Numbered(char16_t tag, int number)
{
    std::u16string name(1, tag);
    for (char c : std::to_string(number))
        name.push_back(static_cast<char16_t>(c));
    return name;
}

Bytes DwordBytes(DWORD value)
{
    return Bytes {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The two writers use different names in one key, so a save built on an outdated copy of the file
// would show up as a missing value of the other tag.
TEST_F(RegistryProcesses, TwoWritersOfOneKeyLoseNothing)
{
    constexpr int kWrites = 40;
    // Failures come back as false, because a gtest expectation that fails inside a child is not
    // seen by the parent.
    const auto writer = [](char16_t tag) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS,
                nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return false;
        for (int i = 0; i < kWrites; ++i) {
            const std::u16string own = Numbered(tag, i);
            const std::u16string counter = Numbered(tag, -1);
            if (SetBytes(key, own.c_str(), REG_DWORD, DwordBytes(i)) != ERROR_SUCCESS
                || SetBytes(key, counter.c_str(), REG_DWORD, DwordBytes(i + 1)) != ERROR_SUCCESS)
                return false;
        }
        return RegCloseKey(key) == ERROR_SUCCESS;
    };
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    const pid_t first = StartChild([&] { return writer(u'A'); }, start[0]);
    const pid_t second = StartChild([&] { return writer(u'B'); }, start[0]);
    // One byte for each child. A single byte would leave the other child blocked in its read, and
    // closing the pipe here would not wake it, since the children hold their own copies of the
    // write end.
    EXPECT_EQ(write(start[1], "go", 2), 2); // both begin together
    close(start[1]);
    close(start[0]);
    EXPECT_EQ(WaitForExit(first), 0);
    EXPECT_EQ(WaitForExit(second), 0);

    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (char16_t tag : {u'A', u'B'}) {
        SCOPED_TRACE(static_cast<char>(tag));
        EXPECT_EQ(QueryBytes(key, Numbered(tag, -1).c_str()), DwordBytes(kWrites));
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(QueryBytes(key, Numbered(tag, i).c_str()), DwordBytes(i)) << i;
    }
    RegCloseKey(key);
}

TEST_F(RegistryProcesses, ReadsSeeOtherProcessesChanges)
{
    HKEY key = regtest::CreateKey(HKEY_CURRENT_USER, u"Software\\Live");
    ASSERT_EQ(SetText(key, u"Value", u"old"), ERROR_SUCCESS);
    // Reading the old value first matters: from here on the parent may hold a cached copy, which
    // the child's change has to make invalid.
    ASSERT_EQ(QueryBytes(key, u"Value"), WideBytes(u"old"));

    ASSERT_EQ(WaitForExit(StartChild([] {
        HKEY child = nullptr;
        // The && chain runs the steps in order and turns the first failure into exit status 1. The
        // last call takes child by value as the parent key, so it may store the new handle in the
        // same variable.
        return RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Live", 0, KEY_ALL_ACCESS, &child)
            == ERROR_SUCCESS
            && SetText(child, u"Value", u"new") == ERROR_SUCCESS
            && RegCreateKeyExW(child, u"Added", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr)
            == ERROR_SUCCESS;
    })),
        0);
    EXPECT_EQ(QueryBytes(key, u"Value"), WideBytes(u"new"));
    WCHAR name[16];
    DWORD size = 16;
    ASSERT_EQ(
        RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Added");

    // The subkey goes first, because a key that still has subkeys cannot be deleted.
    ASSERT_EQ(WaitForExit(StartChild([] {
        return RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Live\\Added") == ERROR_SUCCESS
            && RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Live") == ERROR_SUCCESS;
    })),
        0);
    // The parent's handle outlives its key. Reads and writes through it report the deletion
    // instead of bringing the key back, and it can still be closed.
    LSTATUS status = ERROR_SUCCESS;
    QueryBytes(key, u"Value", &status);
    EXPECT_EQ(status, ERROR_KEY_DELETED);
    EXPECT_EQ(SetText(key, u"Value", u"lost"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A writer killed at a random point of its loop of large changes leaves a file that reads whole,
// with the last change it finished, and a lock that the next writer can take.
TEST_F(RegistryProcesses, KilledWriterLeavesAReadableFile)
{
    constexpr std::size_t kBigSize = 24 * 1024;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t writer = StartChild([&] {
            for (DWORD step = 0; step < 100000; ++step) {
                // Big is saved before Step, so a kill between the two leaves Big one change ahead.
                // The block repeats one byte, so a mix of two changes would show.
                if (SetBytes(HKEY_CURRENT_USER, u"Big", REG_BINARY,
                        Bytes(kBigSize, static_cast<std::uint8_t>(step)))
                        != ERROR_SUCCESS
                    || SetBytes(HKEY_CURRENT_USER, u"Step", REG_DWORD, DwordBytes(step))
                        != ERROR_SUCCESS)
                    return false;
                // Signals once, after both values of step `round` are saved. The parent therefore
                // never kills a writer that has not stored both, and the earliest kill point moves
                // on by one step each round.
                if (step == static_cast<DWORD>(round) && write(started[1], "x", 1) != 1)
                    return false;
            }
            return true;
        });
        // With the parent's write end closed, a writer that fails early ends the pipe, and the
        // read below returns 0 instead of waiting forever.
        close(started[1]);
        char byte = 0;
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        kill(writer, SIGKILL);
        EXPECT_EQ(WaitForExit(writer), 128 + SIGKILL);

        Reopen();
        LSTATUS status = ERROR_SUCCESS;
        const Bytes step = QueryBytes(HKEY_CURRENT_USER, u"Step", &status);
        ASSERT_EQ(status, ERROR_SUCCESS);
        const Bytes big = QueryBytes(HKEY_CURRENT_USER, u"Big", &status);
        ASSERT_EQ(status, ERROR_SUCCESS);
        ASSERT_EQ(big.size(), kBigSize);
        EXPECT_EQ(big, Bytes(kBigSize, big[0])) << "one whole change, not a mix";
        // With 5 in Step, Big holds 5 or 6. The cast makes the comparison wrap as the fill byte
        // does, so 0 follows 255.
        EXPECT_TRUE(big[0] == step[0] || big[0] == static_cast<std::uint8_t>(step[0] + 1));
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, u"After", u"written"), ERROR_SUCCESS);
    }
}

} // namespace
