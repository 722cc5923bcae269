#pragma once
// A component holding a value between a minimum and a maximum (scroll bars, sliders, progress).

#include "platform/base/WinTypes.h"

class CKvBoundedRangeModel {
public:
    virtual ~CKvBoundedRangeModel() = default;
    virtual INT GetMaximum() = 0;
    virtual INT GetMinimum() = 0;
    virtual INT GetValue() = 0;
    virtual void SetMaximum(INT value) = 0;
    virtual void SetMinimum(INT value) = 0;
    virtual void SetValue(INT value) = 0;
    virtual void AddValue(INT delta) = 0;
};
