/*
 * Serves a read from a kept one that covers it whole, else from the file, then keeps it. Bytes and
 * piece slots are each reused in turn; a hit changes neither, so age decides what goes, not use.
 */
#include "engine/files/LdRecentReads.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

LdRecentReads::LdRecentReads(PinnedFile file)
    : m_file(std::move(file))
{
}

bool LdRecentReads::Read(std::uint64_t offset, void* out, std::size_t count)
{
    // A sum wrapping past 64 bits could otherwise seem to end inside a piece.
    if (count <= kLargestKept && offset + count >= offset) {
        for (const Piece& piece : m_pieces) {
            if (piece.length != 0 && offset >= piece.offset
                && offset + count <= piece.offset + piece.length) {
                std::memcpy(out, m_ring.get() + piece.at + (offset - piece.offset), count);
                return true;
            }
        }
    }
    DWORD bytesRead = 0;
    if (count > 0xFFFFFFFFu || !m_file.ReadAt(offset, out, static_cast<DWORD>(count), &bytesRead)
        || bytesRead != count)
        return false;
    Keep(offset, out, count);
    return true;
}

void LdRecentReads::Keep(std::uint64_t offset, const void* bytes, std::size_t count)
{
    if (count == 0 || count > kLargestKept)
        return;
    if (!m_ring) {
        m_ring.reset(new (std::nothrow) std::uint8_t[kBytes]);
        // The read itself still succeeds, and the next one tries again.
        if (!m_ring)
            return;
    }
    // Pieces stay contiguous: at 14000, with 2384 bytes left, a 4096-byte read starts at 0.
    if (kBytes - m_nextByte < count)
        m_nextByte = 0;
    // The reads whose bytes the new one takes over give way.
    for (Piece& piece : m_pieces) {
        if (piece.length != 0 && piece.at < m_nextByte + count
            && m_nextByte < piece.at + piece.length)
            piece.length = 0;
    }
    // The slot's old piece is forgotten even if its bytes are intact.
    Piece& piece = m_pieces[m_nextPiece];
    m_nextPiece = (m_nextPiece + 1) % kPieces;
    std::memcpy(m_ring.get() + m_nextByte, bytes, count);
    piece = {offset, static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(m_nextByte)};
    m_nextByte += count;
}
