#pragma once
// A small cache of file blocks for the parts of a container that stay on disk (index cells and
// offset tables opened without the in-memory flags): a lookup costs a few memory reads and one
// positioned read per block missed, not a system call per cell.

#include <array>
#include <cstddef>
#include <cstdint>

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
        return ReadLe32In<kBlockSize>(0, kBlockCount, offset, value);
    }
    // The same through places of their own, for the cells of the index's upper levels: every
    // lookup walks through them, while the deeper cells, most read once, would push them out of
    // the shared places.
    bool ReadUpperLe32(std::uint64_t offset, std::uint32_t& value)
    {
        return ReadLe32In<kUpperBlockSize>(kBlockCount, kUpperBlockCount, offset, value);
    }

    // The blocks' storage used so far, in bytes: it grows with the places used, up to the
    // whole cache.
    std::size_t BytesUsed() const
    {
        return m_placesUsed * kBlockSize + m_upperPlacesUsed * kUpperBlockSize;
    }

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

private:
    // A place's block number (a container's offsets are 32-bit, so its blocks number far fewer
    // than this): four bytes a place, so that the twelve caches of a set share fewer pages.
    using BlockNumber = std::uint32_t;
    static constexpr BlockNumber kNoBlock = ~BlockNumber {0};

    // The value through the `count` places from `first` on, whose blocks are `size` bytes.
    template <std::size_t size>
    bool ReadLe32In(
        std::size_t first, std::size_t count, std::uint64_t offset, std::uint32_t& value)
    {
        const std::uint64_t number = offset / size;
        const std::size_t within = static_cast<std::size_t>(offset % size);
        const std::size_t index = first + static_cast<std::size_t>(number % count);
        if (within <= size - 4 && offset < m_le32End) {
            if (m_numbers[index] == number) {
                value = LoadLe32(m_storage[index] + within);
                return true;
            }
            const std::uint8_t* block = Load(number, index);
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
    // Block `number` in place `index`, read when the place holds another.
    const std::uint8_t* Load(std::uint64_t number, std::size_t index);
    // The size of the blocks of place `index`.
    static constexpr std::size_t SizeOf(std::size_t index)
    {
        return index < kBlockCount ? kBlockSize : kUpperBlockSize;
    }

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
    std::size_t m_placesUsed = 0;
    std::size_t m_upperPlacesUsed = 0;
};
