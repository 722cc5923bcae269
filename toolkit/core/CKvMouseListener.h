#pragma once
// Told of a component's mouse input, in screen coordinates. Button messages are the platform's
// (WM_LBUTTONDOWN to WM_MBUTTONDBLCLK) plus kTripleClick for a left triple click.

#include "platform/win/WinUser.h"

class CWnd;

class CKvMouseListener {
public:
    static constexpr UINT kTripleClick = 0x20E;

    virtual ~CKvMouseListener() = default;
    virtual void MouseButton(CWnd* window, UINT message, UINT keyFlags, POINT screenPoint);
    virtual void MouseMoved(CWnd* window, UINT keyFlags, POINT screenPoint);
    virtual void MouseLeft(CWnd* window, UINT keyFlags, POINT screenPoint);
    virtual void MouseWheel(CWnd* window, UINT keyFlags, INT delta, POINT screenPoint);
};
