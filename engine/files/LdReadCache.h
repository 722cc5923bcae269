#pragma once
// A small cache of file blocks for the parts of a container that stay on disk (index cells and
// offset tables opened without the in-memory flags): a lookup costs a few memory reads and one
// positioned read per block missed, not a system call per cell.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/files/DataFileFormat.h"
#include "engine/files/LdReadBudget.h"
#include "platform/base/WinTypes.h"
#include "platform/fs/PinnedFile.h"

class LdReadCache {
public:
    // Reads through the pin: a block missed costs one positioned read, not a handle lookup. The
    // grown places are drawn from `budget`, which outlives the cache; without one the cache has a
    // budget of its own of LdReadBudget::kContainerBytes.
    LdReadCache(PinnedFile file, std::uint64_t fileSize, LdReadBudget& budget);
    LdReadCache(PinnedFile file, std::uint64_t fileSize);
    LdReadCache(HANDLE file, std::uint64_t fileSize);
    ~LdReadCache();
    LdReadCache(const LdReadCache&) = delete;
    LdReadCache& operator=(const LdReadCache&) = delete;

    // Copies `count` bytes at `offset` into `out`; false when they are not all inside the file
    // or the read fails.
    bool Read(std::uint64_t offset, void* out, std::size_t count);

    // The little-endian u32 at `offset`, as Read gives it; a value inside a block already held
    // costs a few instructions (the index walk reads one cell at a time).
    bool ReadLe32(std::uint64_t offset, std::uint32_t& value) { return ReadLe32In(offset, value); }
    // The index cells, `count` u32 values from file offset `offset` on, for UpperCells; set once,
    // before the first of them is read.
    void SetCells(std::uint64_t offset, std::uint32_t count)
    {
        m_cellsOffset = offset;
        m_cellCount = count;
    }
    // The cells of the index's upper levels through places of their own: every lookup walks
    // through them, while the deeper cells, most read once, would push them out of the shared
    // places. A place holds kUpperCells cells from a multiple of kUpperCells on (counted from the
    // first cell, so no cell lies across two blocks): the bytes of the block of cell `n` (below
    // the count given to SetCells), cell n at 4 * (n % kUpperCells) from their start, none past
    // the last cell; null when the read fails (or the block lies past the cells). They stay as
    // they are until the cache's next read.
    [[gnu::always_inline]] const std::uint8_t* UpperCells(std::uint32_t n)
    {
        const BlockNumber number = n / kUpperCells;
        const std::size_t index = number & m_upper.mask;
        if (m_upper.numbers[index] == number)
            return m_upper.storage[index];
        return LoadUpperCells(number);
    }

    // Where a read found its value: the file's bytes from offset `start` on lie at `bytes`, the
    // u32 values at the first `le32Count` offsets whole (none when the value was put together
    // from two blocks).
    struct Held {
        std::uint64_t start = 0;
        std::uint64_t le32Count = 0;
        const std::uint8_t* bytes = nullptr;
    };
    // ReadLe32 that also tells in `held` where it found the value (nothing held when it fails).
    // The held bytes stay as they are until the cache's next read: a caller that reads nothing
    // else through the cache meanwhile (the index walk) takes the values near the last one from
    // them itself, one comparison a value instead of the cache's checks.
    [[gnu::always_inline]] bool ReadLe32(std::uint64_t offset, std::uint32_t& value, Held& held)
    {
        return ReadLe32In(offset, value, &held);
    }

    // The blocks' storage used so far, in bytes: it grows with the places used, up to the
    // whole cache; the grown places' storage is made whole when they grow (its pages are
    // touched as blocks are read into them).
    std::size_t BytesUsed() const
    {
        return m_upper.used * kUpperBlockSize + (m_window.bytes ? kWindowBytes : 0)
            + (m_grown ? m_grown->ways * kWayBytes : m_shared.used * kBlockSize);
    }
    // The shared places there are now: kBlockCount, or kGrownSets times the ways once grown.
    std::size_t SharedPlaces() const { return m_grown ? kGrownSets * m_grown->ways : kBlockCount; }

