#pragma once
// Told of a scroll bar's changes. The message is WM_VSCROLL for a vertical bar and WM_HSCROLL
// for a horizontal one, so a follower of two bars knows which one spoke.

#include "platform/base/WinTypes.h"

class CKvScrollListener {
public:
    virtual ~CKvScrollListener() = default;
    // A step: code SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN or SB_THUMBTRACK.
    virtual void Scrolled(UINT message, INT code, INT value);
    // The wheel moved the value.
    virtual void ScrolledTo(UINT message, INT oldValue, INT newValue);
    // The bar hid (true) or showed (false) itself because everything fits, or no longer does.
    virtual void ScrollBarHidden(bool hidden);
    // A thumb drag settled, or ended, at the value.
    virtual void ScrollFinished(INT value);
};
