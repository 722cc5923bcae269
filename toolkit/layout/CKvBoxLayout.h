#pragma once
// Lines the visible children up one after another along an axis at their preferred sizes with a
// gap between neighbours, then shifts them to the centre or the right or stretches them to the
// right edge. On the shared-width axis children that do not fit share the width.

#include "toolkit/layout/CKvRecordLayout.h"

class CKvBoxLayout : public CKvRecordLayout {
public:
    // Axes: left to right, top to bottom, and two that stack every child at the start; the last
    // lines up left to right and shares the width when the children do not fit.
    static constexpr INT kXAxis = 0;
    static constexpr INT kYAxis = 1;
    static constexpr INT kLineAxis = 2;
    static constexpr INT kPageAxis = 3;
    static constexpr INT kSharedXAxis = 4;

    CKvBoxLayout(INT axis, INT horizontalAlignment, INT verticalAlignment, INT gap);

    void LayoutContainer(CKvContainer* container, INT width, INT height) override;

private:
    // The width of each visible child on the shared axis: its preferred width, or its share of
    // the room when the children are wider than the area together.
    std::vector<INT> SharedWidths(INT areaWidth) const;

    INT m_axis;
    INT m_gap;
    INT m_horizontalAlignment;
    INT m_verticalAlignment; // kept for the skin; placing does not read it
};
