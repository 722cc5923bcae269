#include "engine/files/LdReadCache.h"

#include "engine/files/DataFile.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/FileApi.h"
#include "tests/engine/files/OffsetBytesFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A read of the cells file that fails (added by the caller with FsFaultAdd).
FsFault CellsReadFault()
{
    FsFault fault;
    fault.operation = FsOperation::Read;
    fault.pathPattern = u"*/cells.bin";
    fault.error = ERROR_READ_FAULT;
    return fault;
}

constexpr std::size_t kBlock = LdReadCache::kBlockSize;
constexpr std::size_t kCount = LdReadCache::kBlockCount;
constexpr std::size_t kUpperBlock = LdReadCache::kUpperBlockSize;
constexpr std::size_t kWindow = LdReadCache::kWindowBytes;
constexpr std::uint64_t kPiece = LdReadCache::kWindowBlockSize / kBlock; // blocks a piece
// The ways a container's budget grows, and what they cost with the window.
constexpr std::size_t kDefaultWays = std::min(LdReadCache::kMaxWays,
    (LdReadBudget::kContainerBytes - kWindow) / LdReadCache::kWayBytes);
constexpr std::size_t kGrownBytes = kWindow + kDefaultWays * LdReadCache::kWayBytes;

using CacheFile = OffsetBytesFile;

std::vector<std::uint8_t> Read(LdReadCache& cache, std::uint64_t offset, std::size_t count)
{
    std::vector<std::uint8_t> out(count, 0xEE);
    if (!cache.Read(offset, out.data(), count))
        out.clear();
    return out;
}

// The little-endian u32 the file holds at `offset`.
std::uint32_t ExpectedLe32(const CacheFile& file, std::uint64_t offset)
{
    const auto bytes = file.Expected(offset, 4);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

TEST(LdReadCache, StorageGrowsWithThePlacesUsedUpToTheWholeCache)
{
    CacheFile file(3 * kCount * kBlock + 100); // three blocks a place and a short last block
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, file.bytes.size());
    EXPECT_EQ(cache.BytesUsed(), 0u); // an open container costs no cache memory

    // The first miss makes the window.
    EXPECT_EQ(Read(cache, 5, 4), file.Expected(5, 4));
    EXPECT_EQ(cache.BytesUsed(), kBlock + kWindow);
    // The block of the same place further on replaces the first one in its slot.
    EXPECT_EQ(Read(cache, kCount * kBlock + 7, 9), file.Expected(kCount * kBlock + 7, 9));
    EXPECT_EQ(cache.BytesUsed(), kBlock + kWindow);
    EXPECT_EQ(Read(cache, 5, 4), file.Expected(5, 4));
    // A read across a block boundary takes the next place.
    EXPECT_EQ(Read(cache, kBlock - 2, 6), file.Expected(kBlock - 2, 6));
    EXPECT_EQ(cache.BytesUsed(), 2 * kBlock + kWindow);

    // Every block of the file, in an order that gives the places their slots out of order, read
    // twice over: each read is the file's, and the storage stops at the whole cache.
    std::vector<std::size_t> blocks;
    for (std::size_t b = 0; b * kBlock < file.bytes.size(); ++b)
        blocks.push_back(b);
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(43));
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t b : blocks) {
            const std::size_t offset = b * kBlock + (b % 5);
            const std::size_t count = std::min<std::size_t>(kBlock + 3, file.bytes.size() - offset);
            ASSERT_EQ(Read(cache, offset, count), file.Expected(offset, count)) << b;
            ASSERT_LE(cache.BytesUsed(), kCount * kBlock + kWindow);
        }
    EXPECT_EQ(cache.BytesUsed(), kCount * kBlock + kWindow);
    EXPECT_EQ(Read(cache, file.bytes.size() - 1, 1), file.Expected(file.bytes.size() - 1, 1));
}

