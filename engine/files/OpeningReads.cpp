/*
 * Serves reads at file offsets from one block of bytes held in memory and falls back to a
 * positioned file read when a request is not wholly inside it.
 */
#include "engine/files/OpeningReads.h"

#include <cstring>
#include <new>

namespace {

bool ReadFromFile(const PinnedFile& file, std::uint64_t offset, void* out, std::size_t count)
{
    DWORD bytesRead = 0;
    return file.ReadAt(offset, out, static_cast<DWORD>(count), &bytesRead) && bytesRead == count;
}

} // namespace

void OpeningReads::ReadAhead(std::uint64_t at, std::uint64_t end)
{
    m_ahead.clear();
    m_span = {};
    // The length must fit the DWORD that ReadFromFile passes on.
    if (end <= at || end - at > 0xFFFFFFFFu)
        return;
    try {
        m_ahead.resize(static_cast<std::size_t>(end - at));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!ReadFromFile(m_file, at, m_ahead.data(), m_ahead.size()))
        m_ahead.clear();
    m_aheadAt = at;
    m_span = m_ahead;
}

void OpeningReads::Keep(std::uint64_t at, std::span<const std::uint8_t> bytes)
{
    m_ahead.clear();
    m_aheadAt = at;
    m_span = bytes;
}

bool OpeningReads::Read(std::uint64_t offset, void* out, std::size_t count) const
{
    // Subtracting instead of adding offset and count keeps huge values from wrapping. With 100
    // bytes held from 1000, a read of 20 at 1090 finds 10 left and goes to the file whole.
    if (offset >= m_aheadAt && offset - m_aheadAt <= m_span.size()
        && count <= m_span.size() - (offset - m_aheadAt)) {
        if (count > 0)
            std::memcpy(out, m_span.data() + (offset - m_aheadAt), count);
        return true;
    }
    return count == 0 || ReadFromFile(m_file, offset, out, count);
}
