/*
 * Copies raw bytes into an owned buffer and reads them back as UTF-16, dropping an odd last byte:
 * 5 bytes give at most 2 units.
 */
#include "toolkit/models/KvOwnedBlock.h"

#include <cstring>

void KvOwnedBlock::Set(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes)
        size = 0;
    m_bytes.assign(bytes, bytes + size);
}

std::u16string KvOwnedBlock::Text() const
{
    std::u16string text(m_bytes.size() / sizeof(char16_t), u'\0');
    if (!text.empty())
        std::memcpy(text.data(), m_bytes.data(), text.size() * sizeof(char16_t));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}
