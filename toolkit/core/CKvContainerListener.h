#pragma once
// Told of a component's state, activation, size, visibility and close requests. Every operation
// does nothing unless a listener overrides it.

#include "platform/base/WinTypes.h"

class CWnd;

class CKvContainerListener {
public:
    virtual ~CKvContainerListener() = default;
    virtual void StateChanged(CWnd* window, UINT stateBits);
    virtual void Activated(CWnd* window, UINT state, CWnd* other, bool minimized);
    virtual void Resized(CWnd* window, INT width, INT height);
    virtual void VisibilityChanged(CWnd* window, bool visible, bool activate, bool repaint);
    // The component ignores the answer.
    virtual bool CloseRequested(CWnd* window);
};
