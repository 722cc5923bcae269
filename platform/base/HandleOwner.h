#pragma once
// HandleOwner<Handle, Free>: the one owner of a handle whose "none" is null, given back through
// Free (a type whose call operator takes the handle) when the owner goes or is given another.
// The scope types of the platform's pointer-like handles are made from it (GdiOwner,
// RegKeyOwner).

#include <utility>

template <typename Handle, typename Free> class HandleOwner {
public:
    HandleOwner() = default;
    explicit HandleOwner(Handle handle)
        : m_handle(handle)
    {
    }
    ~HandleOwner() { Reset(); }
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    HandleOwner(HandleOwner&& other) noexcept
        : m_handle(other.Release())
    {
    }
    HandleOwner& operator=(HandleOwner&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Where a call that opens or makes a handle writes it; the handle held is given back first,
    // so a failed call leaves the owner empty.
    Handle* Out()
    {
        Reset();
        return &m_handle;
    }
    // Hands the handle over; the owner holds none afterwards.
    Handle Release() { return std::exchange(m_handle, nullptr); }
    // Gives back the handle held (if any) and holds `handle` instead.
    void Reset(Handle handle = nullptr)
    {
        const Handle previous = std::exchange(m_handle, handle);
        if (previous && previous != handle)
            Free {}(previous);
    }

private:
    Handle m_handle = nullptr;
};
