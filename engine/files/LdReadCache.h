#pragma once
// A small cache of file blocks for the parts of a container that stay on disk (index cells and
// offset tables opened without the in-memory flags): a lookup costs a few memory reads and one
// positioned read per block missed, not a system call per cell.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/files/DataFileFormat.h"
#include "platform/base/WinTypes.h"
#include "platform/fs/PinnedFile.h"

class LdReadCache {
public:
    // Reads through the pin: a block missed costs one positioned read, not a handle lookup.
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
    bool ReadLe32(std::uint64_t offset, std::uint32_t& value)
    {
        return ReadLe32In<kBlockSize>(m_shared, offset, value);
    }
    // The same through places of their own, for the cells of the index's upper levels: every
    // lookup walks through them, while the deeper cells, most read once, would push them out of
    // the shared places.
    bool ReadUpperLe32(std::uint64_t offset, std::uint32_t& value)
    {
        return ReadLe32In<kUpperBlockSize>(m_upper, offset, value);
    }

    // The blocks' storage used so far, in bytes: it grows with the places used, up to the
    // whole cache.
    std::size_t BytesUsed() const
    {
        return m_shared.used * kBlockSize + m_upper.used * kUpperBlockSize;
    }
    // The shared places there are now: kBlockCount, or kGrownBlockCount once grown.
    std::size_t SharedPlaces() const { return m_shared.mask + 1; }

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
    // A container read query after query (its shared places missed this often; a first lookup,
    // even of a long sentence, misses at most about 130 times in one container) gets this many
    // shared places, 128 KiB at most: the deep cells of the words asked again (common words,
    // other forms of the same words) then stay, where 32 places lost them even within one long
    // query. On the FreeDict set, 11,000 typed words: 86 -> 70 positioned reads a query.
    static constexpr std::size_t kGrowAfterMisses = 512;
    static constexpr std::size_t kGrownBlockCount = 1024;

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
    // The shared places once grown, in one allocation.
    struct GrownPlaces {
        std::array<BlockNumber, kGrownBlockCount> numbers;
        std::array<std::uint8_t*, kGrownBlockCount> storage {};
    };

    // The value through `places`, whose blocks are `size` bytes.
    template <std::size_t size>
    bool ReadLe32In(Places& places, std::uint64_t offset, std::uint32_t& value)
    {
        const std::uint64_t number = offset / size;
        const std::size_t within = static_cast<std::size_t>(offset % size);
        const std::size_t index = static_cast<std::size_t>(number) & places.mask;
        if (within <= size - 4 && offset < m_le32End) {
            if (places.numbers[index] == number) {
                value = LoadLe32(places.storage[index] + within);
                return true;
            }
            const std::uint8_t* block = Load(places, size, number);
            if (!block)
                return false;
            value = LoadLe32(block + within);
            return true;
        }
        std::uint8_t bytes[4];
        if (!Read(offset, bytes, 4))
            return false;
        value = LoadLe32(bytes);
        return true;
    }
    // Block `number` of `size` bytes through `places`, read when its place holds another.
    const std::uint8_t* Load(Places& places, std::size_t size, std::uint64_t number);
    // The shared places become kGrownBlockCount, keeping the blocks held where they can.
    void Grow();
    // Gives back the storage of `count` places.
    static void GiveBack(std::uint8_t* const* storage, std::size_t count, std::size_t size);

    PinnedFile m_file;
    std::uint64_t m_fileSize;
    // The offsets below this one have four bytes of the file from them on (0 for a file
    // shorter than four bytes), and a block number below kNoBlock.
    std::uint64_t m_le32End;
    // A block number has one place among the shared ones and one among the upper levels' (its
    // number modulo their count; a block may be held in both); a place gets its storage
    // when first used, from one pool that every container's cache shares (given back when the
    // cache goes). The bytes are left uninitialised, so memory is touched only as far as blocks
    // are used: the few blocks of a first lookup, in whichever containers, share a few pages
    // instead of lying a page or more apart, and an open container costs no block memory.
    std::array<BlockNumber, kBlockCount + kUpperBlockCount> m_numbers;
    std::array<std::uint8_t*, kBlockCount + kUpperBlockCount> m_storage {};
    Places m_shared {m_numbers.data(), m_storage.data(), kBlockCount - 1};
    Places m_upper {
        m_numbers.data() + kBlockCount, m_storage.data() + kBlockCount, kUpperBlockCount - 1};
    std::size_t m_sharedMisses = 0;
    std::unique_ptr<GrownPlaces> m_grown;
};
