#pragma once
// Two panes and a divider between them, one above the other or side by side, around a divider
// position: the centre line of the divider in the container's client coordinates. A pane that is
// missing or hidden gives its room to the other, the divider moving to that end.

#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/layout/LayoutSlots.h"

class CKvSplitLayout : public CKvLayoutManager {
public:
    enum Slot : INT { kFirstPane = 0, kSecondPane = 1, kDivider = 2, kSlots = 3 };
    // Orientations.
    static constexpr INT kOneAboveTheOther = 0;
    static constexpr INT kSideBySide = 1;

    explicit CKvSplitLayout(INT orientation);

    // A constraint above the divider's slot is ignored and answered unchanged.
    INT AddComponent(CKvWndSimple* child, INT constraint) override;
    INT RemoveAt(INT index) override;
    INT RemoveComponent(CKvWndSimple* child) override;
    CKvWndSimple* GetComponent(INT index) const override;
    bool Contains(const CKvWndSimple* child) const override;
    // The panes held (0 to 2); the divider does not count.
    INT GetComponentCount() const override;
    void LayoutContainer(CKvContainer* container, INT width, INT height) override;
    // Both panes and the divider, whatever the count says.
    bool ReleaseBackBuffers() override;
    // Side by side: the taller need of the two panes at the widths the divider leaves them.
    // One above the other: not told.
    INT HeightForWidth(CKvContainer* container, INT width) override;

    // Stores the position raised to the minimum and, with a maximum (not -1), lowered to it: the
    // maximum is the largest divider position.
    void SetDividerLocation(INT position);
    INT GetDividerLocation() const { return m_position; }
    double GetDividerLocationExact() const { return m_exactPosition; }
    // Gives the first pane the resize weight's share of the change from the panes' present
    // lengths to the new size, keeping the fraction of a pixel for the next resize. Answers
    // whether the position was set (the caller lays out and tells of the move).
    bool ApplyResize(INT newWidth, INT newHeight);

    INT GetOrientation() const { return m_orientation; }
    void SetOrientation(INT orientation) { m_orientation = orientation; }
    void SetDividerSize(INT thickness) { m_dividerSize = thickness; }
    INT GetDividerSize() const { return m_dividerSize; }
    void SetResizeWeight(double weight) { m_resizeWeight = weight; }
    void SetMinimumLocation(INT position) { m_minimum = position; }
    void SetMaximumLocation(INT position) { m_maximum = position; }
    INT GetMinimumLocation() const { return m_minimum; }
    INT GetMaximumLocation() const { return m_maximum; }

private:
    // Where the divider starts between the two ends: around the position, or at the end of a
    // missing pane.
    INT DividerStart(INT nearEnd, INT farEnd) const;

    LayoutSlots m_slots {kSlots};
    INT m_orientation;
    INT m_position = 0;
    double m_exactPosition = 0.0;
    INT m_dividerSize = 0;
    double m_resizeWeight = 0.0;
    INT m_minimum = 0;
    INT m_maximum = -1;
};