    // Many small blocks rather than a few large ones: the cells of one key's path lie far
    // apart, and what is worth keeping are the upper levels of the index that every lookup
    // walks through. On the whole FreeDict set (twelve containers) four times as many shared
    // places saved only one positioned read in thirteen and cost 576 KiB, as the deeper cells,
    // most read once, pushed the upper levels out. The shared places hold blocks of 128 bytes
    // (4 KiB at most a container): a deep cell's neighbours are seldom read, and a first lookup
    // touches about 7 pages fewer than with 512 (a typed lookup makes about one positioned read
    // in thirty more).
    static constexpr std::size_t kBlockSize = 128;
    static constexpr std::size_t kBlockCount = 32;
    // The places of the upper levels (the cells of a key's first three codes), 32 KiB at most a
    // container: on the FreeDict set they spare about one positioned read in five of a typed
    // lookup's (twice as many places, or the fourth code too, spared little more).
    static constexpr std::size_t kUpperBlockCount = 64;
    // A key's next code is read near its node's other codes: the upper levels keep 512 bytes.
    static constexpr std::size_t kUpperBlockSize = 512;
    static constexpr std::uint32_t kUpperCells = kUpperBlockSize / 4;
    // A shared block missed is read with the blocks after it, a piece of kWindowBlockSize bytes
    // from the block on, into the window: kWindowPlaces pieces, the one used less recently taken
    // again. Below its upper levels a walk's cells lie after each other in an index packed depth
    // first, mostly within a few KiB of the first one missed, so the walk's next cells are read
    // with it (a place missed takes a block the window holds from there, not from the file). On
    // the FreeDict set (300 typed words, each looked up once, replayed) the walks' shared blocks
    // so took 3,340 reads instead of 7,877 (two pieces of 2 KiB 3,752; pieces of 4 KiB on 4 KiB
    // bounds, around the block, 3,854; one piece little more than two: two keep a walk's cells
    // where it turns between two parts of the file). The window is made at the first shared
    // miss, from the budget.
    static constexpr std::size_t kWindowPlaces = 2;
    static constexpr std::size_t kWindowBlockSize = 4096;
    static constexpr std::size_t kWindowBytes = kWindowPlaces * kWindowBlockSize;
    // A container read query after query (its shared places missed this often; a first lookup,
    // even of a long sentence, misses at most about 130 times in one container) gets groups of
    // places as what its budget holds beside the window allows: kGrownSets sets of up to
    // kMaxWays places (a way is a place of each set, kWayBytes of blocks), each set's blocks in
    // the order last used. The deep cells of the words asked again (common words, other forms of
    // the same words) then stay, where 32 places lost them even within one long query.
    static constexpr std::size_t kGrowAfterMisses = 512;
    static constexpr std::size_t kGrownSets = 128;
    static constexpr std::size_t kMaxWays = 6;
    static constexpr std::size_t kWayBytes = kGrownSets * kBlockSize;
    // Most blocks missed are read once and again only much later, if ever: a block missed takes
    // the place of its set's least recently used one only when it was missed more often of late
    // (a count kept for some 8,000 blocks, halved now and then, the few blocks of a hash sharing
    // counts, a block's finds in its set's later places added when it is weighed); otherwise it
    // is read from the window, where the next cells of the same walk find it. On the FreeDict
    // set, 11,000 typed words, 64 KiB of places so missed less than 128 KiB of places a block
    // could take at will (about 597,000 reads against 623,000).
    static constexpr std::size_t kCountedBlocks = 8192;
    static constexpr std::size_t kHalveAfterCounts = 10 * kCountedBlocks;
    static constexpr unsigned kMostCounted = 15;

private:
    // A place's block number (a container's offsets are 32-bit, so its blocks number far fewer
    // than this): four bytes a place, so that the twelve caches of a set share fewer pages.
    using BlockNumber = std::uint32_t;
    static constexpr BlockNumber kNoBlock = ~BlockNumber {0};

