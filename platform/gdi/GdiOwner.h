#pragma once
// Owners for GDI objects and DC states. `GdiOwner<H>` deletes the object it holds (a region,
// brush, pen, font or bitmap) when it goes out of scope or is given another; `SavedDc` saves a
// DC's state and restores it at the end of its scope.

#include "platform/gdi/Gdi.h"

#include <utility>

template <typename Handle> class GdiOwner {
public:
    GdiOwner() = default;
    explicit GdiOwner(Handle handle)
        : m_handle(handle)
    {
    }
    ~GdiOwner() { Reset(); }
    GdiOwner(const GdiOwner&) = delete;
    GdiOwner& operator=(const GdiOwner&) = delete;
    GdiOwner(GdiOwner&& other) noexcept
        : m_handle(other.Release())
    {
    }
    GdiOwner& operator=(GdiOwner&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Deletes the object held and holds `handle` instead.
    void Reset(Handle handle = nullptr)
    {
        const Handle previous = std::exchange(m_handle, handle);
        if (previous && previous != handle)
            ::DeleteObject(previous);
    }
    // Gives the object up without deleting it.
    Handle Release() { return std::exchange(m_handle, nullptr); }

private:
    Handle m_handle = nullptr;
};

using RegionOwner = GdiOwner<HRGN>;
using BrushOwner = GdiOwner<HBRUSH>;
using PenOwner = GdiOwner<HPEN>;

// Saves the DC's state (selected objects, clip, modes, colours) and restores it when destroyed.
class SavedDc {
public:
    explicit SavedDc(HDC dc)
        : m_dc(dc)
        , m_saved(dc ? ::SaveDC(dc) : 0)
    {
    }
    ~SavedDc()
    {
        if (m_saved > 0)
            ::RestoreDC(m_dc, m_saved);
    }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

private:
    HDC m_dc;
    int m_saved;
};
