/*
 * Wraps one pixman region32 per object and keeps it initialised from constructor to destructor, so
 * each method can pass it straight to pixman. The set operations write their result back into the
 * object's own region, while the queries leave it alone and hand out half-open RECTs converted
 * from pixman's boxes. Rectangles without pixels are filtered out before they reach pixman.
 */
#include "platform/gdi/PixelRegion.h"

#include <utility>

namespace {

RECT ToRect(const pixman_box32_t& box)
{
    return RECT{box.x1, box.y1, box.x2, box.y2};
}

} // namespace

PixelRegion::PixelRegion()
{
    pixman_region32_init(&m_region);
}

PixelRegion::PixelRegion(const RECT& rect)
{
    // An inverted rectangle becomes the empty region too, so the sizes below are above zero.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        pixman_region32_init(&m_region);
        return;
    }
    // Unsigned subtraction keeps the size right where a signed one would overflow: left
    // -2000000000 and right 2000000000 give 4000000000.
    pixman_region32_init_rect(&m_region, rect.left, rect.top,
                              unsigned(rect.right) - unsigned(rect.left),
                              unsigned(rect.bottom) - unsigned(rect.top));
}

PixelRegion::PixelRegion(const PixelRegion& other)
{
    // pixman_region32_copy may reuse or free the destination's storage, so the destination has to
    // be a valid region first.
    pixman_region32_init(&m_region);
    pixman_region32_copy(&m_region, const_cast<pixman_region32_t*>(&other.m_region));
}

PixelRegion::PixelRegion(PixelRegion&& other) noexcept : PixelRegion()
{
    // The delegated constructor made this an empty region, so after the swap the moved-from object
    // is empty and can still be destroyed.
    std::swap(m_region, other.m_region);
}

PixelRegion& PixelRegion::operator=(const PixelRegion& other)
{
    if (this != &other)
        pixman_region32_copy(&m_region, const_cast<pixman_region32_t*>(&other.m_region));
    return *this;
}

PixelRegion& PixelRegion::operator=(PixelRegion&& other) noexcept
{
    // The old contents go to `other` and are released by its destructor.
    std::swap(m_region, other.m_region);
    return *this;
}

PixelRegion::~PixelRegion()
{
    pixman_region32_fini(&m_region);
}

PixelRegion PixelRegion::FromRects(std::span<const RECT> rects)
{
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const RECT& rect : rects) {
        if (rect.right > rect.left && rect.bottom > rect.top)
            boxes.push_back(pixman_box32_t{rect.left, rect.top, rect.right, rect.bottom});
    }
    PixelRegion region;
    if (!boxes.empty()) {
        // The default constructor has already initialised this region, so it is finished before it
        // is set up a second time from the boxes.
        pixman_region32_fini(&region.m_region);
        pixman_region32_init_rects(&region.m_region, boxes.data(), int(boxes.size()));
    }
    return region;
}

bool PixelRegion::IsEmpty() const
{
    return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&m_region));
}

int PixelRegion::Kind() const
{
    // Counts bands, not the rectangles put in: two that join into one larger rectangle count as 1,
    // an L shape as 2.
    const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&m_region));
    if (count == 0)
        return NULLREGION;
    return count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT PixelRegion::Bounds() const
{
    // Gives fixed zeros, as pixman's extents of an empty region may still carry a position.
    if (IsEmpty())
        return RECT{0, 0, 0, 0};
    return ToRect(*pixman_region32_extents(const_cast<pixman_region32_t*>(&m_region)));
}

std::vector<RECT> PixelRegion::Rects() const
{
    int count = 0;
    // The array belongs to the region, so its boxes are copied out and the result survives later
    // changes.
    const pixman_box32_t* boxes =
        pixman_region32_rectangles(const_cast<pixman_region32_t*>(&m_region), &count);
    std::vector<RECT> rects;
    rects.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        rects.push_back(ToRect(boxes[i]));
    return rects;
}

bool PixelRegion::Contains(int x, int y) const
{
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&m_region), x, y,
                                          nullptr) != 0;
}

bool PixelRegion::Overlaps(const RECT& rect) const
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
    // Partial and full containment both count as an overlap.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&m_region), &box) !=
           PIXMAN_REGION_OUT;
}

bool PixelRegion::Equals(const PixelRegion& other) const
{
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&m_region),
                                 const_cast<pixman_region32_t*>(&other.m_region)) != 0;
}

void PixelRegion::Translate(int dx, int dy)
{
    pixman_region32_translate(&m_region, dx, dy);
}

void PixelRegion::Intersect(const PixelRegion& other)
{
    pixman_region32_intersect(&m_region, &m_region,
                              const_cast<pixman_region32_t*>(&other.m_region));
}

void PixelRegion::Intersect(const RECT& rect)
{
    Intersect(PixelRegion(rect));
}

void PixelRegion::Unite(const PixelRegion& other)
{
    pixman_region32_union(&m_region, &m_region, const_cast<pixman_region32_t*>(&other.m_region));
}

void PixelRegion::Subtract(const PixelRegion& other)
{
    pixman_region32_subtract(&m_region, &m_region,
                             const_cast<pixman_region32_t*>(&other.m_region));
}

void PixelRegion::Xor(const PixelRegion& other)
{
    // The result is (other - this) united with (this - other). The first half must be computed
    // before Subtract(other) overwrites this object. Columns 0..10 and 5..15 give 10..15 and 0..5.
    PixelRegion otherMinusThis = other;
    otherMinusThis.Subtract(*this);
    Subtract(other);
    Unite(otherMinusThis);
}
