#pragma once
// Places the visible children in rows from left to right like words in a paragraph, starting a
// new row when the next child would pass the right edge (unless wrapping is off); rows are
// aligned or stretched along the width and the block of rows can be centred or bottom-aligned.

#include "toolkit/layout/CKvRecordLayout.h"

class CKvFlowLayout : public CKvRecordLayout {
public:
    CKvFlowLayout(
        INT horizontalAlignment, INT verticalAlignment, INT horizontalGap, INT verticalGap);

    void LayoutContainer(CKvContainer* container, INT width, INT height) override;
    // The rows' height at that width, the insets included; -1 without a visible child.
    INT HeightForWidth(CKvContainer* container, INT width) override;

    void SetWrap(bool on) { m_wrap = on; }

private:
    // The last visible record, the top of its row and the row's height.
    struct Rows {
        Record* last;
        INT lastTop;
        INT lastHeight;
    };
    // Gives each visible record its place at its child's preferred size in rows from (left, top)
    // up to right, each row aligned as it ends (innerRight is the edge the fills stretch to), and
    // grows the extents.
    Rows LineUp(INT left, INT top, INT right, INT innerRight);

    INT m_horizontalGap;
    INT m_verticalGap;
    INT m_horizontalAlignment;
    INT m_verticalAlignment;
    bool m_wrap = true;
};
