#pragma once
// A small cache of file blocks for the parts of a container that stay on disk (index cells and
// offset tables opened without the in-memory flags): a lookup costs a few memory reads and one
// positioned read per block missed, not a system call per cell.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/WinTypes.h"

class LdReadCache {
public:
    LdReadCache(HANDLE file, std::uint64_t fileSize);

    // Copies `count` bytes at `offset` into `out`; false when they are not all inside the file
    // or the read fails.
    bool Read(std::uint64_t offset, void* out, std::size_t count);

private:
    // Many small blocks rather than a few large ones: the cells of one key's path lie far
    // apart, and what is worth keeping are the upper levels of the index that every lookup
    // walks through (64 KiB at most a container, as before).
    static constexpr std::size_t kBlockSize = 512;
    static constexpr std::size_t kBlockCount = 128;
    static constexpr std::uint64_t kNoBlock = ~std::uint64_t {0};
    using Block = std::array<std::uint8_t, kBlockSize>;

    const Block* Load(std::uint64_t number);

    HANDLE m_file;
    std::uint64_t m_fileSize;
    // The block numbers apart from the bytes, and the bytes left uninitialised: a block's memory
    // is touched only when a read first needs it, so an open container costs no cache memory.
    std::array<std::uint64_t, kBlockCount> m_numbers;
    std::array<Block, kBlockCount> m_blocks;
};