TEST(LdReadCache, AValueReadFromAHeldBlockIsTheValueAnyReadGives)
{
    // The u32 read of the index walk: from a held block, across two blocks, at the file's end
    // and past it, after the block's place was taken by another block, and with the file failed.
    CacheFile file(3 * kCount * kBlock + 6);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, file.bytes.size());
    const std::uint64_t size = file.bytes.size();
    const auto expected = [&](std::uint64_t offset) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | file.bytes[offset + static_cast<std::uint64_t>(i)];
        return value;
    };
    std::vector<std::uint64_t> offsets;
    for (const std::uint64_t block : {0ull, 1ull, 5ull, kCount + 0ull, kCount + 5ull, 2 * kCount + 0ull})
        for (std::uint64_t within : {0ull, 1ull, 100ull, kBlock - 5ull, kBlock - 4ull, kBlock - 3ull, kBlock - 1ull})
            offsets.push_back(block * kBlock + within);
    for (const std::uint64_t back : {4ull, 5ull, 3ull, 1ull, 0ull})
        offsets.push_back(size - back);
    offsets.push_back(size + kBlock);
    offsets.push_back(~std::uint64_t {0} - 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::uint64_t offset : offsets) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", offset " << offset);
            std::uint32_t value = 0xEEEEEEEE;
            const bool inside = offset <= size - 4;
            ASSERT_EQ(cache.ReadLe32(offset, value), inside);
            if (inside) {
                EXPECT_EQ(value, expected(offset));
                // Twice: the second one comes from the held block.
                value = 0;
                ASSERT_TRUE(cache.ReadLe32(offset, value));
                EXPECT_EQ(value, expected(offset));
            }
        }
    }
}

