/*
 * Keeps memory blocks in one process-wide table, keyed by handle values that are numbers rather
 * than addresses. Each call looks its handle up under the table's mutex, so an unknown or freed
 * handle is noticed before any memory is touched. The allocation flags are ignored.
 */
#include "platform/shell/GlobalMemory.h"

#include "platform/base/WinError.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Blocks {
    std::mutex mutex;
    std::map<std::uintptr_t, std::vector<std::uint8_t>> blocks;
    std::uintptr_t next = 0x10000;
};

// The table is never destroyed, so calls made while static objects are torn down at exit still
// find it.
Blocks& Table()
{
    static Blocks* table = new Blocks;
    return *table;
}

// The caller must hold the mutex. The result stays valid while other blocks come and go, since a
// map does not move its elements.
std::vector<std::uint8_t>* Find(HGLOBAL memory)
{
    const auto found = Table().blocks.find(reinterpret_cast<std::uintptr_t>(memory));
    return found == Table().blocks.end() ? nullptr : &found->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    Blocks& table = Table();
    std::lock_guard lock(table.mutex);
    const std::uintptr_t value = table.next;
    table.next += 16; // values are never reused
    // Every block is zeroed; one spare byte keeps an empty block's pointer valid.
    std::vector<std::uint8_t>& block = table.blocks[value];
    block.reserve(bytes + 1);
    block.assign(bytes, 0);
    return reinterpret_cast<HGLOBAL>(value);
}

LPVOID GlobalLock(HGLOBAL memory)
{
    std::lock_guard lock(Table().mutex);
    std::vector<std::uint8_t>* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The pointer is used after the mutex is released; it holds until GlobalFree because a block
    // is never resized.
    return block->data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard lock(Table().mutex);
    if (!Find(memory))
        SetLastError(ERROR_INVALID_HANDLE);
    return FALSE; // no lock count: the block is never moved
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    std::lock_guard lock(Table().mutex);
    const std::vector<std::uint8_t>* block = Find(memory);
    // An empty block and an unknown handle both give 0, and no last error is set.
    return block ? block->size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    std::lock_guard lock(Table().mutex);
    if (Table().blocks.erase(reinterpret_cast<std::uintptr_t>(memory)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}

HGLOBAL GlobalFromBytes(std::span<const std::uint8_t> bytes)
{
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(GlobalLock(memory)));
    return memory;
}
