#pragma once
// What the back buffer and the borders ask of a component while it paints, answered for one
// component (its own client rectangle, paint state and font).

#include "framework/graphics/CKvComponentI.h"

class CKvContainer;

class CKvContainerPaintSite : public CKvComponentI {
public:
    explicit CKvContainerPaintSite(CKvContainer* component)
        : m_component(component)
    {
    }

    bool IsPainting() const override;
    bool GetClientRect(RECT* rect) const override;
    // The buffer is about to go to the screen.
    void AfterPaint(CDC* target) override;
    // The area the border frames: the component's window shape, none while it is empty (a
    // border set without a relayout frames the client rectangle until the next size change).
    HRGN GetShapeRegion() const override;
    HRGN GetWindowRegion() const override;
    CDC* GetPaintDC() const override;
    CKvFont* GetComponentFont() const override;

private:
    CKvContainer* m_component;
};
