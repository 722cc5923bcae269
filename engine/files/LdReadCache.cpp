#include "engine/files/LdReadCache.h"

#include <algorithm>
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

    void Give(std::uint8_t* block, std::size_t size)
    {
        const std::lock_guard lock(m_mutex);
        FreeOf(size).push_back(block);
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

LdReadCache::LdReadCache(PinnedFile file, std::uint64_t fileSize)
    : m_file(std::move(file))
    , m_fileSize(fileSize)
    , m_le32End(std::min<std::uint64_t>(
          fileSize >= 4 ? fileSize - 3 : 0, std::uint64_t {kNoBlock} * kBlockSize))
{
    m_numbers.fill(kNoBlock);
}

LdReadCache::LdReadCache(HANDLE file, std::uint64_t fileSize)
    : LdReadCache(PinnedFile(file), fileSize)
{
}

LdReadCache::~LdReadCache()
{
    GiveBack(m_storage.data(), kBlockCount, kBlockSize);
    GiveBack(m_upper.storage, kUpperBlockCount, kUpperBlockSize);
    if (m_grown)
        GiveBack(m_grown->storage.data(), kGrownBlockCount, kBlockSize);
}

void LdReadCache::GiveBack(std::uint8_t* const* storage, std::size_t count, std::size_t size)
{
    for (std::size_t index = 0; index < count; ++index) {
        if (storage[index])
            Pool().Give(storage[index], size);
    }
}

void LdReadCache::Grow()
{
    std::unique_ptr<GrownPlaces> grown(new (std::nothrow) GrownPlaces);
    if (!grown)
        return; // the places as they are still serve
    grown->numbers.fill(kNoBlock);
    std::size_t used = 0;
    for (std::size_t index = 0; index < kBlockCount; ++index) {
        std::uint8_t*& block = m_storage[index];
        if (!block)
            continue;
        const BlockNumber number = m_numbers[index];
        const std::size_t place = number & (kGrownBlockCount - 1);
        if (number != kNoBlock && !grown->storage[place]) {
            grown->numbers[place] = number;
            grown->storage[place] = block;
            ++used;
        } else {
            Pool().Give(block, kBlockSize);
        }
        block = nullptr;
        m_numbers[index] = kNoBlock;
    }
    m_grown = std::move(grown);
    m_shared = {m_grown->numbers.data(), m_grown->storage.data(), kGrownBlockCount - 1, used};
}

const std::uint8_t* LdReadCache::Load(Places& places, std::size_t size, std::uint64_t number)
{
    if (number >= kNoBlock)
        return nullptr; // past 512 GiB: no container reaches so far
    std::size_t index = static_cast<std::size_t>(number) & places.mask;
    if (places.numbers[index] == number)
        return places.storage[index];
    if (&places == &m_shared && !m_grown && ++m_sharedMisses >= kGrowAfterMisses) {
        Grow();
        index = static_cast<std::size_t>(number) & places.mask;
    }
    std::uint8_t*& block = places.storage[index];
    if (!block) {
        block = Pool().Take(size);
        ++places.used;
    }
    const std::uint64_t start = number * size;
    const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(size, m_fileSize - start));
    DWORD bytesRead = 0;
    places.numbers[index] = kNoBlock;
    if (!m_file.ReadAt(start, block, wanted, &bytesRead) || bytesRead != wanted)
        return nullptr;
    places.numbers[index] = static_cast<BlockNumber>(number);
    return block;
}

bool LdReadCache::Read(std::uint64_t offset, void* out, std::size_t count)
{
    if (offset > m_fileSize || count > m_fileSize - offset)
        return false;
    auto* target = static_cast<std::uint8_t*>(out);
    while (count > 0) {
        const std::uint64_t number = offset / kBlockSize;
        const std::uint8_t* block = Load(m_shared, kBlockSize, number);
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
