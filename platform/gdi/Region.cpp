// Region handles over PixelRegion, and the round-rectangle rasterisation.
#include "platform/gdi/Gdi.h"

#include "platform/base/WinError.h"
#include "platform/gdi/GdiObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// With coordinates held to plus or minus 134217728, a width is at most 268435456, so differences
// and small sums fit in int.
constexpr int kCoordinateLimit = 1 << 27;

int Clamp(long long value)
{
    return int(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}

// Accepts the corners in either order: (10,10,0,0) becomes (0,0,10,10). Clamping after ordering
// keeps left <= right and top <= bottom.
RECT Normalised(int left, int top, int right, int bottom)
{
    RECT rect{Clamp(std::min(left, right)), Clamp(std::min(top, bottom)),
              Clamp(std::max(left, right)), Clamp(std::max(top, bottom))};
    return rect;
}

// Moves the region into a new object and gives that object up to RegisterAs, which answers the
// handle.
HRGN MakeRegion(PixelRegion region)
{
    auto object = std::make_unique<RegionObject>();
    object->region = std::move(region);
    return RegisterAs<HRGN>(std::move(object));
}

RegionObject* FindRegion(HRGN region)
{
    return FindGdiObjectOf<RegionObject>(region);
}

// The pixel rows of a rectangle whose corners are cut by quarter ellipses of the given size,
// as runs merged into bands. The shape covers left..right-1 and top..bottom-1: like the outline
// a pen draws for the same rectangle, it leaves the right column and bottom row out.
PixelRegion RoundRectShape(RECT box, int ellipseWidth, int ellipseHeight)
{
    const int width = box.right - box.left - 1;
    const int height = box.bottom - box.top - 1;
    // A box one pixel wide or high has nothing left once the last column and row are taken off.
    if (width <= 0 || height <= 0)
        return PixelRegion();
    // The sign of the ellipse size is ignored, and a size beyond the shape is cut to it, so the
    // corner curves meet at most in the middle.
    ellipseWidth = std::clamp(std::abs(ellipseWidth), 0, width);
    ellipseHeight = std::clamp(std::abs(ellipseHeight), 0, height);
    // An ellipse under 2 pixels in either direction rounds nothing, so the plain rectangle is
    // enough.
    if (ellipseWidth < 2 || ellipseHeight < 2)
        return PixelRegion(RECT{box.left, box.top, box.left + width, box.top + height});
    const double radiusX = ellipseWidth / 2.0;
    const double radiusY = ellipseHeight / 2.0;
    std::vector<RECT> rows;
    rows.reserve(std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Each row is measured at its middle. `fromCorner` is its distance past the centre line of
        // the nearer corner ellipses and stays 0 in the straight part between them.
        const double centre = y + 0.5;
        double fromCorner = 0;
        if (centre < radiusY)
            fromCorner = radiusY - centre;
        else if (centre > height - radiusY)
            fromCorner = centre - (height - radiusY);
        int inset = 0;
        if (fromCorner > 0) {
            // The ellipse is radiusX * sqrt(1 - ratio * ratio) wide on each side at this height,
            // and the inset is the rest of radiusX. A circle in a 10 by 10 box has width 9 and
            // radii 4.5: row 0 is 4 from the centre line, the inset is 2.44, rounded to 2, and the
            // row covers columns 2..6. The min keeps the square root's argument from going below
            // 0.
            const double ratio = std::min(1.0, fromCorner / radiusY);
            inset = int(std::lround(radiusX - radiusX * std::sqrt(1.0 - ratio * ratio)));
        }
        const RECT row{box.left + inset, box.top + y, box.left + width - inset, box.top + y + 1};
        // Rows with the same edges extend the previous band. In that circle rows 2 to 6 all have
        // inset 0 and become one rectangle.
        if (!rows.empty() && rows.back().left == row.left && rows.back().right == row.right &&
            rows.back().bottom == row.top)
            rows.back().bottom = row.bottom;
        else
            rows.push_back(row);
    }
    return PixelRegion::FromRects(rows);
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return MakeRegion(PixelRegion(Normalised(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight)
{
    return MakeRegion(
        RoundRectShape(Normalised(left, top, right, bottom), ellipseWidth, ellipseHeight));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    const RECT box = Normalised(left, top, right, bottom);
    // The ellipse size is the whole box, one more than the shape covers; RoundRectShape cuts it
    // down, so the four quarters meet and no straight side is forced in.
    return MakeRegion(RoundRectShape(box, box.right - box.left, box.bottom - box.top));
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    RegionObject* target = FindRegion(destination);
    const RegionObject* a = FindRegion(first);
    const RegionObject* b = FindRegion(second);
    // RGN_COPY uses only the first region, so the second handle may be null for it. On failure the
    // destination keeps its contents.
    if (!target || !a || (mode != RGN_COPY && !b) || mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // Works on a copy, so the destination may be the same region as either operand.
    PixelRegion result = a->region;
    switch (mode) {
    case RGN_AND:
        result.Intersect(b->region);
        break;
    case RGN_OR:
        result.Unite(b->region);
        break;
    case RGN_XOR:
        result.Xor(b->region);
        break;
    case RGN_DIFF:
        result.Subtract(b->region);
        break;
    // RGN_COPY: the result already equals the first region.
    default:
        break;
    }
    target->region = std::move(result);
    return target->region.Kind();
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    RegionObject* object = FindRegion(region);
    if (!object)
        return ERROR;
    // The shift is limited by the bounds of the whole region, so the shape moves as one piece and
    // is not squashed at the limit. With a right edge of 134217720, a dx of 100 becomes 8.
    const RECT bounds = object->region.Bounds();
    // Keep every coordinate inside the limits, as the region's makers do.
    dx = int(std::clamp<long long>(dx, -kCoordinateLimit - (long long)bounds.left,
                                   kCoordinateLimit - (long long)bounds.right));
    dy = int(std::clamp<long long>(dy, -kCoordinateLimit - (long long)bounds.top,
                                   kCoordinateLimit - (long long)bounds.bottom));
    object->region.Translate(dx, dy);
    return object->region.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const RegionObject* object = FindRegion(region);
    return object && object->region.Contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    const RegionObject* object = FindRegion(region);
    if (!object || !rect)
        return FALSE;
    // The corners may come in any order. One shared pixel is enough; touching edges are not.
    return object->region.Overlaps(Normalised(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL EqualRgn(HRGN first, HRGN second)
{
    const RegionObject* a = FindRegion(first);
    const RegionObject* b = FindRegion(second);
    // A handle that finds no region makes the answer FALSE, even when both handles are the same.
    return a && b && a->region.Equals(b->region);
}

int GetRgnBox(HRGN region, RECT* box)
{
    const RegionObject* object = FindRegion(region);
    if (!object || !box)
        return ERROR;
    *box = object->region.Bounds();
    return object->region.Kind();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    RegionObject* object = FindRegion(region);
    if (!object)
        return FALSE;
    // Replaces the contents of the existing object, so the handle stays valid.
    object->region = PixelRegion(Normalised(left, top, right, bottom));
    return TRUE;
}

HRGN ExtCreateRegion(const void* transform, DWORD size, const RGNDATA* data)
{
    // The order matters: `size` must cover the header before its fields are read. Transforms are
    // refused, and dwSize <= size keeps the subtraction below from wrapping.
    if (transform || !data || size < sizeof(RGNDATAHEADER) ||
        data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
        data->rdh.dwSize > size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Dividing the space avoids multiplying an unchecked nCount, which could overflow. With a
    // 32-byte header and 16-byte RECTs, a size of 64 allows 2 rectangles.
    const std::size_t available = (size - data->rdh.dwSize) / sizeof(RECT);
    if (data->rdh.nCount > available) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The rectangles start after dwSize bytes, so a longer header is skipped. They are copied out
    // bytewise, which needs no alignment of the input.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data) + data->rdh.dwSize;
    std::vector<RECT> rects(data->rdh.nCount);
    if (!rects.empty())
        std::memcpy(rects.data(), bytes, rects.size() * sizeof(RECT));
    // Ordering the corners first means an inverted rectangle still adds its pixels; FromRects
    // would drop it.
    for (RECT& rect : rects)
        rect = Normalised(rect.left, rect.top, rect.right, rect.bottom);
    return MakeRegion(PixelRegion::FromRects(rects));
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data)
{
    const RegionObject* object = FindRegion(region);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::vector<RECT> rects = object->region.Rects();
    const DWORD needed = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // A null buffer asks for the size, so a caller can allocate that many bytes and call again.
    if (!data)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(rects.size());
    data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    data->rdh.rcBound = object->region.Bounds();
    // Placed directly after the header, where dwSize says, so ExtCreateRegion can read the block
    // back.
    if (!rects.empty())
        std::memcpy(reinterpret_cast<std::uint8_t*>(data) + sizeof(RGNDATAHEADER), rects.data(),
                    rects.size() * sizeof(RECT));
    return needed;
}
