#pragma once
// A list item's data object that stands for a number (numbered lists of entries).

#include "toolkit/models/CKvListDataItem.h"

class CKvNumListDataItem : public CKvListDataItem {
public:
    explicit CKvNumListDataItem(INT number = 0)
        : m_number(number)
    {
    }

    // True when text, read as a decimal integer (leading zeros allowed, reading stops at the
    // first non-digit), equals the number.
    bool Matches(const WCHAR* text) override;

    INT GetNumber() const { return m_number; }
    void SetNumber(INT number) { m_number = number; }
    KvOwnedBlock& SecondBlock() { return m_secondBlock; }

private:
    INT m_number;
    KvOwnedBlock m_secondBlock;
};
