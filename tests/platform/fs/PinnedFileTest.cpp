/*
 * Checks positioned reads through a PinnedFile, which is made from an open file handle and read
 * without passing the handle again. Reads must give the bytes and errors of ReadFileAt, keep to
 * the file's own content when several threads share one pin, and obey injected read faults. A pin
 * does not keep its file open: once the handle is closed, reads through the pin and its copies
 * fail with ERROR_INVALID_HANDLE. The files hold a byte pattern that depends on the offset, so a
 * read from the wrong place shows up as wrong bytes.
 */
#include "platform/fs/PinnedFile.h"

#include "platform/fs/FaultInjection.h"
#include "platform/fs/FileApi.h"
#include "tests/platform/fs/FsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testsupport::TempDir;

// A file whose every byte tells its offset apart from its neighbours'.
std::string PatternBytes(std::size_t size)
{
    std::string bytes;
    // The factor 131 is odd, so 256 neighbouring offsets spread over the byte values, and the slow
    // second term keeps the pattern from repeating every 256 bytes: offset 0 holds 0, offset 1
    // holds 131, offset 256 holds 1.
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((i * 131 + i / 251) & 0xFF));
    return bytes;
}

HANDLE Open(const std::u16string& path, DWORD access)
{
    // Others may open the file for reading only while this handle is open.
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct ReadResult {
    bool ok = false;
    DWORD error = 0;
    std::string bytes;
};

// Reads once and gathers everything a caller could observe: the result, the last error and the
// bytes reported as read.
ReadResult ReadThrough(const PinnedFile& pin, ULONGLONG offset, DWORD count)
{
    ReadResult result;
    std::string buffer(count, '\xEE');
    // Filler and count are values no correct read leaves behind. If a failing read did not set the
    // count to 0, substr would take the whole buffer, and the tests that expect no bytes would see
    // the filler.
    DWORD done = 12345;
    SetLastError(NO_ERROR);
    result.ok = pin.ReadAt(offset, buffer.data(), count, &done) != FALSE;
    result.error = GetLastError();
    result.bytes = buffer.substr(0, done);
    return result;
}

TEST(FsPinnedFile, ReadsAnswerAsReadFileAtDoes)
{
    TempDir dir;
    const std::string bytes = PatternBytes(3000);
    fstest::WriteNativeFile(dir.File("a.bin"), bytes);
    // The write-only handle needs a file of its own: a.bin is opened sharing reads only, so a
    // second open of it for writing would be a sharing violation.
    fstest::WriteNativeFile(dir.File("w.bin"), bytes);
    const HANDLE file = Open(dir.WideFile("a.bin"), GENERIC_READ);
    const HANDLE writeOnly = Open(dir.WideFile("w.bin"), GENERIC_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    const PinnedFile pin(file);
    ASSERT_TRUE(pin.Valid());

    struct Case {
        const char* what;
        ULONGLONG offset;
        DWORD count;
    };
    // The file has 3000 bytes, so 300 bytes from 2900 give 100. Reads at or past the end succeed
    // with no bytes.
    const Case cases[] = {
        {"inside the file", 700, 600},
        {"cut at the end", 2900, 300},
        {"at the end", 3000, 16},
        {"past the end", 5000, 16},
        {"nothing", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult pinned = ReadThrough(pin, c.offset, c.count);
        std::string buffer(c.count, '\0');
        DWORD done = 0;
        ASSERT_TRUE(ReadFileAt(file, c.offset, buffer.data(), c.count, &done));
        EXPECT_TRUE(pinned.ok);
        EXPECT_EQ(pinned.bytes, buffer.substr(0, done));
        // The offset is checked first because substr throws when its start lies past the end, as
        // with 5000. A count that runs over the end is simply cut.
        EXPECT_EQ(pinned.bytes, c.offset < bytes.size() ? bytes.substr(c.offset, c.count) : "");
    }
    // The errors of the call itself: a null buffer, an offset beyond the range, no read access.
    DWORD done = 7;
    // The count starts at 7, so the 0 expected afterwards proves that the failing call wrote it.
    EXPECT_FALSE(pin.ReadAt(0, nullptr, 4, &done));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(done, 0u);
    char buffer[4];
    EXPECT_FALSE(pin.ReadAt(~0ull, buffer, 4, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    const PinnedFile writePin(writeOnly);
    EXPECT_FALSE(writePin.ReadAt(0, buffer, 4, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // A handle that is no open file pins nothing; an empty pin fails every read.
    for (const HANDLE bad : {HANDLE {nullptr}, INVALID_HANDLE_VALUE}) {
        const PinnedFile none(bad);
        EXPECT_FALSE(none.Valid());
        const ReadResult result = ReadThrough(none, 0, 4);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(result.bytes, "");
    }
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(CloseHandle(writeOnly));
}

TEST(FsPinnedFile, AReadAfterTheHandleIsClosedFailsCleanly)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("a.bin"), PatternBytes(100));
    // Both kinds of handle are tried, read-only and read-write, and must behave alike once closed.
    for (const DWORD access : {GENERIC_READ, GENERIC_READ | GENERIC_WRITE}) {
        SCOPED_TRACE(access);
        const HANDLE file = Open(dir.WideFile("a.bin"), access);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        PinnedFile pin(file);
        // Copied while the handle is open, to show that a copy learns of the close just as the
        // first pin does.
        const PinnedFile copy = pin;
        EXPECT_TRUE(ReadThrough(pin, 0, 10).ok);
        ASSERT_TRUE(CloseHandle(file));
        // as_const gives both pointers the same type, which the braced list needs to be deduced.
        for (const PinnedFile* each : {&std::as_const(pin), &copy}) {
            const ReadResult result = ReadThrough(*each, 0, 10);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
            EXPECT_EQ(result.bytes, "");
        }
        pin.Reset();
        EXPECT_FALSE(pin.Valid());
        EXPECT_FALSE(ReadThrough(pin, 0, 10).ok);
    }
}

// Several threads read one pin at once, each its own places, while the handle is closed under
// them: every read either gives the file's own bytes or fails as a closed handle, never other
// bytes.
TEST(FsPinnedFile, ReadsFromSeveralThreadsGiveTheFilesBytesAlsoWhileItCloses)
{
    TempDir dir;
    constexpr std::size_t kSize = 64 * 1024;
    const std::string bytes = PatternBytes(kSize);
    fstest::WriteNativeFile(dir.File("a.bin"), bytes);
    const HANDLE file = Open(dir.WideFile("a.bin"), GENERIC_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const PinnedFile pin(file);

    constexpr int kThreads = 4;
    constexpr int kReads = 2000;
    std::atomic<int> wrong {0};
    std::atomic<int> succeeded {0};
    std::atomic<int> started {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            started.fetch_add(1);
            // Fixed seeds from 17 to 20 give the threads different offsets that are the same on
            // every run.
            std::uint32_t seed = 17u + static_cast<std::uint32_t>(t);
            for (int i = 0; i < kReads; ++i) {
                seed = seed * 1103515245u + 12345u;
                // The low bits of such a generator repeat quickly, so they are shifted out. The
                // modulus keeps reads inside the file: the largest offset is 65023, and 512 bytes
                // from there end at 65535 of 65536.
                const std::size_t offset = (seed >> 8) % (kSize - 512);
                const ReadResult result = ReadThrough(pin, offset, 512);
                // A read passes with the right bytes, or with ERROR_INVALID_HANDLE and no bytes.
                // Reaching the second test with ok set means the bytes were wrong.
                if (result.ok && result.bytes == bytes.substr(offset, 512))
                    succeeded.fetch_add(1);
                else if (result.ok || result.error != ERROR_INVALID_HANDLE || !result.bytes.empty())
                    wrong.fetch_add(1);
            }
        });
    }
    // Close once every thread is reading (or done): some reads may see the close, none may
    // see another file.
    while (started.load() < kThreads)
        std::this_thread::yield();
    EXPECT_TRUE(CloseHandle(file));
    // The threads use the pin, the bytes and the counters by reference, so they are joined before
    // the counters are judged and before those objects go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(ReadThrough(pin, 0, 16).ok);

    // Without a close, every read of every thread succeeds.
    const HANDLE again = Open(dir.WideFile("a.bin"), GENERIC_READ);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    const PinnedFile second(again);
    std::atomic<int> failed {0};
    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kReads; ++i) {
                // Offsets may fall near the end here: above 65280 fewer than 256 bytes are left,
                // and both the read and the substr below are cut to the same length.
                const std::size_t offset = (static_cast<std::size_t>(t) * 7919 + i * 613) % kSize;
                const ReadResult result = ReadThrough(second, offset, 256);
                if (!result.ok || result.bytes != bytes.substr(offset, 256))
                    failed.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_TRUE(CloseHandle(again));
}

TEST(FsPinnedFile, ReadFaultsFailReadsThroughThePin)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("a.bin"), PatternBytes(100));
    fstest::WriteNativeFile(dir.File("b.bin"), PatternBytes(100));
    const HANDLE a = Open(dir.WideFile("a.bin"), GENERIC_READ);
    const HANDLE b = Open(dir.WideFile("b.bin"), GENERIC_READ);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    const PinnedFile pinA(a);
    const PinnedFile pinB(b);
    // Added after both pins were made, so a fault has to be looked up when a read happens, not
    // when the file is pinned. The pattern leaves the folder open, as the temporary path differs
    // between runs.
    FsFault fault;
    fault.operation = FsOperation::Read;
    fault.pathPattern = u"*/a.bin";
    fault.error = ERROR_READ_FAULT;
    fault.times = 2;
    FsFaultAdd(fault);
    for (int i = 0; i < 2; ++i) {
        const ReadResult result = ReadThrough(pinA, 0, 10);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_READ_FAULT));
        EXPECT_EQ(result.bytes, "");
        // Reading b.bin between the two failures also shows that a file outside the pattern does
        // not use up the count of 2; otherwise the second read of a.bin would succeed.
        EXPECT_TRUE(ReadThrough(pinB, 0, 10).ok) << "another file reads on";
    }
    EXPECT_EQ(FsFaultFiredCount(), 2);
    EXPECT_TRUE(ReadThrough(pinA, 0, 10).ok) << "the fault is spent";
    FsFaultClear();
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
}

} // namespace