// The upper levels' places hold blocks of cells (counted from the first cell, which need not lie
// on a multiple of four) apart from the shared places: a part of the file may sit in both, and
// blocks that take the same place in one group do not push each other's out of the other. Every
// cell of a block is the file's, the cells' last block stops at their end, a block past it or
// one the failing file cannot give is none, and the storage grows only with the places used.
TEST(LdReadCache, UpperPlacesHoldBlocksOfCellsApartFromTheSharedOnes)
{
    constexpr std::size_t kUpper = LdReadCache::kUpperBlockCount;
    constexpr std::uint32_t kCells = LdReadCache::kUpperCells;
    constexpr std::uint64_t kCellsAt = 6;
    const std::uint32_t blocks = static_cast<std::uint32_t>(2 * std::max(kCount, kUpper) + 3);
    const std::uint32_t cellCount = blocks * kCells - 5; // a short last block
    CacheFile file(kCellsAt + 4 * cellCount + 7); // other bytes after the cells
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, file.bytes.size());
    cache.SetCells(kCellsAt, cellCount);
    const auto cellAt = [&](std::uint32_t n) { return kCellsAt + 4ull * n; };
    // Cell n through the upper places, every cell of its block checked (a block that is none
    // fails, as 0xEEEEEEEE).
    const auto upperCell = [&](std::uint32_t n) -> std::uint32_t {
        const std::uint8_t* block = cache.UpperCells(n);
        if (!block) {
            ADD_FAILURE() << "no block of cell " << n;
            return 0xEEEEEEEE;
        }
        const std::uint32_t first = n - n % kCells;
        const std::uint32_t cells = std::min(kCells, cellCount - first);
        for (std::uint32_t i = 0; i < cells; ++i)
            EXPECT_EQ(LoadLe32(block + 4 * i), ExpectedLe32(file, cellAt(first + i))) << first + i;
        return LoadLe32(block + 4 * (n - first));
    };
    const struct {
        bool upper;
        std::uint32_t cell;
    } kReads[] = {
        // one part of the file in both groups
        {true, 2}, {false, 2}, {true, 3},
        // the shared place taken again, the upper one kept
        {false, static_cast<std::uint32_t>(kCount * kBlock / 4 + 1)}, {true, 4},
        // the upper place taken again, the shared one kept
        {true, static_cast<std::uint32_t>(kUpper * kCells + 5)}, {false, 6}, {true, 7},
        // a block's first and last cells, and the cells' last ones
        {true, kCells}, {true, 2 * kCells - 1}, {true, cellCount - 1}, {false, cellCount - 1},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& read : kReads) {
            SCOPED_TRACE(testing::Message()
                << "pass " << pass << ", " << (read.upper ? "upper" : "shared") << " "
                << read.cell);
            std::uint32_t value = 0xEEEEEEEE;
            if (read.upper)
                value = upperCell(read.cell);
            else
                ASSERT_TRUE(cache.ReadLe32(cellAt(read.cell), value));
            EXPECT_EQ(value, ExpectedLe32(file, cellAt(read.cell)));
        }
    }
    EXPECT_LE(cache.BytesUsed(), 4 * kBlock + 5 * kUpperBlock + kWindow);
    EXPECT_EQ(cache.UpperCells(blocks * kCells), nullptr); // past the cells

    // Every place of both groups (the shared blocks through the places, not the window).
    for (std::uint32_t b = 0; b < blocks; ++b) {
        ASSERT_EQ(upperCell(b * kCells + 1), ExpectedLe32(file, cellAt(b * kCells + 1)));
        EXPECT_EQ(Read(cache, b * kBlock + 5, 4), file.Expected(b * kBlock + 5, 4));
    }
    EXPECT_EQ(cache.BytesUsed(), kCount * kBlock + kUpper * kUpperBlock + kWindow);

    // With the file failing, a block held still reads and one that is not is none.
    FsFault fault = CellsReadFault();
    FsFaultAdd(fault);
    EXPECT_EQ(upperCell((blocks - 1) * kCells), ExpectedLe32(file, cellAt((blocks - 1) * kCells)));
    EXPECT_EQ(cache.UpperCells(0), nullptr);
    FsFaultClear();
}
// A cache whose shared places miss kGrowAfterMisses times gets as many ways of grown places as its
// budget holds beside the window: the blocks held then stay held (read while the file fails), and
// every read after is the file's, at block edges, across blocks, in the short last block and past
// the end.
TEST(LdReadCache, SharedPlacesGrowAfterManyMissesAndKeepTheirBlocks)
{
    constexpr std::size_t kGrown = LdReadCache::kGrownSets * kDefaultWays;
    constexpr std::size_t kMisses = LdReadCache::kGrowAfterMisses;
    static_assert(kMisses > kCount && kGrown > kCount);
    CacheFile file(2 * kGrown * kBlock + 50);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, file.bytes.size());
    const std::uint64_t size = file.bytes.size();
    const auto expected = [&](std::uint64_t offset) {
        const auto bytes = file.Expected(offset, 4);
        return static_cast<std::uint32_t>(
            bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    };
    // Blocks kMisses - 2 down to 0, one miss each (a block again is no miss, nor one of the
    // window's pieces, read from a block missed on).
    for (std::size_t b = kMisses - 1; b-- > 0;) {
        std::uint32_t value = 0;
        ASSERT_TRUE(cache.ReadLe32(b * kBlock + 8, value));
        ASSERT_TRUE(cache.ReadLe32(b * kBlock + 12, value));
        ASSERT_EQ(value, expected(b * kBlock + 12));
    }
    EXPECT_EQ(cache.SharedPlaces(), kCount);
    EXPECT_EQ(Read(cache, kMisses * kBlock, 4), file.Expected(kMisses * kBlock, 4)); // the last miss
    EXPECT_EQ(cache.SharedPlaces(), kGrown);
    EXPECT_EQ(cache.BytesUsed(), kGrownBytes);

    FsFault fault = CellsReadFault();
    FsFaultAdd(fault);
    for (std::size_t b = 0; b < kCount; ++b) // held before the growth
        EXPECT_EQ(Read(cache, b * kBlock + 3, 9), file.Expected(b * kBlock + 3, 9)) << b;
    EXPECT_EQ(Read(cache, kMisses * kBlock + 1, 3), file.Expected(kMisses * kBlock + 1, 3));
    EXPECT_TRUE(Read(cache, (kMisses + kPiece) * kBlock, 4).empty())
        << "a miss while the file fails";
    FsFaultClear();

    std::vector<std::uint64_t> offsets;
    for (const std::uint64_t block : {std::uint64_t {0}, std::uint64_t {kCount},
             std::uint64_t {kGrown - 1}, std::uint64_t {kGrown}, std::uint64_t {kGrown + kCount},
             std::uint64_t {2 * kGrown - 1}})
        for (const std::uint64_t within : {0ull, 1ull, kBlock - 4ull, kBlock - 3ull, kBlock - 1ull})
            offsets.push_back(block * kBlock + within);
    for (const std::uint64_t back : {50ull, 4ull, 3ull, 1ull})
        offsets.push_back(size - back);
    offsets.push_back(size + 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::uint64_t offset : offsets) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", offset " << offset);
            const bool inside = offset + 4 <= size;
            std::uint32_t value = 0xEEEEEEEE;
            ASSERT_EQ(cache.ReadLe32(offset, value), inside);
            if (inside) {
                EXPECT_EQ(value, expected(offset));
            }
            const std::size_t count = 2 * kBlock + 5; // across three blocks
            if (offset + count <= size) {
                EXPECT_EQ(Read(cache, offset, count), file.Expected(offset, count));
            } else {
                EXPECT_TRUE(Read(cache, offset, count).empty());
            }
        }
    }
    for (std::size_t b = 0; b * kBlock < size; ++b) // every block: the storage stops at the cache
        ASSERT_EQ(Read(cache, b * kBlock + 1, 2), file.Expected(b * kBlock + 1, 2)) << b;
    EXPECT_EQ(cache.BytesUsed(), kGrownBytes);
}

