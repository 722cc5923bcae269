/*
 * Keeps the children as an ordered list of records that the derived layouts walk and fill in, and
 * reads the container's insets and content rectangle for them. An index is a position in that
 * list, so inserting or removing shifts the entries behind it.
 */
#include "toolkit/layout/CKvListLayout.h"

#include "framework/graphics/CKvBorderI.h"
#include "toolkit/core/CKvWndSimple.h"

#include <algorithm>

INT CKvListLayout::AddComponent(CKvWndSimple* child, INT position)
{
    const INT count = GetComponentCount();
    // With 3 entries, -1, 3 and 7 all give index 3. A null child is stored and counted like any
    // other.
    const INT index = position < 0 || position > count ? count : position;
    Record record;
    record.child = child;
    m_records.insert(m_records.begin() + index, record);
    return index;
}

INT CKvListLayout::RemoveAt(INT index)
{
    if (index < 0 || index >= GetComponentCount())
        return -1;
    m_records.erase(m_records.begin() + index);
    return index;
}

INT CKvListLayout::RemoveComponent(CKvWndSimple* child)
{
    // The first match goes; a child added twice keeps its second entry. Null is refused because it
    // would match an empty entry.
    const auto found = std::ranges::find(m_records, child, &Record::child);
    if (!child || found == m_records.end())
        return -1;
    return RemoveAt(static_cast<INT>(found - m_records.begin()));
}

CKvWndSimple* CKvListLayout::GetComponent(INT index) const
{
    return index < 0 || index >= GetComponentCount() ? nullptr
                                                     : m_records[static_cast<size_t>(index)].child;
}

bool CKvListLayout::Contains(const CKvWndSimple* child) const
{
    return child && std::ranges::find(m_records, child, &Record::child) != m_records.end();
}

RECT BorderInsetsOf(CKvContainer* container)
{
    RECT insets {};
    CKvBorderI* border = container ? container->GetBorder(false) : nullptr;
    if (!border)
        return insets;
    INT left = 0;
    INT right = 0;
    INT top = 0;
    INT bottom = 0;
    // GetInsets takes left, right, top, bottom, while a RECT is ordered left, top, right, bottom,
    // so the values are regrouped below.
    border->GetInsets(&left, &right, &top, &bottom);
    return RECT {left, top, right, bottom};
}

RECT ContentRectOf(const CKvContainer* container)
{
    RECT inner {};
    if (container)
        container->GetContentRect(&inner, 0, nullptr);
    return inner;
}
