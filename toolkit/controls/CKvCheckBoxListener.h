#pragma once
// Told when a check box is checked or unchecked, with its component id.

#include "platform/base/WinTypes.h"

class CKvCheckBoxListener {
public:
    virtual ~CKvCheckBoxListener() = default;
    virtual void CheckBoxSelected(INT id) = 0;
    virtual void CheckBoxDeselected(INT id) = 0;
    // Asked before a checked box is unchecked; false refuses the change before anything is
    // stored or told (a radio group keeps its checked member checked).
    virtual bool MayDeselect(INT id);
};