// Reads block `number`'s first value through the shared places; the file's value, or none.
std::optional<std::uint32_t> ReadBlockValue(
    LdReadCache& cache, const CacheFile& file, std::uint64_t number)
{
    std::uint32_t value = 0;
    if (!cache.ReadLe32(number * kBlock + 4, value))
        return std::nullopt;
    const auto bytes = file.Expected(number * kBlock + 4, 4);
    EXPECT_EQ(value,
        static_cast<std::uint32_t>(
            bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24))
        << number;
    return value;
}

// Misses blocks of sets other than set 0 (of the grown places) until the cache grows: from block
// 2 * kGrowAfterMisses down, so that no block is in a piece of the window read before.
void GrowAvoidingSetZero(LdReadCache& cache, const CacheFile& file)
{
    for (std::uint64_t number = 2 * LdReadCache::kGrowAfterMisses;
         number > 0 && cache.SharedPlaces() == kCount; --number) {
        if (number % LdReadCache::kGrownSets != 0) {
            ASSERT_TRUE(ReadBlockValue(cache, file, number)) << number;
        }
    }
}

// The bytes a read says it found its value in hold the file's values there, never reach past
// the file or the block or piece read, and hold nothing after a failed read: from the shared
// places, the window (a piece at the file's end), before and after the shared places grow, and
// while the file fails.
TEST(LdReadCache, TheBytesAReadHoldsAreTheFilesAndStayInsideIt)
{
    constexpr std::uint64_t kSets = LdReadCache::kGrownSets;
    CacheFile file((LdReadCache::kGrowAfterMisses + 8 * kSets) * kBlock + 6);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, file.bytes.size());
    const std::uint64_t size = file.bytes.size();
    const auto check = [&](std::uint64_t offset, bool fileFails = false) {
        SCOPED_TRACE(testing::Message() << offset);
        LdReadCache::Held held;
        held.le32Count = 1; // what a failed read must clear
        std::uint32_t value = 0;
        const bool read = cache.ReadLe32(offset, value, held);
        if (!fileFails) {
            ASSERT_EQ(read, offset + 4 <= size);
        }
        if (!read) {
            EXPECT_EQ(held.le32Count, 0u);
            return;
        }
        EXPECT_EQ(value, ExpectedLe32(file, offset));
        if (held.le32Count == 0)
            return; // a value across two blocks
        ASSERT_LT(offset - held.start, held.le32Count);
        ASSERT_LE(held.start + held.le32Count + 3, size);
        ASSERT_LE(held.le32Count + 3, LdReadCache::kWindowBlockSize);
        for (std::uint64_t at = 0; at < held.le32Count; ++at)
            ASSERT_EQ(LoadLe32(held.bytes + at), ExpectedLe32(file, held.start + at)) << at;
    };
    std::vector<std::uint64_t> offsets;
    for (const std::uint64_t block : {std::uint64_t {0}, std::uint64_t {1}, kPiece - 1, kPiece,
             3 * kPiece + 2})
        for (const std::uint64_t within : {0ull, 5ull, kBlock - 4ull, kBlock - 2ull})
            offsets.push_back(block * kBlock + within);
    for (const std::uint64_t back : {4ull, 5ull, 3ull, 130ull, kWindow / 2ull})
        offsets.push_back(size - back);
    offsets.push_back(size + 8);
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::uint64_t offset : offsets) {
            check(offset);
        }
        if (pass == 0) { // then the shared places grow
            GrowAvoidingSetZero(cache, file);
            ASSERT_GT(cache.SharedPlaces(), kCount);
        }
    }
    FsFault fault = CellsReadFault();
    FsFaultAdd(fault);
    for (const std::uint64_t offset : offsets) // held or not: the held bytes say which
        check(offset + 7 * kBlock, true);
    FsFaultClear();
}

