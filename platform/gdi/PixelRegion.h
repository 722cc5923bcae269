#pragma once
// A set of pixels as banded rectangles (pixman's region32), the algebra behind HRGN, clip regions
// and window visibility. A value type: copies are deep.

#include "platform/gdi/GdiTypes.h"

#include <pixman.h>

#include <span>
#include <vector>

class PixelRegion {
public:
    PixelRegion();
    explicit PixelRegion(const RECT& rect);
    PixelRegion(const PixelRegion& other);
    PixelRegion(PixelRegion&& other) noexcept;
    PixelRegion& operator=(const PixelRegion& other);
    PixelRegion& operator=(PixelRegion&& other) noexcept;
    ~PixelRegion();

    // Empty rectangles are dropped; the rest may overlap.
    static PixelRegion FromRects(std::span<const RECT> rects);

    bool IsEmpty() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    RECT Bounds() const;
    std::vector<RECT> Rects() const;
    bool Contains(int x, int y) const;
    bool Overlaps(const RECT& rect) const;
    bool Equals(const PixelRegion& other) const;

    void Translate(int dx, int dy);
    void Intersect(const PixelRegion& other);
    void Intersect(const RECT& rect);
    void Unite(const PixelRegion& other);
    void Subtract(const PixelRegion& other);
    void Xor(const PixelRegion& other);

    const pixman_region32_t* Raw() const { return &m_region; }

private:
    pixman_region32_t m_region;
};
