#pragma once
// Told of a component's keys: the component's id, the character or virtual key, the repeat count
// and the key flags.

#include "platform/base/WinTypes.h"

class CKvKeyListener {
public:
    virtual ~CKvKeyListener() = default;
    virtual void KeyTyped(INT id, UINT key, UINT repeat, UINT flags);
    virtual void KeyPressed(INT id, UINT key, UINT repeat, UINT flags);
    virtual void KeyReleased(INT id, UINT key, UINT repeat, UINT flags);
};
