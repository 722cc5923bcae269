#pragma once
// Rectangle helpers. Rectangles are half-open: right and bottom lie outside. A rectangle whose
// right <= left or bottom <= top is empty.

#include "platform/gdi/GdiTypes.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* destination, const RECT* source);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* first, const RECT* second);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// The overlap; an empty result is set to (0,0,0,0) and answers FALSE.
BOOL IntersectRect(RECT* destination, const RECT* first, const RECT* second);
// The bounding rectangle; empty operands are ignored; both empty gives (0,0,0,0) and FALSE.
BOOL UnionRect(RECT* destination, const RECT* first, const RECT* second);
// The bounding rectangle of first minus second when that is a rectangle, else first.
BOOL SubtractRect(RECT* destination, const RECT* first, const RECT* second);
BOOL PtInRect(const RECT* rect, POINT point);
