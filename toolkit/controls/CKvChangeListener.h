#pragma once
// Told when a two-state component changes state, and by the tabbed panel when its page changes.

#include "platform/base/WinTypes.h"

class CKvChangeListener {
public:
    virtual ~CKvChangeListener() = default;
    // id: the component's; detail: 0 for two-state buttons; value: the new state or index.
    virtual void Changed(INT id, INT detail, INT value) = 0;
};
