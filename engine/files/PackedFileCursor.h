#pragma once
// A cursor over the data block of a small typed data file (keyboard layouts, language strings):
// every read checks that enough bytes remain, so a damaged block can never lead a read past it.

#include <cstddef>
#include <cstdint>
#include <span>

inline std::uint16_t LoadLe16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t LoadLe32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

class PackedFileCursor {
public:
    explicit PackedFileCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Remaining() const { return m_bytes.size() - m_offset; }
    bool ReadU8(std::uint8_t& value);
    bool ReadU16(std::uint16_t& value);
    // `count` items of `itemSize` bytes; the count is divided, never multiplied, against what
    // remains.
    bool ReadArray(std::size_t count, std::size_t itemSize, std::span<const std::uint8_t>& out);
    // Unpacks one packed text into [out, end) (cut there, always terminated) and moves behind the
    // whole text; a text cut by the end of the block ends there.
    void UnpackText(char* out, const char* end);

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
};
