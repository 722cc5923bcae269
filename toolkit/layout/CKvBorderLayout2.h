#pragma once
// Nine regions: the five of the border layout and four corners, which take the squares the
// strips leave. The north and south strips run between the west and east strips; the centre
// fills its room in each direction only when told to, else keeps its size. The user value is the
// mode of the container's content rectangle.

#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/layout/LayoutSlots.h"

class CKvBorderLayout2 : public CKvLayoutManager {
public:
    enum Slot : INT {
        kCenter = 0,
        kNorth = 1,
        kSouth = 2,
        kEast = 3,
        kWest = 4,
        kTopLeft = 5,
        kTopRight = 6,
        kBottomLeft = 7,
        kBottomRight = 8,
        kSlots = 9
    };

    CKvBorderLayout2(
        INT horizontalGap, INT verticalGap, bool fillVertically, bool fillHorizontally);

    INT AddComponent(CKvWndSimple* child, INT constraint) override;
    INT RemoveAt(INT index) override;
    INT RemoveComponent(CKvWndSimple* child) override;
    CKvWndSimple* GetComponent(INT index) const override;
    bool Contains(const CKvWndSimple* child) const override;
    INT GetComponentCount() const override { return kSlots; }
    void LayoutContainer(CKvContainer* container, INT width, INT height) override;
    bool LayoutIfResized(CKvContainer* container, INT width, INT height) override;

    void SetFill(bool vertically, bool horizontally);

private:
    LayoutSlots m_slots {kSlots};
    INT m_horizontalGap;
    INT m_verticalGap;
    bool m_fillVertically;
    bool m_fillHorizontally;
};
