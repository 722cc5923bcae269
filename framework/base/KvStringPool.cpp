/*
 * Copies texts into large chunks that are linked newest first, so a pooled text is never freed on
 * its own. A copy goes into the first chunk with enough room left, and a new chunk becomes the
 * head when none has it.
 */
#include "framework/base/CKvString.h"

#include "framework/base/KvAlloc.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr std::size_t kChunkUnits = 256000;

// One chunk of the pool; chunks live until the process ends.
struct PoolChunk {
    std::unique_ptr<WCHAR[]> buffer;
    std::size_t capacity;
    std::size_t used;
    std::unique_ptr<PoolChunk> next;
};

std::unique_ptr<PoolChunk>& PoolHead()
{
    static std::unique_ptr<PoolChunk> head;
    return head;
}

} // namespace

const WCHAR* PoolStringDup(const WCHAR* text)
{
    if (!text)
        return nullptr;
    const std::size_t needed = WideLength(text) + 1;
    PoolChunk* chunk = PoolHead().get();
    // used never exceeds capacity, so the subtraction cannot wrap.
    while (chunk && chunk->capacity - chunk->used < needed)
        chunk = chunk->next.get();
    if (!chunk) {
        auto fresh = std::make_unique<PoolChunk>();
        // A text of 300000 units with its terminator gets a chunk of exactly that size.
        fresh->capacity = needed > kChunkUnits ? needed : kChunkUnits;
        fresh->buffer = std::make_unique<WCHAR[]>(fresh->capacity);
        fresh->used = 0;
        // The old head must move into the new chunk first; otherwise the next line would destroy
        // the existing chunks.
        fresh->next = std::move(PoolHead());
        PoolHead() = std::move(fresh);
        chunk = PoolHead().get();
    }
    WCHAR* copy = chunk->buffer.get() + chunk->used;
    std::memcpy(copy, text, needed * sizeof(WCHAR));
    chunk->used += needed;
    return copy;
}

std::size_t PoolChunkCapacityOf(const WCHAR* pooled)
{
    for (const PoolChunk* chunk = PoolHead().get(); chunk; chunk = chunk->next.get()) {
        // std::less orders pointers into different arrays reliably, which the built-in < does not
        // promise.
        const std::less<const WCHAR*> before;
        if (!before(pooled, chunk->buffer.get())
            && before(pooled, chunk->buffer.get() + chunk->capacity))
            return chunk->capacity;
    }
    return 0;
}
