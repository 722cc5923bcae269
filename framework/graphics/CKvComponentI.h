#pragma once
// What the graphics resources ask of a component of the toolkit when they frame it, buffer its
// painting or measure its text. The toolkit's container implements it; tests use small fakes.

#include "platform/gdi/GdiTypes.h"

class CDC;
class CKvFont;

class CKvComponentI {
public:
    virtual ~CKvComponentI() = default;

    // Whether the component's window is inside a paint (a paint begun now is nested).
    virtual bool IsPainting() const = 0;
    // The client rectangle of the component's window; false (and an empty rectangle) without one.
    virtual bool GetClientRect(RECT* rect) const = 0;
    // Lets the component paint its last layer straight on the target after a buffered paint.
    virtual void AfterPaint(CDC* target) = 0;
    // The component's shape and window regions, owned by the component; nullptr when none.
    virtual HRGN GetShapeRegion() const = 0;
    virtual HRGN GetWindowRegion() const = 0;
    // The DC the component paints on now; nullptr outside a paint.
    virtual CDC* GetPaintDC() const = 0;
    // The component's font (what the font operation answers for 0); nullptr for the DC's.
    virtual CKvFont* GetComponentFont() const = 0;
};
