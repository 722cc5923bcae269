/*
 * Does the arithmetic on half-open RECTs. Null pointers are answered with FALSE, except that
 * IsRectEmpty counts null as empty. The combining functions share one test for emptiness and
 * finish computing before they store, so the destination may also be an operand, as when Surface
 * grows its damage rectangle in place.
 */
#include "platform/gdi/Rect.h"

#include <algorithm>

namespace {

bool IsEmpty(const RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

} // namespace

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* destination, const RECT* source)
{
    if (!destination || !source)
        return FALSE;
    *destination = *source;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || IsEmpty(*rect);
}

BOOL EqualRect(const RECT* first, const RECT* second)
{
    if (!first || !second)
        return FALSE;
    // Compares coordinates only, so two empty rectangles at different places are not equal.
    return first->left == second->left && first->top == second->top &&
           first->right == second->right && first->bottom == second->bottom;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    // Every side moves, so the width changes by 2 * dx. A negative dx shrinks without a stop:
    // 0..10 with -6 becomes 6..4, which counts as empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* destination, const RECT* first, const RECT* second)
{
    if (!destination || !first || !second)
        return FALSE;
    // Takes the inner edges. Rectangles that only touch, such as 0..10 and 10..20, give 10..10,
    // which is empty.
    const RECT overlap{std::max(first->left, second->left), std::max(first->top, second->top),
                       std::min(first->right, second->right),
                       std::min(first->bottom, second->bottom)};
    if (IsEmpty(*first) || IsEmpty(*second) || IsEmpty(overlap)) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *destination = overlap;
    return TRUE;
}

BOOL UnionRect(RECT* destination, const RECT* first, const RECT* second)
{
    if (!destination || !first || !second)
        return FALSE;
    const bool firstEmpty = IsEmpty(*first);
    const bool secondEmpty = IsEmpty(*second);
    if (firstEmpty && secondEmpty) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty operand must not stretch the bounds: (0,0,0,0) united with columns 50..60 stays
    // 50..60 and does not become 0..60.
    if (firstEmpty) {
        *destination = *second;
        return TRUE;
    }
    if (secondEmpty) {
        *destination = *first;
        return TRUE;
    }
    *destination = RECT{std::min(first->left, second->left), std::min(first->top, second->top),
                        std::max(first->right, second->right),
                        std::max(first->bottom, second->bottom)};
    return TRUE;
}

BOOL SubtractRect(RECT* destination, const RECT* first, const RECT* second)
{
    if (!destination || !first || !second)
        return FALSE;
    RECT result = *first;
    RECT overlap;
    // Without an overlap, `first` is passed on unchanged.
    if (IntersectRect(&overlap, first, second)) {
        // The remainder is a rectangle only if the overlap spans one whole dimension and touches
        // an edge in the other.
        const bool spansWidth = overlap.left == first->left && overlap.right == first->right;
        const bool spansHeight = overlap.top == first->top && overlap.bottom == first->bottom;
        if (spansWidth && spansHeight) {
            *destination = RECT{0, 0, 0, 0};
            return FALSE;
        }
        // Cutting rows 0..4 over the full width of a 10 by 10 rectangle leaves rows 4..10. A
        // full-width band in the middle, or a corner, matches no branch and leaves `first` whole.
        if (spansWidth && overlap.top == first->top)
            result.top = overlap.bottom;
        else if (spansWidth && overlap.bottom == first->bottom)
            result.bottom = overlap.top;
        else if (spansHeight && overlap.left == first->left)
            result.left = overlap.right;
        else if (spansHeight && overlap.right == first->right)
            result.right = overlap.left;
    }
    *destination = result;
    // Also FALSE when `first` was empty to begin with.
    return !IsEmpty(result);
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    if (!rect)
        return FALSE;
    // Left and top are inside, right and bottom outside, so a point on the shared edge of two
    // neighbours belongs to just one of them.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}
