#pragma once
// The 32-bit numbers by which scripts name the items of one tree. Item handles are pointers, too
// wide for script variables, and a number a script hands back must never be dereferenced: it is
// looked up here, and an unknown or stale number finds nothing. Numbers are never reused while
// the table lives; the values that stand for the root and the first and last place among
// siblings are never handed out, so they keep their meaning.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvTreeNode.h"

#include <unordered_map>

class CKvTreeItemIds {
public:
    // The item's number, made on first request; 0 for no item.
    UINT IdOf(KvTreeNode item);
    // nullptr for 0, an unknown number or the number of a removed item.
    KvTreeNode ItemFromId(UINT id) const;
    // Drops the item's number; it is never handed out again.
    void Forget(KvTreeNode item);
    void Clear();

private:
    std::unordered_map<KvTreeNode, UINT> m_ids;
    std::unordered_map<UINT, KvTreeNode> m_items;
    UINT m_next = 1;
};