// The window and the grown places are drawn from the budget given: the window when it holds one,
// then as many ways as it holds beside the window (at most kMaxWays), none below one way, and all
// of it given back when the cache goes; the reads are the file's whichever the places.
TEST(LdReadCache, GrownPlacesTakeWhatTheBudgetHolds)
{
    constexpr std::size_t kWay = LdReadCache::kWayBytes;
    const struct {
        std::size_t budget;
        std::size_t ways;
    } kCases[] = {
        {0, 0},
        {kWindow - 1, 0},
        {kWindow + kWay - 1, 0},
        {kWindow + kWay, 1},
        {kWindow + 2 * kWay + 100, 2},
        {LdReadBudget::kContainerBytes, kDefaultWays},
        {kWindow + (LdReadCache::kMaxWays + 3) * kWay, LdReadCache::kMaxWays},
    };
    CacheFile file((LdReadCache::kGrowAfterMisses + 40) * kBlock + 9);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "budget " << c.budget);
        LdReadBudget budget(c.budget);
        {
            LdReadCache cache(PinnedFile(file.handle), file.bytes.size(), budget);
            // Down from the last block: each one a miss, none in a piece read before.
            for (std::uint64_t number = LdReadCache::kGrowAfterMisses + 40; number-- > 0;)
                ASSERT_TRUE(ReadBlockValue(cache, file, number));
            EXPECT_EQ(cache.SharedPlaces(), c.ways == 0 ? kCount : LdReadCache::kGrownSets * c.ways);
            const std::size_t window = c.budget >= kWindow ? kWindow : 0;
            EXPECT_EQ(budget.Left(), c.budget - window - c.ways * kWay);
            EXPECT_EQ(
                cache.BytesUsed(), window + (c.ways == 0 ? kCount * kBlock : c.ways * kWay));
            for (std::uint64_t number = 0; number < LdReadCache::kGrowAfterMisses + 40; number += 7)
                ASSERT_TRUE(ReadBlockValue(cache, file, number));
        }
        EXPECT_EQ(budget.Left(), c.budget);
    }
}