    // A group of places (a power of two of them): block n goes to place n & mask.
    struct Places {
        BlockNumber* numbers;
        std::uint8_t** storage;
        std::size_t mask;
        std::size_t used = 0; // places given storage
    };
    // The shared places once grown: the most recently used block of each set in `first` (the
    // places the inline reads look at), the others in `rest` from the most recently used on,
    // and the window.
    struct GrownPlaces {
        // The blocks of way k, set s at wayBlocks[k] + s * kBlockSize: a set's places point at
        // its blocks in the ways it has, in any order (the places swap pointers, not bytes).
        std::array<std::unique_ptr<std::uint8_t[]>, kMaxWays> wayBlocks;
        std::array<BlockNumber, kGrownSets> firstNumbers;
        std::array<std::uint8_t*, kGrownSets> firstStorage {};
        std::array<std::array<BlockNumber, kMaxWays - 1>, kGrownSets> restNumbers;
        std::array<std::array<std::uint8_t*, kMaxWays - 1>, kGrownSets> restStorage {};
        // Times a block was found in a set's place other than its first since it was counted
        // last (way 0 first): a hit in the first place costs no count.
        std::array<std::array<std::uint16_t, kMaxWays>, kGrownSets> found {};
        // A block's count is the lesser of its two.
        std::array<std::uint8_t, kCountedBlocks> counts {};
        std::size_t countsAdded = 0;
        std::size_t ways = 0;
    };

    // The value through the shared places; `held`, when given, says where it was found.
    [[gnu::always_inline]] bool ReadLe32In(
        std::uint64_t offset, std::uint32_t& value, Held* held = nullptr)
    {
        constexpr std::size_t size = kBlockSize;
        const Places& places = m_shared;
        const std::uint64_t number = offset / size;
        const std::size_t within = static_cast<std::size_t>(offset % size);
        const std::size_t index = static_cast<std::size_t>(number) & places.mask;
        // The window first: below the upper levels most of a walk's cells are the ones after
        // its first miss, read with it there (a value across two blocks too), not copied to
        // a place.
        for (std::size_t piece = 0; piece < kWindowPlaces; ++piece) {
            const std::uint64_t at = offset - m_window.pieces[piece].start;
            if (at < m_window.pieces[piece].le32Count) {
                m_window.recent = piece;
                const std::uint8_t* const bytes = m_window.bytes.get() + piece * kWindowBlockSize;
                value = LoadLe32(bytes + at);
                if (held)
                    *held = {m_window.pieces[piece].start, m_window.pieces[piece].le32Count, bytes};
                return true;
            }
        }
        const bool inBlock = within <= size - 4 && offset < m_le32End;
        // The values whole in the block: from its start up to its last four bytes and
        // m_le32End.
        const std::uint64_t blockStart = offset - within;
        const auto blockLe32 = [&] {
            return std::min<std::uint64_t>(size - 3, m_le32End - blockStart);
        };
        if (inBlock && places.numbers[index] == number) {
            value = LoadLe32(places.storage[index] + within);
            if (held)
                *held = {blockStart, blockLe32(), places.storage[index]};
            return true;
        }
        if (held)
            *held = {}; // what is read now may take the place of the bytes held
        if (inBlock) {
            // Below m_le32End a block number is below kNoBlock; the window holds no part of it.
            const auto block = LoadShared(static_cast<BlockNumber>(number), true);
            if (!block)
                return false;
            value = LoadLe32(block + within);
            if (held) {
                // A shared block missed came with the blocks after it, the walk's next cells,
                // into the window's piece used last (the only one that can hold it now): that
                // piece is held, else the block.
                const std::size_t piece = m_window.recent;
                const WindowPiece& p = m_window.pieces[piece];
                *held = offset - p.start < p.le32Count
                    ? Held {p.start, p.le32Count, m_window.bytes.get() + piece * kWindowBlockSize}
                    : Held {blockStart, blockLe32(), block};
            }
            return true;
        }
        std::uint8_t bytes[4];
        if (!Read(offset, bytes, 4))
            return false;
        value = LoadLe32(bytes);
        return true;
    }
    // Block `number` of the shared places: through the grown ones once there are, else its
    // place's, the misses counted towards growing. `notInWindow`: the caller found no piece of
    // the window holding it (it is not looked for there again).
    const std::uint8_t* LoadShared(BlockNumber number, bool notInWindow);
    // Upper block `number` (cells from kUpperCells * number on) into its place, read when the
    // place holds another; null when the read fails.
    const std::uint8_t* LoadUpperCells(BlockNumber number);
    // Block `number` through the grown places (`notInWindow` as LoadShared's).
    const std::uint8_t* LoadGrown(BlockNumber number, bool notInWindow);
    // Reads `size` bytes from `start` on (the file's end comes first where it is nearer) into
    // `block`; false (the block then holds nothing) when it fails.
    bool ReadBlock(std::uint64_t start, std::size_t size, std::uint8_t* block);
    // Shared block `number` in a piece of the window, null when none holds it.
    const std::uint8_t* InWindow(BlockNumber number);
    // Reads shared block `number` with the blocks after it into the window's piece used less
    // recently (the window is there); null when the read fails.
    const std::uint8_t* ReadPiece(BlockNumber number);
    // Shared block `number` in the window: from a piece that holds it, else read there with the
    // blocks after it; null when the read fails or there is no window (none could be made).
    const std::uint8_t* LoadWindow(BlockNumber number);
    // Shared block `number` into `block`: copied through the window, or read alone when there is
    // none; false (the block then holds nothing) when it fails. `notInWindow` as LoadShared's.
    bool FillShared(BlockNumber number, std::uint8_t* block, bool notInWindow);
    // True when the window is there, made now if the budget holds it.
    bool MakeWindow() { return m_window.bytes || MakeWindowNow(); }
    bool MakeWindowNow();
    // The shared places become kGrownSets sets of as many ways as the budget gives beside the
    // window, keeping the blocks held where they can.
    void Grow();
    // Raises block `number`'s recent count by `by` (0: reads it) and returns it.
    unsigned Raise(BlockNumber number, unsigned by);
    // Gives back the storage of `count` places (a null one has none) and forgets it.
    static void GiveBack(std::uint8_t** storage, std::size_t count, std::size_t size);

