#pragma once
// The layouts that keep their children in a list, in insertion order: each entry is the child
// window and the rectangle of its last placement (read only by the layouts that line children up).
// The children are borrowed.

#include "platform/win/WinUser.h"
#include "toolkit/core/CKvLayoutManager.h"

#include <vector>

class CKvListLayout : public CKvLayoutManager {
public:
    // A negative position, or one past the end, appends; answers the index the child took.
    INT AddComponent(CKvWndSimple* child, INT position) override;
    // The index removed, or -1 when there is no entry there.
    INT RemoveAt(INT index) override;
    INT RemoveComponent(CKvWndSimple* child) override;
    CKvWndSimple* GetComponent(INT index) const override;
    bool Contains(const CKvWndSimple* child) const override;
    INT GetComponentCount() const override { return static_cast<INT>(m_records.size()); }

protected:
    struct Record {
        INT x = 0;
        INT y = 0;
        INT width = 0;
        INT height = 0;
        CKvWndSimple* child = nullptr;
    };

    std::vector<Record>& Records() { return m_records; }
    const std::vector<Record>& Records() const { return m_records; }

private:
    std::vector<Record> m_records;
};

// The container's border insets as left, top, right and bottom (all 0 without a border).
RECT BorderInsetsOf(CKvContainer* container);
// The container's content rectangle (mode 0).
RECT ContentRectOf(const CKvContainer* container);
