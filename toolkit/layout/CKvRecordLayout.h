#pragma once
// What the box and flow layouts share: children at their preferred sizes lined up in runs,
// each run aligned or stretched along the width, and the extents of the placed children (their
// right and bottom edges plus the container's right and bottom insets), which the container takes
// as its preferred size after a resize.

#include "toolkit/layout/CKvListLayout.h"

class CKvRecordLayout : public CKvListLayout {
public:
    // Alignments: horizontal center, left, right; vertical center, top, bottom.
    static constexpr INT kAlignCenter = 0;
    static constexpr INT kAlignLeft = 1;
    static constexpr INT kAlignTop = 1;
    static constexpr INT kAlignRight = 2;
    static constexpr INT kAlignBottom = 2;
    // Fills: none, the last child, the first child (no effect), all children.
    static constexpr INT kFillNo = 0;
    static constexpr INT kFillLast = 1;
    static constexpr INT kFillFirst = 2;
    static constexpr INT kFillAll = 3;

    // After a change of size every visible child takes its preferred size, the children are
    // placed again and, when there are any, the container prefers the extents.
    bool LayoutIfResized(CKvContainer* container, INT width, INT height) override;

    void SetFill(INT vertical, INT horizontal);
    INT GetExtentWidth() const { return m_extentWidth; }
    INT GetExtentHeight() const { return m_extentHeight; }

protected:
    // The room to place in: the given size less the insets when both are given, else the
    // container's content rectangle.
    static RECT AreaOf(CKvContainer* container, INT width, INT height, const RECT& insets);
    // Aligns the visible records of [first, end): with center or right they move right by the
    // room left before the area's right edge (halved for center); with left alignment a fill of
    // last or all stretches them to the inner right edge. A run without a visible record stays.
    void AlignRun(size_t first, size_t end, INT alignment, INT areaRight, INT innerRight);
    // The extents start at 0 and grow to each record's right and bottom edge as it is lined up,
    // before any alignment moves it.
    void ResetExtents();
    void GrowExtents(const Record& record);
    // Places every visible child at its record in one deferred batch; the extents grow by the
    // right and bottom insets.
    void PlaceRecords(const RECT& insets);

    INT VerticalFill() const { return m_verticalFill; }
    INT HorizontalFill() const { return m_horizontalFill; }

private:
    INT m_verticalFill = kFillNo;
    INT m_horizontalFill = kFillNo;
    INT m_extentWidth = 0;
    INT m_extentHeight = 0;
};

// Whether the record's child is there and visible.
bool IsPlaced(const CKvWndSimple* child);
