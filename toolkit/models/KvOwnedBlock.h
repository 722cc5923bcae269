#pragma once
// An optional memory block that a model's data object owns, with its size in bytes, so that a
// reader never goes past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KvOwnedBlock {
public:
    // Keeps a copy of size bytes at data; nullptr (or size 0) clears the block.
    void Set(const void* data, std::size_t size);
    // nullptr when there is no block.
    const std::uint8_t* Data() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    // The block read as UTF-16 text: up to its first terminator, never past its end.
    std::u16string Text() const;

private:
    std::vector<std::uint8_t> m_bytes;
};
