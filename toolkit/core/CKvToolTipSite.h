#pragma once
// What a component asks of the shared tooltip (SetSharedToolTip in KvToolkitState.h). The
// windows area's tooltip implements it and registers itself, so the components show it without
// knowing its class.

#include "platform/win/WinUser.h"

class CWnd;

class CKvToolTipSite {
public:
    // Shows `text` for the window `target` at the screen point moved by the offsets; with
    // `setOwner`, owned by `owner` from now on.
    virtual void ShowFor(HWND target, const WCHAR* text, bool setOwner, CWnd* owner,
        POINT screenPoint, INT offsetX, INT offsetY)
        = 0;

protected:
    ~CKvToolTipSite() = default;
};
