#pragma once
// The looks of a check box: the button's, with three numbers (4, 2 and 8 when new).

#include "toolkit/core/CKvButtonSettings.h"

#include <array>

class CKvCheckBoxSettings : public CKvButtonSettings {
public:
    CKvCheckBoxSettings(INT id, const WCHAR* text);

    CKvCloneable* Clone() const override;
    void CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly) override;

    INT GetNumber(INT index) const { return index >= 0 && index < 3 ? m_numbers[index] : 0; }
    void SetNumber(INT index, INT value)
    {
        if (index >= 0 && index < 3)
            m_numbers[index] = value;
    }

private:
    std::array<INT, 3> m_numbers {4, 2, 8};
};
