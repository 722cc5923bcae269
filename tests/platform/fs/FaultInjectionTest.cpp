/*
 * Plants faults in the file layer with FsFaultAdd or FsFaultAddExit, runs ordinary file calls into
 * them, and checks both what the caller is told and what is left on disk. A fault names an
 * operation, a path pattern, an error and how many times it fires; for a write it can also say how
 * many bytes still get through. Planted faults outlast the call that meets them, so the
 * table-driven tests clear them before each case. Contents are read back with native helpers, and
 * exit faults run inside gtest death tests because they end the process.
 */
#include "platform/fs/FaultInjection.h"

#include "platform/base/Platform.h"
#include "platform/fs/FileApi.h"
#include "tests/platform/fs/FsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testsupport::TempDir;

// CREATE_ALWAYS empties an existing file, so the cases below can reuse one name and each starts
// from nothing.
HANDLE OpenForWriting(const std::u16string& path)
{
    return CreateFileW(
        path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FsFaultInjection, WriteFaultsFailCutShortOrFireOnlyNTimes)
{
    TempDir dir;
    struct Case {
        const char* what;
        // The single fault planted for the case; the arrays below follow its effect over the three
        // writes.
        FsFault fault;
        // Three writes of "abcd"; what each returns and what the file holds at the end.
        bool succeeds[3];
        DWORD written[3];
        DWORD error;
        std::string content;
    };
    // Where a byte count is given, that part of the write reaches the file even if the call fails.
    // With 3 bytes, one firing and ERROR_DISK_FULL, the first write leaves "abc" and returns
    // FALSE, then two full writes make "abcabcdabcd". With NO_ERROR the call returns TRUE, and
    // only the written count of 1 shows the loss.
    const Case cases[] = {
        {"always", {FsOperation::Write, u"*.dic", ERROR_DISK_FULL, kFaultAlways, std::nullopt},
            {false, false, false}, {0, 0, 0}, ERROR_DISK_FULL, ""},
        {"next two times", {FsOperation::Write, u"*.dic", ERROR_ACCESS_DENIED, 2, std::nullopt},
            {false, false, true}, {0, 0, 4}, ERROR_ACCESS_DENIED, "abcd"},
        {"cut short, then failing", {FsOperation::Write, u"*.dic", ERROR_DISK_FULL, 1, DWORD {3}},
            {false, true, true}, {3, 4, 4}, ERROR_DISK_FULL, "abcabcdabcd"},
        {"cut short but reported as done", {FsOperation::Write, u"*.dic", NO_ERROR, 1, DWORD {1}},
            {true, true, true}, {1, 4, 4}, NO_ERROR, "aabcdabcd"},
        {"pattern does not match",
            {FsOperation::Write, u"*.tmp", ERROR_DISK_FULL, kFaultAlways, std::nullopt},
            {true, true, true}, {4, 4, 4}, NO_ERROR, "abcdabcdabcd"},
        {"another operation",
            {FsOperation::Read, u"*", ERROR_DISK_FULL, kFaultAlways, std::nullopt},
            {true, true, true}, {4, 4, 4}, NO_ERROR, "abcdabcdabcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FsFaultClear();
        FsFaultAdd(c.fault);
        const HANDLE file = OpenForWriting(dir.WideFile("user.dic"));
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // A start value that no case expects, so a call that leaves the count unset is
            // noticed, even when 0 is expected.
            DWORD written = 99;
            // Cleared so that the cases expecting NO_ERROR do not see an error left by an earlier
            // call.
            SetLastError(NO_ERROR);
            EXPECT_EQ(WriteFile(file, "abcd", 4, &written, nullptr) != FALSE, c.succeeds[i]);
            EXPECT_EQ(written, c.written[i]);
            // The case's error describes the first write only; later writes may succeed once the
            // fault has used up its firings.
            if (i == 0) {
                EXPECT_EQ(GetLastError(), c.error);
            }
        }
        CloseHandle(file);
        EXPECT_EQ(fstest::ReadNativeFile(dir.File("user.dic")), c.content);
    }
}

TEST(FsFaultInjection, EachOperationCanFail)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("data/old.dic"), "old");
    const std::u16string file = dir.WideFile("data/old.dic");
    struct Case {
        const char* what;
        FsOperation operation;
        // A plain function pointer, which works because the lambdas capture nothing; both paths
        // are passed in instead.
        BOOL (*call)(const std::u16string& file, const std::u16string& folder);
    };
    const Case cases[] = {
        {"open", FsOperation::Open,
            [](const std::u16string& f, const std::u16string&) {
                const HANDLE h
                    = CreateFileW(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                // A failed open returns before any close, so the injected error is still the last
                // error when the loop reads it.
                return h == INVALID_HANDLE_VALUE ? FALSE : CloseHandle(h);
            }},
        {"read", FsOperation::Read,
            [](const std::u16string& f, const std::u16string&) {
                const HANDLE h
                    = CreateFileW(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                char buffer[4];
                DWORD done = 0;
                const BOOL ok = ReadFile(h, buffer, 4, &done, nullptr);
                // The error is saved across CloseHandle, which may change the last error, and put
                // back for the check in the loop.
                const DWORD error = GetLastError();
                CloseHandle(h);
                SetLastError(error);
                return ok;
            }},
        {"flush", FsOperation::Flush,
            [](const std::u16string&, const std::u16string& folder) {
                return FlushFolder(folder.c_str());
            }},
        {"rename", FsOperation::Rename,
            [](const std::u16string& f, const std::u16string& folder) {
                return MoveFileExW(
                    f.c_str(), (folder + u"/new.dic").c_str(), MOVEFILE_REPLACE_EXISTING);
            }},
        {"delete", FsOperation::Delete,
            [](const std::u16string& f, const std::u16string&) { return DeleteFileW(f.c_str()); }},
        {"create folder", FsOperation::CreateFolder,
            [](const std::u16string&, const std::u16string& folder) {
                return CreateDirectoryW((folder + u"/sub").c_str(), nullptr);
            }},
        {"close", FsOperation::Close,
            [](const std::u16string& f, const std::u16string&) {
                const HANDLE h
                    = CreateFileW(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                const BOOL ok = CloseHandle(h);
                const DWORD error = GetLastError();
                // The fault fires once and is spent by the first close, so this second failure
                // shows that the handle is really gone. It sets an error of its own, hence the
                // saved one is restored after it.
                EXPECT_FALSE(CloseHandle(h)) << "the handle is closed all the same";
                SetLastError(error);
                return ok;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FsFaultClear();
        // The pattern is in upper case while the folder is "data", so a match also shows that case
        // is ignored. The final * may match nothing, as needed for the folder path itself.
        FsFaultAdd({c.operation, u"*/DATA*", ERROR_SHARING_VIOLATION, 1, std::nullopt});
        EXPECT_FALSE(c.call(file, dir.WideFile("data")));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Expecting exactly 1 in every round relies on FsFaultClear resetting the count as well as
        // the faults.
        EXPECT_EQ(FsFaultFiredCount(), 1);
        // The cases share this file, so a failed rename or delete must leave it in place for the
        // next one.
        EXPECT_EQ(fstest::ReadNativeFile(dir.File("data/old.dic")), "old") << "nothing lost";
    }
}

TEST(FsFaultInjection, FailedCopyLeavesTheTargetWhole)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("new.dic"), "new contents");
    fstest::WriteNativeFile(dir.File("user.dic"), "old contents");
    // Four bytes of each matching write still get through. Had the copy written straight over
    // user.dic, its old contents would be damaged.
    FsFaultAdd({FsOperation::Write, u"*user.dic", ERROR_DISK_FULL, kFaultAlways, DWORD {4}});
    EXPECT_FALSE(
        CopyFileW(dir.WideFile("new.dic").c_str(), dir.WideFile("user.dic").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("user.dic")), "old contents");
    // Only the two files made above may remain, so a failed copy must not leave a partial file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// EXPECT_EXIT runs its block in a child process, so the fault stays out of this one while changes
// on disk remain visible here. The _Exit(0) in each block is reached only if the fault did not
// fire, and then the exit code check fails.
TEST(FsFaultInjection, ExitFaultsEndTheProcessWhereTheyFire)
{
    TempDir dir;
    const std::u16string file = dir.WideFile("user.dic");
    // The write's first bytes reach the file before the process ends, as with a process killed
    // in the middle of a write.
    EXPECT_EXIT(
        {
            FsFaultAddExit({FsOperation::Write, u"*user.dic", NO_ERROR, 1, DWORD {2}}, 7);
            const HANDLE h = OpenForWriting(file);
            WriteFile(h, "abcd", 4, nullptr, nullptr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(7), "");
    // Two of the four bytes were let through before the exit with code 7. The file stays for the
    // rename below.
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("user.dic")), "ab");
    EXPECT_EXIT(
        {
            FsFaultAddExit({FsOperation::Rename, u"*", NO_ERROR, 1, std::nullopt}, 8);
            MoveFileExW(file.c_str(), dir.WideFile("other.dic").c_str(), 0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(8), "");
    // The process ended before the rename took effect, so the old name still holds the two bytes.
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("user.dic")), "ab") << "not renamed";
}

TEST(FsFaultInjection, ResetClearsFaults)
{
    // Matches the opening of any file and never runs out, so the open below can succeed only if
    // the reset removed it.
    FsFaultAdd({FsOperation::Open, u"*", ERROR_ACCESS_DENIED, kFaultAlways, std::nullopt});
    PlatformResetForTests();
    TempDir dir;
    const HANDLE file = OpenForWriting(dir.WideFile("a"));
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

} // namespace
