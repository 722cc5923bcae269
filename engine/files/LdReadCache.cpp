#include "engine/files/LdReadCache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// The blocks of every container's cache, carved from chunks in the order they are first asked
// for; a block given back is handed out again before the chunks grow. The chunks stay until the
// process ends: the pool never holds more than the most blocks in use at once.
class BlockPool {
public:
    // A block of `size` bytes (one of the cache's two sizes).
    std::uint8_t* Take(std::size_t size)
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::uint8_t*>& free = FreeOf(size);
        if (!free.empty()) {
            std::uint8_t* block = free.back();
            free.pop_back();
            return block;
        }
        if (m_chunks.empty() || kChunkBytes - m_usedInChunk < size) {
            m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes));
            m_usedInChunk = 0;
        }
        std::uint8_t* block = m_chunks.back().get() + m_usedInChunk;
        m_usedInChunk += size;
        return block;
    }

    // Takes back the blocks of `count` places of `size` bytes (a null place has none), under
    // one lock, and leaves the places null.
    void Give(std::uint8_t** places, std::size_t count, std::size_t size)
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::uint8_t*>& free = FreeOf(size);
        for (std::size_t index = 0; index < count; ++index) {
            if (places[index])
                free.push_back(std::exchange(places[index], nullptr));
        }
    }

private:
    // 32 KiB a chunk: the first lookup in a large set uses a few dozen blocks.
    static constexpr std::size_t kChunkBytes = 32 * 1024;

    std::vector<std::uint8_t*>& FreeOf(std::size_t size)
    {
        return size == LdReadCache::kUpperBlockSize ? m_freeUpper : m_free;
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::size_t m_usedInChunk = 0;
    std::vector<std::uint8_t*> m_free;
    std::vector<std::uint8_t*> m_freeUpper;
};

// Never destroyed: caches held by other static objects give their blocks back at exit, after
// a pool with a destructor of its own would be gone.
BlockPool& Pool()
{
    static BlockPool& pool = *new BlockPool;
    return pool;
}

} // namespace

LdReadCache::LdReadCache(PinnedFile file, std::uint64_t fileSize, LdReadBudget& budget)
    : m_file(std::move(file))
    , m_fileSize(fileSize)
    , m_le32End(std::min<std::uint64_t>(
          fileSize >= 4 ? fileSize - 3 : 0, std::uint64_t {kNoBlock} * kBlockSize))
    , m_budget(budget)
{
    m_numbers.fill(kNoBlock);
}

LdReadCache::LdReadCache(PinnedFile file, std::uint64_t fileSize)
    : LdReadCache(std::move(file), fileSize, m_ownBudget)
{
}

LdReadCache::LdReadCache(HANDLE file, std::uint64_t fileSize)
    : LdReadCache(PinnedFile(file), fileSize)
{
}

LdReadCache::~LdReadCache()
{
    GiveBack(m_storage.data(), kBlockCount, kBlockSize);
    GiveBack(m_upper.storage, kUpperBlockCount, kUpperBlockSize);
    m_budget.Give((m_window.bytes ? kWindowBytes : 0) + (m_grown ? m_grown->ways * kWayBytes : 0));
}

void LdReadCache::GiveBack(std::uint8_t** storage, std::size_t count, std::size_t size)
{
    Pool().Give(storage, count, size);
}

bool LdReadCache::MakeWindowNow()
{
    if (!m_budget.Take(kWindowBytes))
        return false;
    m_window.bytes.reset(new (std::nothrow) std::uint8_t[kWindowBytes]);
    if (!m_window.bytes)
        m_budget.Give(kWindowBytes);
    return m_window.bytes != nullptr;
}

void LdReadCache::Grow()
{
    // The window first (a block that takes no place is read there), then as many ways as the
    // budget holds beside it.
    const std::size_t ways = MakeWindow() ? std::min(kMaxWays, m_budget.Left() / kWayBytes) : 0;
    std::unique_ptr<GrownPlaces> grown(ways == 0 ? nullptr : new (std::nothrow) GrownPlaces);
    bool made = grown != nullptr;
    for (std::size_t way = 0; made && way < ways; ++way) {
        grown->wayBlocks[way].reset(new (std::nothrow) std::uint8_t[kWayBytes]);
        made = grown->wayBlocks[way] != nullptr;
    }
    made = made && m_budget.Take(ways * kWayBytes);
    if (!made) {
        m_sharedMisses = 0; // the places as they are still serve; asked again later
        return;
    }
    GrownPlaces& g = *grown;
    g.ways = ways;
    g.firstNumbers.fill(kNoBlock);
    for (auto& rest : g.restNumbers)
        rest.fill(kNoBlock);
    for (std::size_t set = 0; set < kGrownSets; ++set) {
        g.firstStorage[set] = g.wayBlocks[0].get() + set * kBlockSize;
        for (std::size_t way = 1; way < ways; ++way)
            g.restStorage[set][way - 1] = g.wayBlocks[way].get() + set * kBlockSize;
    }
    // The blocks held stay, each in its set's first place if it is free.
    for (std::size_t index = 0; index < kBlockCount; ++index) {
        const BlockNumber number = m_numbers[index];
        const std::size_t set = number & (kGrownSets - 1);
        if (m_storage[index] && number != kNoBlock && g.firstNumbers[set] == kNoBlock) {
            std::memcpy(g.firstStorage[set], m_storage[index], kBlockSize);
            g.firstNumbers[set] = number;
        }
        m_numbers[index] = kNoBlock;
    }
    GiveBack(m_storage.data(), kBlockCount, kBlockSize);
    m_grown = std::move(grown);
    m_shared = {g.firstNumbers.data(), g.firstStorage.data(), kGrownSets - 1, 0};
}

