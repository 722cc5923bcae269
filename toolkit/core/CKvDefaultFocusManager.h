#pragma once
// Tab order is the pre-order of the component tree, without wrap-around; Shift+Tab may land on a
// focusable ancestor. A component takes the focus when it is visible with its ancestors up to
// its frame, focus-traversable and enabled.

#include "toolkit/core/CKvFocusManager.h"

class CKvDefaultFocusManager : public CKvFocusManager {
public:
    CKvContainer* GetNextFocusable(CWnd* window) override;
    CKvContainer* GetPreviousFocusable(CWnd* window) override;

    // The shared manager, made on first use; Destroy deletes it (the test reset).
    static CKvDefaultFocusManager* GetShared();
    static void DestroyShared();
};
