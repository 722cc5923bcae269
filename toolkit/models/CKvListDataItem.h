#pragma once
// The data object of a list item; the list model that holds it deletes it with the item.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvOwnedBlock.h"

class CKvListDataItem {
public:
    CKvListDataItem() = default;
    virtual ~CKvListDataItem() = default;
    CKvListDataItem(const CKvListDataItem&) = delete;
    CKvListDataItem& operator=(const CKvListDataItem&) = delete;

    // Whether the item stands for text; the base stands for nothing.
    virtual bool Matches(const WCHAR* text);

    KvOwnedBlock& Block() { return m_block; }
    const KvOwnedBlock& Block() const { return m_block; }

private:
    KvOwnedBlock m_block;
};
