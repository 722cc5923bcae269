#pragma once
// Places the children in equal cells of a grid, row by row in insertion order. The number of rows
// decides the shape when above 0, else the number of columns; with neither nothing is placed.
// Hidden children keep their cells.

#include "toolkit/layout/CKvListLayout.h"

class CKvGridLayout : public CKvListLayout {
public:
    CKvGridLayout(INT rows, INT columns, INT horizontalGap, INT verticalGap);

    void LayoutContainer(CKvContainer* container, INT width, INT height) override;
    // After a change of size every child takes its preferred size and the container is sized to
    // a grid of the largest child (gaps and insets included) before the children are placed.
    bool LayoutIfResized(CKvContainer* container, INT width, INT height) override;

    // The grid's rows and columns for the children held; false when no shape is set.
    bool GetShape(INT* rows, INT* columns) const;

private:
    INT m_horizontalGap;
    INT m_verticalGap;
    INT m_rows;
    INT m_columns;
};
