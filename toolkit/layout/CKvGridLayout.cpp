/*
 * The grid works straight from the content rectangle to window positions and leaves the rectangles
 * in the records alone. GetShape derives the missing dimension from the number of entries, and
 * both layout paths depend on it. After a resize the container is first fitted to its largest
 * child, then LayoutContainer divides the resulting content rectangle into cells.
 */
#include "toolkit/layout/CKvGridLayout.h"

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/layout/LayoutSlots.h"

#include <algorithm>

CKvGridLayout::CKvGridLayout(INT rows, INT columns, INT horizontalGap, INT verticalGap)
    : m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
    , m_rows(rows)
    , m_columns(columns)
{
}

bool CKvGridLayout::GetShape(INT* rows, INT* columns) const
{
    // The division rounds up so that the last child still has a cell: 7 entries in 3 rows need (7
    // + 2) / 3 = 3 columns. Entries without a child count as well.
    const INT count = GetComponentCount();
    if (m_rows > 0) {
        *rows = m_rows;
        *columns = (count + m_rows - 1) / m_rows;
        return true;
    }
    if (m_columns > 0) {
        *columns = m_columns;
        *rows = (count + m_columns - 1) / m_columns;
        return true;
    }
    return false;
}

void CKvGridLayout::LayoutContainer(CKvContainer* container, INT, INT)
{
    INT rows = 0;
    INT columns = 0;
    // An empty list would give a shape with 0 rows or columns, and the cell sizes below divide by
    // both.
    if (Records().empty() || !GetShape(&rows, &columns))
        return;
    // Gaps come off before the division: a content width of 320 with 3 columns and a gap of 10
    // gives cells of (320 - 20) / 3 = 100. Pixels left over by the division stay unused at the
    // right and bottom.
    const RECT inner = ContentRectOf(container);
    // Cells never shrink below a pixel, even in a container narrower than its gaps.
    const INT cellWidth
        = std::max(1, (inner.right - inner.left - (columns - 1) * m_horizontalGap) / columns);
    const INT cellHeight
        = std::max(1, (inner.bottom - inner.top - (rows - 1) * m_verticalGap) / rows);
    size_t next = 0;
    for (INT row = 0; row < rows && next < Records().size(); ++row)
        for (INT column = 0; column < columns && next < Records().size(); ++column) {
            // The index advances for a null child too, which leaves its cell empty and the later
            // children in their places.
            CKvWndSimple* child = Records()[next++].child;
            if (child)
                SetWindowPos(child->GetSafeHwnd(), nullptr,
                    inner.left + column * (cellWidth + m_horizontalGap),
                    inner.top + row * (cellHeight + m_verticalGap), cellWidth, cellHeight,
                    SWP_NOZORDER | SWP_NOACTIVATE);
        }
}

bool CKvGridLayout::LayoutIfResized(CKvContainer* container, INT width, INT height)
{
    if (!CKvLayoutManager::LayoutIfResized(container, width, height))
        return false;
    std::vector<CKvWndSimple*> children;
    INT largestWidth = 0;
    INT largestHeight = 0;
    for (const Record& record : Records())
        children.push_back(record.child);
    ResizeToPreferred(children, false, 1);
    for (const CKvWndSimple* child : children)
        if (child) {
            largestWidth = std::max(largestWidth, child->GetPreferredWidth());
            largestHeight = std::max(largestHeight, child->GetPreferredHeight());
        }
    INT rows = 0;
    INT columns = 0;
    if (container && !children.empty() && GetShape(&rows, &columns)) {
        // Three columns of a largest width of 80, with gaps of 10 and insets of 5 on both sides,
        // prefer 240 + 20 + 10 = 270.
        const RECT insets = BorderInsetsOf(container);
        const INT preferredWidth
            = columns * largestWidth + (columns - 1) * m_horizontalGap + insets.left + insets.right;
        const INT preferredHeight
            = rows * largestHeight + (rows - 1) * m_verticalGap + insets.top + insets.bottom;
        container->SetPreferredSize(preferredWidth, preferredHeight);
        if (CWnd* window = container->GetWnd())
            SetWindowPos(window->GetSafeHwnd(), nullptr, 0, 0, std::max(1, preferredWidth),
                std::max(1, preferredHeight), SWP_NOMOVE | SWP_NOZORDER);
    }
    // This comes after the container is sized because the cells are cut from its content
    // rectangle; the two size arguments are not read.
    LayoutContainer(container, -1, -1);
    return true;
}
