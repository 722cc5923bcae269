// Fills, frames and lines.
#include "platform/gdi/Gdi.h"

#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Ternary raster codes are truth tables indexed by pattern, source and destination bits. The
// pattern alone reads 0xF0 and the destination alone 0xAA, so 0x55 is the destination inverted.
constexpr std::uint8_t kPatCopy = 0xF0;
constexpr std::uint8_t kDstInvert = 0x55;

// Takes the shape by value in logical coordinates, so the caller's region stays as it was while
// this copy is moved and clipped. A BS_NULL brush counts as success with nothing drawn; a handle
// that is no brush fails the call.
bool FillShape(HDC dc, PixelRegion shape, HBRUSH brushHandle, std::uint8_t code)
{
    DrawTarget target;
    if (!BeginDraw(dc, target))
        return false;
    std::uint32_t pattern = 0;
    // Inversion ignores the pattern, so no brush is looked up and callers may pass nullptr.
    if (code != kDstInvert) {
        const BrushObject* brush = FindGdiObjectOf<BrushObject>(brushHandle);
        if (!brush)
            return false;
        if (brush->style == BS_NULL)
            return true;
        pattern = target.Colour(brush->colour);
    }
    // The clip is in surface coordinates, so the shape has to be moved before the two are
    // intersected.
    shape.Translate(target.dx, target.dy);
    shape.Intersect(target.clip);
    FillArea(*target.surface, shape, pattern, code);
    return true;
}

// A logical rectangle clamped far outside any surface, so moving it to the surface cannot overflow.
RECT Clamped(const RECT& rect)
{
    const auto clamp
        = [](LONG value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); };
    return RECT {clamp(rect.left), clamp(rect.top), clamp(rect.right), clamp(rect.bottom)};
}

// The rectangle's border of the given thickness, as a region.
PixelRegion Border(const RECT& rect, int width, int height)
{
    // A 10x5 rectangle with thickness 1 leaves an inner 8x3, so the border has 50 - 24 = 26
    // pixels, all of them inside the rectangle.
    PixelRegion border(rect);
    RECT inner = rect;
    InflateRect(&inner, -width, -height);
    border.Subtract(PixelRegion(inner));
    return border;
}