unsigned LdReadCache::Raise(BlockNumber number, unsigned by)
{
    GrownPlaces& g = *m_grown;
    // Two counts a block, from one hash; its count is the lesser.
    const std::uint64_t hash = (std::uint64_t {number} + 1) * 0x9E3779B97F4A7C15ull;
    std::uint8_t& first = g.counts[static_cast<std::size_t>(hash >> 51) & (kCountedBlocks - 1)];
    std::uint8_t& second = g.counts[static_cast<std::size_t>(hash >> 38) & (kCountedBlocks - 1)];
    const unsigned count = std::min(first, second);
    if (by == 0)
        return count;
    // Only the counts below the block's new one are raised to it: a block shares no more of
    // another's than it must.
    const auto raised = static_cast<std::uint8_t>(std::min(kMostCounted, count + by));
    first = std::max(first, raised);
    second = std::max(second, raised);
    g.countsAdded += by;
    if (g.countsAdded >= kHalveAfterCounts) { // what was asked long ago counts less
        g.countsAdded = 0;
        for (std::uint8_t& value : g.counts)
            value >>= 1;
    }
    return raised;
}

bool LdReadCache::ReadBlock(std::uint64_t start, std::size_t size, std::uint8_t* block)
{
    if (start > m_fileSize)
        return false;
    const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(size, m_fileSize - start));
    DWORD bytesRead = 0;
    return m_file.ReadAt(start, block, wanted, &bytesRead) && bytesRead == wanted;
}

const std::uint8_t* LdReadCache::InWindow(BlockNumber number)
{
    Window& w = m_window;
    for (std::size_t piece = 0; piece < kWindowPlaces; ++piece) {
        const BlockNumber within = number - w.pieces[piece].first;
        if (within < w.pieces[piece].blocks) {
            w.recent = piece;
            return w.bytes.get() + piece * kWindowBlockSize + within * kBlockSize;
        }
    }
    return nullptr;
}

const std::uint8_t* LdReadCache::LoadWindow(BlockNumber number)
{
    if (const std::uint8_t* held = InWindow(number))
        return held;
    return MakeWindow() ? ReadPiece(number) : nullptr;
}

// Inline in its callers, as FillShared: a miss through the shared places is one frame, not four.
[[gnu::always_inline]] inline const std::uint8_t* LdReadCache::ReadPiece(BlockNumber number)
{
    static_assert(kWindowPlaces == 2, "the piece not used last is the one used less recently");
    // The piece runs as far as the file does; its last block may be the file's short one.
    const std::size_t place = 1 - m_window.recent;
    WindowPiece& piece = m_window.pieces[place];
    std::uint8_t* const bytes = m_window.bytes.get() + place * kWindowBlockSize;
    const std::uint64_t start = std::uint64_t {number} * kBlockSize;
    const auto wanted
        = static_cast<DWORD>(std::min<std::uint64_t>(kWindowBlockSize, m_fileSize - start));
    piece = {};
    DWORD bytesRead = 0;
    if (!m_file.ReadAt(start, bytes, wanted, &bytesRead))
        return nullptr;
    // A file shorter than it was when opened gives a shorter piece: its whole blocks, and the
    // file's short last block only where the piece reaches the end of the file.
    const auto blocks = static_cast<BlockNumber>(start + bytesRead == m_fileSize
            ? (bytesRead + kBlockSize - 1) / kBlockSize
            : bytesRead / kBlockSize);
    if (blocks == 0)
        return nullptr;
    piece.start = start;
    piece.le32Count = bytesRead >= 4 ? bytesRead - 3 : 0;
    piece.first = number;
    piece.blocks = blocks;
    m_window.recent = place;
    return bytes;
}

[[gnu::always_inline]] inline bool LdReadCache::FillShared(
    BlockNumber number, std::uint8_t* block, bool notInWindow)
{
    // A read of several bytes may ask for a block the window holds.
    const std::uint8_t* held = notInWindow ? nullptr : InWindow(number);
    if (!held) {
        if (!MakeWindow())
            return ReadBlock(std::uint64_t {number} * kBlockSize, kBlockSize, block);
        held = ReadPiece(number);
        if (!held)
            return false;
    }
    // A short last block's bytes past the file are never read from the block; any other block
    // is copied whole, in a copy of fixed size.
    const std::uint64_t start = std::uint64_t {number} * kBlockSize;
    if (m_fileSize - start >= kBlockSize)
        std::memcpy(block, held, kBlockSize);
    else
        std::memcpy(block, held, m_fileSize - start);
    return true;
}