// The grown places of a set keep the blocks missed again: blocks read once pass through the
// window without pushing out the set's blocks, a block missed a second time takes the place of
// the least recently used one (read while the file fails: held, not read again).
TEST(LdReadCache, GrownSetsKeepTheBlocksMissedAgain)
{
    constexpr std::uint64_t kSets = LdReadCache::kGrownSets;
    CacheFile file((LdReadCache::kGrowAfterMisses + 60 * kSets) * kBlock);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadBudget budget;
    LdReadCache cache(PinnedFile(file.handle), file.bytes.size(), budget);
    GrowAvoidingSetZero(cache, file);
    ASSERT_EQ(cache.SharedPlaces(), kSets * kDefaultWays);
    static_assert(kDefaultWays == 5, "the set's blocks below are listed for five ways");

    FsFault fault = CellsReadFault();
    // Which of `numbers` (blocks of set 0) are held.
    const auto held = [&](std::initializer_list<std::uint64_t> numbers) {
        FsFaultAdd(fault);
        std::vector<std::uint64_t> found;
        for (const std::uint64_t number : numbers) {
            if (ReadBlockValue(cache, file, number))
                found.push_back(number);
        }
        FsFaultClear();
        return found;
    };

    // Set 0 filled (block 0 the least recently used), then forty blocks of the set read once
    // (the window keeps the last), then the first of them read again: it takes block 0's place.
    // A block missed while the file fails is read last: what it does to the places is not asked.
    for (std::uint64_t way = 0; way < kDefaultWays; ++way)
        ASSERT_TRUE(ReadBlockValue(cache, file, way * kSets));
    const std::uint64_t firstOnce = kDefaultWays * kSets;
    const std::uint64_t lastOnce = firstOnce + 39 * kSets;
    for (std::uint64_t number = firstOnce; number <= lastOnce; number += kSets)
        ASSERT_TRUE(ReadBlockValue(cache, file, number));
    ASSERT_TRUE(ReadBlockValue(cache, file, firstOnce));
    EXPECT_EQ(held({kSets, 2 * kSets, 3 * kSets, 4 * kSets, firstOnce, lastOnce, 0}),
        (std::vector<std::uint64_t> {kSets, 2 * kSets, 3 * kSets, 4 * kSets, firstOnce, lastOnce}));
}

// A shared block missed is read with the blocks after it, a piece of the window: the piece's
// blocks are then held (read while the file fails), a value across two of its blocks too, the
// blocks before it are not; a new piece takes the place of the piece used less recently, a block
// that takes no grown place is read there, and the file's last piece is read as far as the file
// goes.
TEST(LdReadCache, TheWindowHoldsTheBlocksAfterABlockMissed)
{
    constexpr std::uint64_t kSets = LdReadCache::kGrownSets;
    static_assert(LdReadCache::kWindowPlaces == 2 && kPiece < kSets);
    const std::uint64_t last = 72 * kSets; // of set 0; the file ends 100 bytes into it
    CacheFile file(last * kBlock + 100);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadBudget budget(kWindow + LdReadCache::kWayBytes); // one way
    LdReadCache cache(PinnedFile(file.handle), file.bytes.size(), budget);
    GrowAvoidingSetZero(cache, file);
    ASSERT_EQ(cache.SharedPlaces(), kSets);

    FsFault fault = CellsReadFault();
    const std::uint64_t first = 50 * kSets; // takes set 0's place
    const std::uint64_t second = 60 * kSets; // set 0 again: read in the window
    const std::uint64_t third = 65 * kSets;
    const struct {
        std::uint64_t read; // with the file whole
        std::vector<std::uint64_t> held; // in this order: the last one's piece is used last
        std::uint64_t notHeld; // of a set other than 0, read last (a miss while the file
                               // fails may take a place and leaves its piece empty)
        bool acrossBlocks = false; // a value across the read block's end is held too
    } kSteps[] = {
        {first, {first, first + 1, first + kPiece - 1}, first - 1},
        {second, {second, second + kPiece - 1, first, first + 1}, second + kPiece},
        // The piece of `second` was used less recently than the one of `first`.
        {third, {first + 2, third, third + kPiece - 1}, second + 1, true},
        {last, {last}, last - 1},
    };
    std::uint32_t value = 0;
    for (const auto& step : kSteps) {
        SCOPED_TRACE(testing::Message() << "read " << step.read);
        ASSERT_TRUE(ReadBlockValue(cache, file, step.read));
        FsFaultAdd(fault);
        for (const std::uint64_t number : step.held)
            EXPECT_TRUE(ReadBlockValue(cache, file, number)) << number << " held";
        if (step.acrossBlocks) {
            EXPECT_TRUE(cache.ReadLe32(step.read * kBlock + kBlock - 2, value));
            EXPECT_EQ(value, ExpectedLe32(file, step.read * kBlock + kBlock - 2));
        }
        EXPECT_FALSE(ReadBlockValue(cache, file, step.notHeld)) << step.notHeld << " not held";
        FsFaultClear();
    }
    FsFaultAdd(fault);
    // The last piece holds the file's last bytes and nothing past them.
    EXPECT_EQ(Read(cache, last * kBlock, 100), file.Expected(last * kBlock, 100));
    EXPECT_TRUE(cache.ReadLe32(last * kBlock + 96, value));
    EXPECT_EQ(value, ExpectedLe32(file, last * kBlock + 96));
    EXPECT_FALSE(cache.ReadLe32(last * kBlock + 97, value));
    FsFaultClear();
}

