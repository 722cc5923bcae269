#include "toolkit/models/KvOwnedBlock.h"

void KvOwnedBlock::Set(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes)
        size = 0;
    m_bytes.assign(bytes, bytes + size);
}
