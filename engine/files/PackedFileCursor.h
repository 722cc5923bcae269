#pragma once
// A cursor over the data block of a small typed data file (keyboard layouts, language strings):
// every read checks that enough bytes remain, so a damaged block can never lead a read past it.

#include "engine/files/DataFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Opens the typed data file `name` (engine text) through the header reader and returns the whole
// file, header and data block. `dataSizeField` is the header offset of the block's u32 size; at
// most `maxDataBytes` of the block are read. Empty when the file does not open, its data size
// points past its end, or the read fails.
std::optional<std::vector<std::uint8_t>> ReadSmallDataFile(
    const char* name, std::uint16_t type, std::size_t dataSizeField, std::size_t maxDataBytes);

class PackedFileCursor {
public:
    explicit PackedFileCursor(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    std::size_t Remaining() const { return m_bytes.size() - m_offset; }
    bool ReadU8(std::uint8_t& value);
    bool ReadU16(std::uint16_t& value);
    bool ReadU32(std::uint32_t& value);
    // `count` items of `itemSize` bytes; the count is divided, never multiplied, against what
    // remains.
    bool ReadArray(std::size_t count, std::size_t itemSize, std::span<const std::uint8_t>& out);
    // Unpacks one packed text into [out, end) (cut there, always terminated) and moves behind the
    // whole text; a text cut by the end of the block ends there. `initialClass` 0 is the plain
    // class.
    void UnpackText(char* out, const char* end, int initialClass = 0);

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
};