const std::uint8_t* LdReadCache::LoadGrown(BlockNumber number, bool notInWindow)
{
    GrownPlaces& g = *m_grown;
    const std::size_t set = number & (kGrownSets - 1);
    if (g.firstNumbers[set] == number)
        return g.firstStorage[set];
    BlockNumber* numbers = g.restNumbers[set].data();
    std::uint8_t** storage = g.restStorage[set].data();
    std::uint16_t* found = g.found[set].data();
    // The set's blocks from the most recently used on: way 0 is `first`, way k is rest[k - 1].
    // Brings way k's block to the front, the ones before it one way back.
    const auto toFront = [&](std::size_t way) {
        const BlockNumber movedNumber = numbers[way - 1];
        std::uint8_t* const movedStorage = storage[way - 1];
        const std::uint16_t movedFound = found[way];
        for (std::size_t k = way - 1; k > 0; --k) {
            numbers[k] = numbers[k - 1];
            storage[k] = storage[k - 1];
            found[k + 1] = found[k];
        }
        numbers[0] = g.firstNumbers[set];
        storage[0] = g.firstStorage[set];
        found[1] = found[0];
        g.firstNumbers[set] = movedNumber;
        g.firstStorage[set] = movedStorage;
        found[0] = movedFound;
    };
    // The window first (a block of a piece it holds may be in a way too: the bytes are the
    // same), then the ways; the places of the ways not made hold kNoBlock, which no block
    // asked for is.
    if (const std::uint8_t* held = notInWindow ? nullptr : InWindow(number))
        return held;
    std::size_t foundWay = 0;
    for (std::size_t way = kMaxWays - 1; way > 0; --way)
        foundWay = numbers[way - 1] == number ? way : foundWay;
    if (foundWay != 0) {
        if (found[foundWay] < 0xFFFF)
            ++found[foundWay];
        toFront(foundWay);
        return g.firstStorage[set];
    }
    const unsigned count = Raise(number, 1);
    const std::size_t last = g.ways - 1;
    BlockNumber& lastNumber = last == 0 ? g.firstNumbers[set] : numbers[last - 1];
    bool admit = lastNumber == kNoBlock;
    if (!admit) {
        admit = count > Raise(lastNumber, found[last]);
        found[last] = 0;
    }
    if (!admit)
        return LoadWindow(number); // made with the grown places
    lastNumber = kNoBlock;
    found[last] = 0;
    if (last > 0)
        toFront(last);
    if (!FillShared(number, g.firstStorage[set], notInWindow))
        return nullptr;
    g.firstNumbers[set] = number;
    return g.firstStorage[set];
}

const std::uint8_t* LdReadCache::LoadShared(BlockNumber number, bool notInWindow)
{
    if (m_grown)
        return LoadGrown(number, notInWindow);
    // LoadPlace's steps for the shared places, here so that the miss is read in this frame.
    const std::size_t index = number & m_shared.mask;
    std::uint8_t*& block = m_shared.storage[index];
    if (m_shared.numbers[index] == number)
        return block;
    if (++m_sharedMisses >= kGrowAfterMisses) {
        Grow();
        if (m_grown)
            return LoadGrown(number, notInWindow);
    }
    if (!block) {
        block = Pool().Take(kBlockSize);
        ++m_shared.used;
    }
    m_shared.numbers[index] = kNoBlock;
    if (!FillShared(number, block, notInWindow))
        return nullptr;
    m_shared.numbers[index] = number;
    return block;
}

const std::uint8_t* LdReadCache::LoadUpperCells(BlockNumber number)
{
    const std::size_t index = number & m_upper.mask;
    std::uint8_t*& block = m_upper.storage[index];
    if (!block) {
        block = Pool().Take(kUpperBlockSize);
        ++m_upper.used;
    }
    m_upper.numbers[index] = kNoBlock;
    // The cells' last block stops at their end; a block the file does not hold whole is none.
    const std::uint64_t first = std::uint64_t {number} * kUpperCells;
    if (first >= m_cellCount)
        return nullptr;
    const std::uint64_t start = m_cellsOffset + 4 * first;
    const std::size_t bytes = 4 * std::min<std::uint64_t>(kUpperCells, m_cellCount - first);
    if (start + bytes > m_fileSize || !ReadBlock(start, bytes, block))
        return nullptr;
    m_upper.numbers[index] = number;
    return block;
}

bool LdReadCache::Read(std::uint64_t offset, void* out, std::size_t count)
{
    if (offset > m_fileSize || count > m_fileSize - offset)
        return false;
    auto* target = static_cast<std::uint8_t*>(out);
    while (count > 0) {
        const std::uint64_t number = offset / kBlockSize;
        if (number >= kNoBlock)
            return false; // past 512 GiB: no container reaches so far
        const std::uint8_t* block = LoadShared(static_cast<BlockNumber>(number), false);
        if (!block)
            return false;
        const std::size_t within = static_cast<std::size_t>(offset % kBlockSize);
        const std::size_t part = std::min(count, kBlockSize - within);
        std::memcpy(target, block + within, part);
        target += part;
        offset += part;
        count -= part;
    }
    return true;
}
