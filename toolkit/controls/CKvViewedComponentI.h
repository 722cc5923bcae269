#pragma once
// What a component shown in a scroll panel's viewport tells the panel and hears from it: its
// extent and its first position along each axis (which: 1 vertical, 0 horizontal) in view units,
// the position to draw from, and the viewport's new size. Lists and trees implement it.

#include "platform/base/WinTypes.h"

class CKvViewedComponentI {
public:
    virtual ~CKvViewedComponentI() = default;
    virtual INT GetViewExtent(INT which) = 0;
    virtual INT GetViewMinimum(INT which) = 0;
    virtual void ScrollViewTo(INT x, INT y, bool repaint) = 0;
    virtual void ViewResized(INT width, INT height) = 0;
};
