#include "engine/files/PackedFileCursor.h"

#include "engine/text/PackedText.h"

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

bool PackedFileCursor::ReadArray(std::size_t count, std::size_t itemSize,
                                 std::span<const std::uint8_t>& out)
{
    if (itemSize != 0 && count > Remaining() / itemSize)
        return false;
    out = m_bytes.subspan(m_offset, count * itemSize);
    m_offset += out.size();
    return true;
}

void PackedFileCursor::UnpackText(char* out, const char* end)
{
    const std::uint8_t* begin = m_bytes.data() + m_offset;
    const std::uint8_t* in = begin;
    TextUnpack(out, end, in, m_bytes.data() + m_bytes.size(), 0);
    m_offset += static_cast<std::size_t>(in - begin);
}
