/*
 * Keeps two maps, item to number and number to item, which are filled and emptied together so that
 * both lookups agree.
 */
#include "toolkit/lists/CKvTreeItemIds.h"

namespace {

constexpr UINT kFirstReserved = 0xFFFF0000;
constexpr UINT kLastReserved = 0xFFFF0002;

} // namespace

UINT CKvTreeItemIds::IdOf(KvTreeNode item)
{
    if (!item)
        return 0;
    if (const auto known = m_ids.find(item); known != m_ids.end())
        return known->second;
    // Numbering jumps from 0xFFFEFFFF to 0xFFFF0003.
    if (m_next >= kFirstReserved && m_next <= kLastReserved)
        m_next = kLastReserved + 1;
    if (m_next == 0)
        return 0; // four billion items named in one tree's life: no number is left
    // After 0xFFFFFFFF the unsigned counter wraps to 0 and stays there, which the check above
    // reads as used up.
    const UINT id = m_next++;
    m_ids.emplace(item, id);
    m_items.emplace(id, item);
    return id;
}

KvTreeNode CKvTreeItemIds::ItemFromId(UINT id) const
{
    const auto known = m_items.find(id);
    return known == m_items.end() ? nullptr : known->second;
}

void CKvTreeItemIds::Forget(KvTreeNode item)
{
    const auto known = m_ids.find(item);
    if (known == m_ids.end())
        return;
    m_items.erase(known->second);
    m_ids.erase(known);
}

// m_next keeps counting, so numbers from before stay unknown.
void CKvTreeItemIds::Clear()
{
    m_ids.clear();
    m_items.clear();
}