TEST(LdReadCache, ReadsOutsideTheFileFailAndLeaveTheCacheWhole)
{
    CacheFile file(2 * kBlock + 10);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, file.bytes.size());
    const std::uint64_t size = file.bytes.size();
    const struct {
        std::uint64_t offset;
        std::size_t count;
    } kOutside[] = {{size, 1}, {size - 1, 2}, {size + kBlock, 1}, {~std::uint64_t {0}, 1},
        {0, size + 1}};
    for (const auto& c : kOutside)
        EXPECT_TRUE(Read(cache, c.offset, c.count).empty()) << c.offset << " " << c.count;
    EXPECT_EQ(Read(cache, size - 10, 10), file.Expected(size - 10, 10));
    EXPECT_EQ(Read(cache, 0, size), file.Expected(0, size));
}

// A place keeps its block number in 32 bits, the empty place's mark among them: a file that
// claims more bytes than such numbers reach reads nothing there (no empty place is taken for the
// block), and its head as before.
TEST(LdReadCache, OffsetsPastTheBlockNumbersFailAndTheHeadStillReads)
{
    CacheFile file(2 * kBlock);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, std::uint64_t {1} << 40);
    const std::uint64_t lastNumber = 0xFFFFFFFFu;
    for (const std::uint64_t offset :
        {lastNumber * kBlock, lastNumber * kBlock + 4, (lastNumber + 1) * kBlock}) {
        std::uint32_t value = 0;
        EXPECT_FALSE(cache.ReadLe32(offset, value)) << offset;
        EXPECT_TRUE(Read(cache, offset, 4).empty()) << offset;
    }
    EXPECT_EQ(Read(cache, 0, 2 * kBlock), file.Expected(0, 2 * kBlock));
}

