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

    void SetWrap(bool on) { m_wrap = on; }

private:
    INT m_horizontalGap;
    INT m_verticalGap;
    INT m_horizontalAlignment;
    INT m_verticalAlignment;
    bool m_wrap = true;
};
