#include "engine/files/LdRecentReads.h"

#include "engine/files/DataFile.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/FileApi.h"
#include "tests/engine/files/OffsetBytesFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLargest = LdRecentReads::kLargestKept;

// A file of the lists read, named for the faults aimed at it.
class PieceFile : public OffsetBytesFile {
public:
    explicit PieceFile(std::size_t size)
        : OffsetBytesFile(size, 0, "lists.bin")
    {
    }
};

// The bytes read, or none when the read failed.
std::vector<std::uint8_t> Read(LdRecentReads& reads, std::uint64_t offset, std::size_t count)
{
    std::vector<std::uint8_t> out(count + 1, 0xEE); // the byte past the read stays untouched
    if (!reads.Read(offset, out.data(), count))
        return {};
    EXPECT_EQ(out.back(), 0xEE);
    out.pop_back();
    return out;
}

// Every read gives the file's bytes, whether a kept read holds them, holds only a part of them,
// or was pushed out of the ring; reads running past the file's end fail.
TEST(LdRecentReads, EveryReadGivesTheFilesBytes)
{
    const std::size_t size = LdRecentReads::kBytes * 3 + 77;
    PieceFile file(size);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdRecentReads reads {PinnedFile(file.handle)};
    const struct {
        std::uint64_t offset;
        std::size_t count;
    } kReads[] = {
        {1000, 2048}, // kept
        {1000, 2048}, // again, whole
        {1500, 100}, // inside it
        {1000, 1}, {3047, 1}, // its first and last byte
        {999, 10}, {3040, 20}, // running over either edge: from the file
        {0, 1}, {0, size}, // the file's first byte; the whole file (too long to keep)
        {size - 5, 5}, {size - 5, 5}, // the file's end
        {5000, kLargest}, {5000 + kLargest - 8, 8}, // the longest read kept
        {40000, kLargest + 1}, {40000, 16}, // one byte longer: not kept
        {7, 0}, // nothing
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& read : kReads) {
            SCOPED_TRACE(
                testing::Message() << "pass " << pass << ", " << read.offset << " +" << read.count);
            EXPECT_EQ(Read(reads, read.offset, read.count), file.Expected(read.offset, read.count));
        }
    for (const auto& outside : {std::pair<std::uint64_t, std::size_t> {size - 4, 5}, {size, 1},
             {size + 100, 4}, {~std::uint64_t {0} - 2, 8}})
        EXPECT_TRUE(Read(reads, outside.first, outside.second).empty()) << outside.first;

    // Many reads of every length the ring keeps, in a few rounds over the ring: the oldest give
    // way, and each read is the file's wherever the ring wrapped.
    std::uint64_t offset = 11;
    for (std::size_t i = 0; i < 6 * LdRecentReads::kPieces; ++i) {
        const std::size_t count = 1 + (i * 2731) % kLargest;
        offset = (offset + 3 * count + 5) % (size - count);
        ASSERT_EQ(Read(reads, offset, count), file.Expected(offset, count)) << i;
        const std::uint64_t inside = offset + count / 3;
        ASSERT_EQ(Read(reads, inside, count / 2), file.Expected(inside, count / 2)) << i;
    }
}

// A read that fails keeps nothing; a kept read is served while the file fails, a miss is not;
// and once the file is closed only the kept reads answer.
TEST(LdRecentReads, FailedReadsKeepNothing)
{
    PieceFile file(8 * 1024);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdRecentReads reads {PinnedFile(file.handle)};
    EXPECT_EQ(Read(reads, 100, 400), file.Expected(100, 400));
    FsFault fault;
    fault.operation = FsOperation::Read;
    fault.pathPattern = u"*/lists.bin";
    fault.error = ERROR_READ_FAULT;
    fault.times = 1;
    FsFaultAdd(fault);
    EXPECT_EQ(Read(reads, 200, 100), file.Expected(200, 100)) << "kept: no file read";
    EXPECT_TRUE(Read(reads, 1000, 64).empty()) << "the injected fault fails the miss";
    EXPECT_EQ(FsFaultFiredCount(), 1);
    FsFaultClear();
    EXPECT_EQ(Read(reads, 1000, 64), file.Expected(1000, 64)) << "read again from the file";

    ASSERT_TRUE(CloseHandle(file.handle));
    file.handle = INVALID_HANDLE_VALUE;
    EXPECT_EQ(Read(reads, 1010, 50), file.Expected(1010, 50)) << "kept";
    EXPECT_TRUE(Read(reads, 3000, 8).empty()) << "a miss after the close";
}

} // namespace
