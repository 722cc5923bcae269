/*
 * Adds cloning, hit tests and arithmetic to the plain coordinates. Nothing orders the edges, so
 * width and height can be negative.
 */
#include "framework/base/CKvRect.h"

#include <new>

CKvRect::CKvRect(LONG left, LONG top, LONG right, LONG bottom)
    : RECT {left, top, right, bottom}
{
}

CKvCloneable* CKvRect::Clone() const
{
    return new (std::nothrow) CKvRect(left, top, right, bottom);
}

void CKvRect::CopyFrom(const CKvCloneable* source, bool, bool skip)
{
    // A source of another type gives nullptr and leaves the coordinates unchanged.
    const auto* rect = dynamic_cast<const CKvRect*>(source);
    if (skip || !rect)
        return;
    Set(rect->left, rect->top, rect->right, rect->bottom);
}

void CKvRect::Set(LONG newLeft, LONG newTop, LONG newRight, LONG newBottom)
{
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
}

void CKvRect::Deflate(LONG dl, LONG dt, LONG dr, LONG db)
{
    left += dl;
    top += dt;
    // Deflating 0..10 by 2 and 3 gives 2..7; negative amounts enlarge the rectangle.
    right -= dr;
    bottom -= db;
}

bool CKvRect::PtInRect(LONG x, LONG y) const
{
    // With edges 0 and 10, 9 is inside and 10 is not.
    return x >= left && x < right && y >= top && y < bottom;
}

bool CKvRect::PtInRectPoint(POINT point) const
{
    return PtInRect(point.x, point.y);
}

bool CKvRect::Contains(LONG x, LONG y) const
{
    return PtInRect(x, y);
}

LONG CKvRect::Width() const
{
    return right - left;
}

LONG CKvRect::Height() const
{
    return bottom - top;
}

bool CKvRect::IsNull() const
{
    return left == 0 && top == 0 && right == 0 && bottom == 0;
}
