#pragma once

#include <cstddef>

// The memory a container's read cache may keep beyond its first places (engine/files/
// LdReadCache.h): its grown places draw from it, so a container keeps at most this much.
class LdReadBudget {
public:
    // On the FreeDict set (twelve containers, 11,000 typed words), 88 KiB a container: the
    // window and five ways of places.
    static constexpr std::size_t kContainerBytes = 88 * 1024;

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