// Dash patterns of thin styled pens, in pixels: on, off, on, off...
std::vector<int> DashPattern(int style)
{
    // The entries alternate between drawn and gap lengths, so each list has an even count and
    // wraps from a gap back to a dash. An empty list means a solid line.
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Draws one line from (x0, y0) to (x1, y1), surface coordinates, the end point excluded.
void DrawLine(DrawTarget& target, const PenObject& pen, int x0, int y0, int x1, int y1)
{
    Surface& surface = *target.surface;
    const std::uint8_t code = Rop2ToRop3(target.dc->state.rop2);
    const std::uint32_t colour = target.Colour(pen.colour);
    const std::uint32_t gapColour = target.Colour(target.dc->state.backColour);
    const bool fillGaps = target.dc->state.backMode == OPAQUE;
    const std::vector<int> dashes = DashPattern(pen.style);
    // The dot reaches half a pen width up and left of the line. Width 3 gives 1, covering x - 1 to
    // x + 1; width 4 also gives 1, so the extra pixel falls to the right and below.
    const int half = (pen.width - 1) / 2;

    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    // Bresenham's error term, with dy held negative so one formula serves all directions. From (0,
    // 0) to (4, 2) it starts at 4 - 2 = 2 and the pixels drawn are (0, 0), (1, 1), (2, 1) and (3,
    // 2).
    int error = dx + dy;
    int x = x0;
    int y = y0;
    std::size_t dash = 0;
    int dashLeft = dashes.empty() ? 0 : dashes[0];
    // The test comes before drawing, which is what leaves the end point out; a line of zero length
    // draws nothing.
    while (x != x1 || y != y1) {
        bool on = true;
        if (!dashes.empty()) {
            // Read before the countdown, so the last pixel of a run still belongs to it: PS_DASH
            // draws exactly 18 pixels, then skips 6. Clipped pixels count too, which keeps the
            // pattern in step across a clip edge.
            on = dash % 2 == 0;
            if (--dashLeft == 0) {
                dash = (dash + 1) % dashes.size();
                dashLeft = dashes[dash];
            }
        }
        if ((on || fillGaps) && pen.width == 1) {
            if (target.clip.Contains(x, y)) {
                std::uint32_t pixel = 0;
                // Dashes are combined with the pixel beneath through the DC's ROP2 mode, while
                // gaps overwrite it with the background colour and need no read.
                if (on) {
                    surface.ReadSpan(x, y, 1, &pixel);
                    pixel = ApplyRop3(code, colour, 0, pixel);
                } else {
                    pixel = gapColour;
                }
                surface.WriteSpan(x, y, 1, &pixel);
            }
        } else if (on || fillGaps) {
            const RECT dot {x - half, y - half, x - half + pen.width, y - half + pen.width};
            PixelRegion area(dot);
            area.Intersect(target.clip);
            FillArea(surface, area, on ? colour : gapColour, on ? code : kPatCopy);
        }
        // Taken once, before either branch changes the error, so both tests judge the same
        // position. When both hold, the step is diagonal.
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

// Cuts a segment (surface coordinates) to a square far beyond any surface, so a line is walked
// pixel by pixel over a bounded length yet keeps its slope where it crosses the surface. False
// when nothing of it lies in the square.
bool ClipSegment(long long x0, long long y0, long long x1, long long y1, POINT& start, POINT& end)
{
    constexpr double kLimit = 1 << 20;
    const double dx = double(x1 - x0);
    const double dy = double(y1 - y0);
    double enter = 0.0;
    double leave = 1.0;
    // Each side of the square as p * t <= q.
    const double sides[4][2] = {{-dx, double(x0) + kLimit}, {dx, kLimit - double(x0)},
        {-dy, double(y0) + kLimit}, {dy, kLimit - double(y0)}};
    // Liang-Barsky clipping: a negative p means the segment enters across that side and raises the
    // lower bound of t, a positive p means it leaves and reduces the upper one. From x = 0 to
    // 2097152 along y = 0, the right side gives t = 1048576 / 2097152 = 0.5, so the line ends at x
    // = 1048576.
    for (const auto& [p, q] : sides) {
        // Parallel to this side: the segment is wholly within it or wholly beyond it, and dividing
        // by p would be meaningless.
        if (p == 0.0) {
            if (q < 0.0)
                return false;
            continue;
        }
        const double t = q / p;
        if (p < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return false;
    const auto at = [&](double t) {
        return POINT {
            LONG(std::llround(double(x0) + t * dx)), LONG(std::llround(double(y0) + t * dy))};
    };
    // An end that was not cut keeps its exact integer coordinates. It lies within the square, so
    // it fits a LONG.
    start = enter == 0.0 ? POINT {LONG(x0), LONG(y0)} : at(enter);
    end = leave == 1.0 ? POINT {LONG(x1), LONG(y1)} : at(leave);
    return true;
}

} // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect)
        return 0;
    return FillShape(dc, PixelRegion(Clamped(*rect)), brush, kPatCopy) ? 1 : 0;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect)
        return 0;
    return FillShape(dc, Border(Clamped(*rect), 1, 1), brush, kPatCopy) ? 1 : 0;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    return FillShape(dc, PixelRegion(Clamped(*rect)), nullptr, kDstInvert);
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    const RegionObject* shape = FindGdiObjectOf<RegionObject>(region);
    if (!shape)
        return FALSE;
    return FillShape(dc, shape->region, brush, kPatCopy);
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    const DcObject* object = FindDc(dc);
    if (!object)
        return FALSE;
    return FillRgn(dc, region, object->state.brush);
}

BOOL InvertRgn(HDC dc, HRGN region)
{
    const RegionObject* shape = FindGdiObjectOf<RegionObject>(region);
    if (!shape)
        return FALSE;
    return FillShape(dc, shape->region, nullptr, kDstInvert);
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    const RegionObject* shape = FindGdiObjectOf<RegionObject>(region);
    if (!shape || width < 0 || height < 0)
        return FALSE;
    // The eroded region keeps the pixels whose neighbours within (width, height) all belong.
    PixelRegion eroded = shape->region;
    // Intersecting the region with copies of itself shifted each way peels off its edges. A 10x10
    // square with width and height 1 erodes to 8x8, leaving a frame of 36 pixels; with both 0
    // nothing is peeled and the frame is empty.
    for (const auto& [offsetX, offsetY] : {std::pair {-width, 0}, std::pair {width, 0},
             std::pair {0, -height}, std::pair {0, height}}) {
        PixelRegion shifted = shape->region;
        shifted.Translate(offsetX, offsetY);
        eroded.Intersect(shifted);
    }
    PixelRegion frame = shape->region;
    frame.Subtract(eroded);
    return FillShape(dc, frame, brush, kPatCopy);
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    DrawTarget target;
    if (!BeginDraw(dc, target))
        return FALSE;
    // The border is taken from the whole rectangle before clipping; the other order would draw a
    // frame along the edge of the clip.
    PixelRegion area = Border(target.ToSurface(*rect), 1, 1);
    area.Intersect(target.clip);
    // Every other pixel, by the parity of its logical position, inverted.
    const int parity = (target.dx + target.dy) & 1;
    std::uint32_t pixel = 0;
    for (const RECT& band : area.Rects()) {
        for (int y = band.top; y < band.bottom; ++y) {
            for (int x = band.left; x < band.right; ++x) {
                // A surface position is the logical one plus (dx, dy), so this picks pixels whose
                // logical x + y is even. With dx = 3 and dy = 0, logical (0, 0) sits at (3, 0),
                // whose odd sum matches the parity of 1. The pattern thus moves with the viewport
                // origin.
                if (((x + y) & 1) != parity)
                    continue;
                target.surface->ReadSpan(x, y, 1, &pixel);
                pixel ^= 0xFFFFFF;
                target.surface->WriteSpan(x, y, 1, &pixel);
            }
        }
    }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return FALSE;
    if (previous)
        *previous = object->state.position;
    // Stored in logical coordinates; LineTo adds the origin only when it draws.
    object->state.position = POINT {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return FALSE;
    const POINT from = object->state.position;
    // Moved before anything can stop the drawing, so a null pen, a clipped segment or a DC that
    // cannot be drawn on still advances the position.
    object->state.position = POINT {x, y};
    DrawTarget target;
    if (!BeginDraw(dc, target))
        return TRUE;
    const PenObject* pen = FindGdiObjectOf<PenObject>(object->state.pen);
    if (!pen || pen->style == PS_NULL)
        return TRUE;
    POINT start;
    POINT end;
    // Widened before the origin is added, since the sum of two extreme coordinates could overflow
    // 32 bits.
    if (ClipSegment((long long)from.x + target.dx, (long long)from.y + target.dy,
            (long long)x + target.dx, (long long)y + target.dy, start, end))
        DrawLine(target, *pen, start.x, start.y, end.x, end.y);
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    DcObject* object = FindDc(dc);
    if (!object || !points || count < 2)
        return FALSE;
    // LineTo moves the current position, which Polyline must leave unchanged for its caller.
    const POINT saved = object->state.position;
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    // The end pixel one segment omits is drawn as the start of the next, so only the last point
    // stays open. Dashes restart at each point.
    for (int i = 1; i < count; ++i)
        LineTo(dc, points[i].x, points[i].y);
    object->state.position = saved;
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return FALSE;
    RECT rect = Clamped(RECT {std::min(left, right), std::min(top, bottom), std::max(left, right),
        std::max(top, bottom)});
    const PenObject* pen = FindGdiObjectOf<PenObject>(object->state.pen);
    const bool hasPen = pen && pen->style != PS_NULL;
    if (!hasPen) {
        // Without an outline the interior alone is filled, one pixel short at right and bottom.
        rect.right -= 1;
        rect.bottom -= 1;
        FillShape(dc, PixelRegion(rect), object->state.brush, kPatCopy);
        return TRUE;
    }
    RECT inside = rect;
    InflateRect(&inside, -pen->width, -pen->width);
    FillShape(dc, PixelRegion(inside), object->state.brush, kPatCopy);
    // Filling the outline as a region keeps a wide pen inside the rectangle, whereas DrawLine
    // would centre it on the edge.
    if (pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME) {
        DrawTarget target;
        if (BeginDraw(dc, target)) {
            PixelRegion border = Border(target.ToSurface(rect), pen->width, pen->width);
            border.Intersect(target.clip);
            FillArea(*target.surface, border, target.Colour(pen->colour),
                Rop2ToRop3(object->state.rop2));
        }
        return TRUE;
    }
    // Right and bottom are exclusive, hence the - 1: (0, 0, 10, 10) visits (0, 0), (9, 0), (9, 9)
    // and (0, 9), then returns to the start to close the outline.
    const POINT corners[] = {{rect.left, rect.top}, {rect.right - 1, rect.top},
        {rect.right - 1, rect.bottom - 1}, {rect.left, rect.bottom - 1}, {rect.left, rect.top}};
    Polyline(dc, corners, 5);
    return TRUE;
}

BOOL GdiFlush()
{
    return TRUE;
}
