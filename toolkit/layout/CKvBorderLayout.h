#pragma once
// Five regions: north and south strips at their children's preferred heights, west and east
// strips between them at their preferred widths, and the centre taking the rest, with gaps
// between the centre and the strips that are present. A hidden child gets no room.

#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/layout/LayoutSlots.h"

class CKvBorderLayout : public CKvLayoutManager {
public:
    enum Slot : INT { kCenter = 0, kNorth = 1, kSouth = 2, kEast = 3, kWest = 4, kSlots = 5 };

    CKvBorderLayout(INT horizontalGap, INT verticalGap);

    INT AddComponent(CKvWndSimple* child, INT constraint) override;
    INT RemoveAt(INT index) override;
    INT RemoveComponent(CKvWndSimple* child) override;
    CKvWndSimple* GetComponent(INT index) const override;
    bool Contains(const CKvWndSimple* child) const override;
    INT GetComponentCount() const override { return kSlots; }
    // The centre is placed with the strips as wanted (its size may come out negative and is
    // then clamped by the window system); the strips are cut to the container. A strip whose
    // size does not change is only moved.
    void LayoutContainer(CKvContainer* container, INT width, INT height) override;
    // After a change of size each present child takes its preferred size first.
    bool LayoutIfResized(CKvContainer* container, INT width, INT height) override;
    // The strips' and the middle's needs at that width, with the gaps and the insets.
    INT HeightForWidth(CKvContainer* container, INT width) override;

private:
    LayoutSlots m_slots {kSlots};
    INT m_horizontalGap;
    INT m_verticalGap;
};
