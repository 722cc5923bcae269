#include "engine/files/LdReadCache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The blocks of every container's cache, carved from chunks in the order they are first asked
// for; a block given back is handed out again before the chunks grow. The chunks stay until the
// process ends: the pool never holds more than the most blocks in use at once.
class BlockPool {
public:
    std::uint8_t* Take()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            std::uint8_t* block = m_free.back();
            m_free.pop_back();
            return block;
        }
        if (m_chunks.empty() || m_nextInChunk == kBlocksPerChunk) {
            m_chunks.push_back(
                std::make_unique_for_overwrite<std::uint8_t[]>(kBlocksPerChunk * kBlock));
            m_nextInChunk = 0;
        }
        return m_chunks.back().get() + kBlock * m_nextInChunk++;
    }

    void Give(std::uint8_t* block)
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(block);
    }

private:
    static constexpr std::size_t kBlock = LdReadCache::kBlockSize;
    // 32 KiB a chunk: the first lookup in a large set uses a few dozen blocks.
    static constexpr std::size_t kBlocksPerChunk = 64;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::size_t m_nextInChunk = 0;
    std::vector<std::uint8_t*> m_free;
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
    , m_le32End(fileSize >= 4 ? fileSize - 3 : 0)
{
    m_numbers.fill(kNoBlock);
}

LdReadCache::LdReadCache(HANDLE file, std::uint64_t fileSize)
    : LdReadCache(PinnedFile(file), fileSize)
{
}

LdReadCache::~LdReadCache()
{
    for (std::uint8_t* block : m_storage) {
        if (block)
            Pool().Give(block);
    }
}

const std::uint8_t* LdReadCache::Load(std::uint64_t number, std::size_t index)
{
    if (!m_storage[index]) {
        m_storage[index] = Pool().Take();
        ++m_placesUsed;
    }
    std::uint8_t* block = m_storage[index];
    if (m_numbers[index] == number)
        return block;
    const std::uint64_t start = number * kBlockSize;
    const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(kBlockSize, m_fileSize - start));
    DWORD bytesRead = 0;
    m_numbers[index] = kNoBlock;
    if (!m_file.ReadAt(start, block, wanted, &bytesRead) || bytesRead != wanted)
        return nullptr;
    m_numbers[index] = number;
    return block;
}

bool LdReadCache::Read(std::uint64_t offset, void* out, std::size_t count)
{
    if (offset > m_fileSize || count > m_fileSize - offset)
        return false;
    auto* target = static_cast<std::uint8_t*>(out);
    while (count > 0) {
        const std::uint64_t number = offset / kBlockSize;
        const std::uint8_t* block = Load(number, static_cast<std::size_t>(number % kBlockCount));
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
