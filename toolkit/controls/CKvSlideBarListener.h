#pragma once
// Told of every change of a slide bar's value.

#include "platform/base/WinTypes.h"

class CKvSlideBarListener {
public:
    virtual ~CKvSlideBarListener() = default;
    virtual void SlideBarValueChanged(INT id, INT value) = 0;
};