    PinnedFile m_file;
    std::uint64_t m_fileSize;
    // The offsets below this one have four bytes of the file from them on (0 for a file
    // shorter than four bytes), and a block number below kNoBlock.
    std::uint64_t m_le32End;
    // A block number has one place among the shared ones, an upper block (of cells) one among
    // the upper levels' (its number modulo their count; a part of the file may be held in
    // both); a place gets its storage when first used, from one pool that every container's
    // cache shares (given back when the cache goes). The bytes are left uninitialised, so memory
    // is touched only as far as blocks are used: the few blocks of a first lookup, in whichever
    // containers, share a few pages instead of lying a page or more apart, and an open container
    // costs no block memory.
    std::array<BlockNumber, kBlockCount + kUpperBlockCount> m_numbers;
    std::array<std::uint8_t*, kBlockCount + kUpperBlockCount> m_storage {};
    Places m_shared {m_numbers.data(), m_storage.data(), kBlockCount - 1};
    Places m_upper {
        m_numbers.data() + kBlockCount, m_storage.data() + kBlockCount, kUpperBlockCount - 1};
    std::size_t m_sharedMisses = 0;
    std::uint64_t m_cellsOffset = 0; // the index cells, as SetCells gave them
    std::uint32_t m_cellCount = 0;
    // A piece of the window: `blocks` blocks from block `first` on (none while empty), the
    // bytes from offset `start` on, the u32 values at the first `le32Count` offsets whole.
    struct WindowPiece {
        std::uint64_t start = 0;
        std::uint64_t le32Count = 0;
        BlockNumber first = 0;
        BlockNumber blocks = 0;
    };
    // Piece p's bytes at bytes + p * kWindowBlockSize; `recent` is the piece used last.
    struct Window {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::array<WindowPiece, kWindowPlaces> pieces {};
        std::size_t recent = 0;
    };
    Window m_window;
    LdReadBudget m_ownBudget; // the budget when none is given
    LdReadBudget& m_budget;
    std::unique_ptr<GrownPlaces> m_grown;
};
