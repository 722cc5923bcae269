#pragma once
// Told when a split panel's divider moved.

#include "platform/base/WinTypes.h"

class CKvSplitListener {
public:
    virtual ~CKvSplitListener() = default;
    virtual void DividerMoved(INT newPosition, INT previousPosition);
};
