#pragma once
// Owners for GDI objects and DC states. `GdiOwner<H>` deletes the object it holds (a region,
// brush, pen, font or bitmap) when it goes out of scope or is given another; `SavedDc` saves a
// DC's state and restores it at the end of its scope.

#include "platform/base/HandleOwner.h"
#include "platform/gdi/Gdi.h"


struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};

template <typename Handle> using GdiOwner = HandleOwner<Handle, GdiObjectDeleter>;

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