// Every container's cache takes its blocks from one pool and gives them back when it goes: caches
// of different files, alive together or one after another, each read their own file's bytes,
// never a block another cache held.
TEST(LdReadCache, CachesSharingThePoolReadTheirOwnFiles)
{
    const std::size_t size = 2 * kCount * kBlock + 40;
    CacheFile first(size, 1);
    CacheFile second(size, 2);
    CacheFile third(size, 3);
    ASSERT_NE(first.handle, INVALID_HANDLE_VALUE);
    ASSERT_NE(second.handle, INVALID_HANDLE_VALUE);
    ASSERT_NE(third.handle, INVALID_HANDLE_VALUE);
    // Through the shared places and the upper levels' (blocks of both sizes from the pool; the
    // whole file is cells).
    const std::uint32_t cellCount = static_cast<std::uint32_t>(size / 4);
    const auto readAll = [size](LdReadCache& cache, const CacheFile& file, std::size_t step) {
        for (std::size_t offset = 0; offset < size; offset += step) {
            const std::size_t count = std::min<std::size_t>(7, size - offset);
            ASSERT_EQ(Read(cache, offset, count), file.Expected(offset, count)) << offset;
            if (count < 4)
                continue;
            const auto cell = static_cast<std::uint32_t>(offset / 4);
            const std::uint8_t* block = cache.UpperCells(cell);
            ASSERT_NE(block, nullptr) << offset;
            ASSERT_EQ(LoadLe32(block + 4 * (cell % LdReadCache::kUpperCells)),
                ExpectedLe32(file, 4ull * cell))
                << offset;
        }
    };
    auto a = std::make_unique<LdReadCache>(first.handle, size);
    LdReadCache b(second.handle, size);
    a->SetCells(0, cellCount);
    b.SetCells(0, cellCount);
    for (int pass = 0; pass < 2; ++pass) { // interleaved, every place of both caches used
        readAll(*a, first, kBlock / 2);
        readAll(b, second, kBlock / 3);
    }
    EXPECT_EQ(a->BytesUsed(),
        kCount * kBlock + kWindow
            + std::min<std::size_t>(LdReadCache::kUpperBlockCount,
                  (cellCount + LdReadCache::kUpperCells - 1) / LdReadCache::kUpperCells)
                * kUpperBlock);
    // Then it grows: its shared places' blocks go back to the pool there, and only the upper
    // levels' when it goes (a block given back twice would be handed to two places below).
    const std::size_t misses = 2 * LdReadCache::kGrowAfterMisses;
    for (std::size_t miss = 0; a->SharedPlaces() == kCount && miss < misses; ++miss)
        ASSERT_EQ(Read(*a, miss % (size / kBlock) * kBlock, 4).size(), 4u);
    ASSERT_GT(a->SharedPlaces(), kCount);
    a.reset(); // its blocks go back to the pool, still holding the first file's bytes
    LdReadCache c(third.handle, size);
    LdReadCache d(first.handle, size); // between them, every block `a` gave back
    c.SetCells(0, cellCount);
    d.SetCells(0, cellCount);
    EXPECT_EQ(c.BytesUsed(), 0u);
    for (int pass = 0; pass < 2; ++pass) {
        readAll(c, third, kBlock / 4);
        readAll(d, first, kBlock / 5);
        readAll(b, second, kBlock - 1);
    }
    // A block missed, and one `c` has held since its last pass (while `d` and `b` read theirs).
    for (const std::size_t offset : {kBlock + 1, size - 2 * kBlock + 1}) {
        std::uint32_t value = 0;
        ASSERT_TRUE(c.ReadLe32(offset, value)) << offset;
        EXPECT_EQ(value, ExpectedLe32(third, offset)) << offset;
    }
}

// The cache reads its blocks through a pin of the file, not its handle: a failed read keeps no
// block, and a closed file answers nothing that is not cached already.
TEST(LdReadCache, AFailedOrClosedFileFailsItsMissesAndKeepsNoBadBlock)
{
    constexpr std::size_t kPieceBytes = LdReadCache::kWindowBlockSize;
    CacheFile file(4 * kPieceBytes);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    LdReadCache cache(file.handle, file.bytes.size());
    EXPECT_EQ(Read(cache, 10, 4), file.Expected(10, 4));
    FsFault fault = CellsReadFault();
    fault.times = 1;
    FsFaultAdd(fault);
    EXPECT_TRUE(Read(cache, kPieceBytes + 10, 4).empty()) << "the injected fault fails the miss";
    EXPECT_EQ(FsFaultFiredCount(), 1);
    EXPECT_EQ(Read(cache, kPieceBytes + 10, 4), file.Expected(kPieceBytes + 10, 4))
        << "read again";
    FsFaultClear();

    ASSERT_TRUE(CloseHandle(file.handle));
    file.handle = INVALID_HANDLE_VALUE;
    EXPECT_EQ(Read(cache, 12, 4), file.Expected(12, 4)) << "a block kept";
    EXPECT_TRUE(Read(cache, 3 * kPieceBytes, 4).empty()) << "a miss after the close";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
