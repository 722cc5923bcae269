#pragma once
// Told of a push button's presses, releases, double clicks and of the mouse entering and leaving
// it; each operation takes the button's component id.

#include "platform/base/WinTypes.h"

class CKvButtonListener {
public:
    virtual ~CKvButtonListener() = default;
    virtual void ButtonPressed(INT id);
    virtual void ButtonReleased(INT id);
    virtual void ButtonDoubleClicked(INT id);
    virtual void ButtonMouseEntered(INT id);
    virtual void ButtonMouseLeft(INT id);
};
