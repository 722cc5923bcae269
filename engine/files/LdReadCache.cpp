#include "engine/files/LdReadCache.h"

#include <algorithm>
#include <cstring>
#include <utility>

LdReadCache::LdReadCache(PinnedFile file, std::uint64_t fileSize)
    : m_file(std::move(file))
    , m_fileSize(fileSize)
{
    m_numbers.fill(kNoBlock);
    m_slots.fill(kNoSlot);
}

LdReadCache::LdReadCache(HANDLE file, std::uint64_t fileSize)
    : LdReadCache(PinnedFile(file), fileSize)
{
}

const LdReadCache::Block* LdReadCache::Load(std::uint64_t number)
{
    const std::size_t index = static_cast<std::size_t>(number % kBlockCount);
    if (m_slots[index] == kNoSlot)
        m_slots[index] = static_cast<std::uint8_t>(m_slotsUsed++);
    Block& block = m_blocks[m_slots[index]];
    if (m_numbers[index] == number)
        return &block;
    const std::uint64_t start = number * kBlockSize;
    const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(kBlockSize, m_fileSize - start));
    DWORD bytesRead = 0;
    m_numbers[index] = kNoBlock;
    if (!m_file.ReadAt(start, block.data(), wanted, &bytesRead) || bytesRead != wanted)
        return nullptr;
    m_numbers[index] = number;
    return &block;
}

bool LdReadCache::Read(std::uint64_t offset, void* out, std::size_t count)
{
    if (offset > m_fileSize || count > m_fileSize - offset)
        return false;
    auto* target = static_cast<std::uint8_t*>(out);
    while (count > 0) {
        const Block* block = Load(offset / kBlockSize);
        if (!block)
            return false;
        const std::size_t within = static_cast<std::size_t>(offset % kBlockSize);
        const std::size_t part = std::min(count, kBlockSize - within);
        std::memcpy(target, block->data() + within, part);
        target += part;
        offset += part;
        count -= part;
    }
    return true;
}
