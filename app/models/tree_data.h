#pragma once
// The data object of the application's tree items: an id (an entry id, a lesson id, or 0 for a
// group label) and a value (the icon number of a result line, the group value of a label, -1 for
// a top-level label).

#include "platform/base/WinTypes.h"
#include "toolkit/models/CKvTreeDataItem.h"

#include <cstdint>

class tree_data : public CKvTreeDataItem {
public:
    tree_data(std::uint32_t id, INT value)
        : m_id(id)
        , m_value(value)
    {
    }

    std::uint32_t GetId() const { return m_id; }
    INT GetValue() const { return m_value; }
    void SetValue(INT value) { m_value = value; }

private:
    std::uint32_t m_id;
    INT m_value;
};
