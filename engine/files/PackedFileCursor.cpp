/*
 * Loads a small data file into one buffer and steps through such bytes with a bounds-checked
 * cursor. ReadSmallDataFile checks the size stated in the header against the real file size before
 * it reads the block. The cursor's reads advance one shared offset, and a number or array read
 * that fails leaves it where it was.
 */
#include "engine/files/PackedFileCursor.h"

#include "engine/files/DataFile.h"
#include "engine/text/PackedText.h"
#include "platform/base/Handle.h"
#include "platform/fs/FileApi.h"

#include <algorithm>

std::optional<std::vector<std::uint8_t>> ReadSmallDataFile(
    const char* name, std::uint16_t type, std::size_t dataSizeField, std::size_t maxDataBytes)
{
    std::vector<std::uint8_t> file(kDataFileHeaderSize);
    HANDLE handle = LdOpenFile(file.data(), name, type);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    DWORD sizeHigh = 0;
    const DWORD sizeLow = GetFileSize(handle, &sizeHigh);
    const std::uint64_t fileSize = (std::uint64_t {sizeHigh} << 32) | sizeLow;
    const std::uint32_t dataSize = LoadLe32(file.data() + dataSizeField);
    // The order matters: the header size is subtracted only once the file is known to be at least
    // that long, so the unsigned difference cannot wrap.
    bool ok = sizeLow != INVALID_FILE_SIZE && fileSize >= kDataFileHeaderSize
        && dataSize <= fileSize - kDataFileHeaderSize;
    if (ok) {
        const std::size_t toRead = std::min<std::size_t>(dataSize, maxDataBytes);
        file.resize(kDataFileHeaderSize + toRead);
        ok = toRead == 0
            || LdReadRecords(handle, file.data() + kDataFileHeaderSize, 1, toRead) == 1;
    }
    CloseHandle(handle);
    if (!ok)
        return std::nullopt;
    return file;
}

bool PackedFileCursor::ReadU8(std::uint8_t& value)
{
    if (Remaining() < 1)
        return false;
    value = m_bytes[m_offset++];
    return true;
}

bool PackedFileCursor::ReadU16(std::uint16_t& value)
{
    if (Remaining() < 2)
        return false;
    value = LoadLe16(m_bytes.data() + m_offset);
    m_offset += 2;
    return true;
}

bool PackedFileCursor::ReadU32(std::uint32_t& value)
{
    if (Remaining() < 4)
        return false;
    value = LoadLe32(m_bytes.data() + m_offset);
    m_offset += 4;
    return true;
}

bool PackedFileCursor::ReadArray(
    std::size_t count, std::size_t itemSize, std::span<const std::uint8_t>& out)
{
    // With 18 bytes left and items of 4, 18 / 4 allows 4 items, so a count of 5 fails and the
    // product below cannot overflow. An item size of 0 skips the division and yields an empty
    // span.
    if (itemSize != 0 && count > Remaining() / itemSize)
        return false;
    out = m_bytes.subspan(m_offset, count * itemSize);
    m_offset += out.size();
    return true;
}

void PackedFileCursor::UnpackText(char* out, const char* end, int initialClass)
{
    const std::uint8_t* begin = m_bytes.data() + m_offset;
    const std::uint8_t* in = begin;
    TextUnpack(out, end, in, m_bytes.data() + m_bytes.size(), static_cast<unsigned>(initialClass));
    // TextUnpack moves `in` past what it consumed, and the difference becomes the cursor's step.
    m_offset += static_cast<std::size_t>(in - begin);
}
