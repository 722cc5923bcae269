#pragma once
// A component as the toolkit will give one: a client rectangle, regions, a paint DC, a painting
// flag, and a record of its after-paint calls.

#include "framework/graphics/CKvComponentI.h"

namespace graphicstest {

class FakeComponent : public CKvComponentI {
public:
    bool IsPainting() const override { return painting; }
    bool GetClientRect(RECT* rect) const override
    {
        *rect = hasWindow ? client : RECT {};
        return hasWindow;
    }
    void AfterPaint(CDC*) override { ++afterPaints; }
    HRGN GetShapeRegion() const override { return shape; }
    HRGN GetWindowRegion() const override { return window; }
    CDC* GetPaintDC() const override { return paintDc; }
    CKvFont* GetComponentFont() const override { return nullptr; }

    bool painting = false;
    bool hasWindow = true;
    RECT client {0, 0, 40, 30};
    HRGN shape = nullptr;
    HRGN window = nullptr;
    CDC* paintDc = nullptr;
    int afterPaints = 0;
};

} // namespace graphicstest
