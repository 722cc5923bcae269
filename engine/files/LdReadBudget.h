#pragma once

#include <cstddef>

// The memory a container's reads may keep beyond its first places: the read cache's grown places
// and the ring of recent item reads (engine/files/LdRecentReads.h) draw from it, so a container
// keeps at most this much whichever of them its lookups use.
class LdReadBudget {
public:
    // On the FreeDict set (twelve containers, 11,000 typed words), 84 KiB a container: the
    // headword containers grow five ways of places and their window, the full-text ones four
    // beside a 16 KiB ring (a way spared about twice the reads a ring of its size did).
    static constexpr std::size_t kContainerBytes = 84 * 1024;

    explicit LdReadBudget(std::size_t bytes = kContainerBytes)
        : m_left(bytes)
    {
    }
    std::size_t Left() const { return m_left; }
    // False, taking nothing, when fewer than `bytes` are left.
    bool Take(std::size_t bytes)
    {
        if (bytes > m_left)
            return false;
        m_left -= bytes;
        return true;
    }
    void Give(std::size_t bytes) { m_left += bytes; }

private:
    std::size_t m_left;
};
