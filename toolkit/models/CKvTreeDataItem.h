#pragma once
// The data object of a tree node; the tree model that holds it deletes it with the node.

#include "toolkit/models/KvOwnedBlock.h"

class CKvTreeDataItem {
public:
    CKvTreeDataItem() = default;
    virtual ~CKvTreeDataItem() = default;
    CKvTreeDataItem(const CKvTreeDataItem&) = delete;
    CKvTreeDataItem& operator=(const CKvTreeDataItem&) = delete;

    KvOwnedBlock& Block() { return m_block; }
    const KvOwnedBlock& Block() const { return m_block; }

private:
    KvOwnedBlock m_block;
};
