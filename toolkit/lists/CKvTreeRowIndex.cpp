/*
 * Maps shown nodes to rows and back: BeginBuild empties both containers, Append fills them in
 * display order, and EndBuild marks the index usable.
 */
#include "toolkit/lists/CKvTreeRowIndex.h"

void CKvTreeRowIndex::Invalidate()
{
    m_built = false;
    m_rows.clear();
    m_rowOf.clear();
}

void CKvTreeRowIndex::BeginBuild()
{
    Invalidate();
}

void CKvTreeRowIndex::Append(KvTreeNode node)
{
    // The size before the push is the new row, so the first node gets 0.
    m_rowOf.emplace(node, static_cast<INT>(m_rows.size()));
    m_rows.push_back(node);
}

void CKvTreeRowIndex::EndBuild(INT modelCount)
{
    m_modelCount = modelCount;
    m_built = true;
}

INT CKvTreeRowIndex::RowOf(KvTreeNode node) const
{
    const auto found = m_rowOf.find(node);
    return found == m_rowOf.end() ? -1 : found->second;
}

KvTreeNode CKvTreeRowIndex::NodeAt(INT row) const
{
    if (row < 0 || row >= RowCount())
        return nullptr;
    return m_rows[static_cast<std::size_t>(row)];
}
