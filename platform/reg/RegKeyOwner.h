#pragma once
// RegKeyOwner: the one owner of an open registry key, closed (RegCloseKey) when the owner goes or
// is given another. A null key means none. A predefined root is never held: it is not opened, so
// nothing closes it; code that works on "a root or a key opened under it" borrows the root.

#include "platform/reg/Registry.h"

#include <utility>

class RegKeyOwner {
public:
    RegKeyOwner() = default;
    explicit RegKeyOwner(HKEY key)
        : m_key(key)
    {
    }
    ~RegKeyOwner() { Reset(); }
    RegKeyOwner(RegKeyOwner&& other) noexcept
        : m_key(other.Release())
    {
    }
    RegKeyOwner& operator=(RegKeyOwner&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    RegKeyOwner(const RegKeyOwner&) = delete;
    RegKeyOwner& operator=(const RegKeyOwner&) = delete;

    HKEY Get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }
    // Where RegOpenKeyExW or RegCreateKeyExW writes the key it opens; the key held is closed
    // first, so a failed opening leaves the owner empty.
    PHKEY Out()
    {
        Reset();
        return &m_key;
    }
    // Hands the key over; the owner holds none afterwards.
    HKEY Release() { return std::exchange(m_key, nullptr); }
    // Closes the key held (if any) and holds `key` instead.
    void Reset(HKEY key = nullptr)
    {
        const HKEY previous = std::exchange(m_key, key);
        if (previous && previous != key)
            ::RegCloseKey(previous);
    }

private:
    HKEY m_key = nullptr;
};
