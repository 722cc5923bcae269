#pragma once
// An object that fires named events through its action table and sets script variables. The
// application's script interface is one; the toolkit's components complete the class with their
// own action tables.

#include "platform/base/WinTypes.h"

class CKvActionClutch {
public:
    CKvActionClutch() = default;
    virtual ~CKvActionClutch();
    CKvActionClutch(const CKvActionClutch&) = delete;
    CKvActionClutch& operator=(const CKvActionClutch&) = delete;

    // Fires the event; true when an action handled it. Without an action table nothing handles
    // it.
    virtual bool FireEvent(const WCHAR* name, INT_PTR first, INT_PTR second);
    // Sets the script variable to a copy of value, on the application's script interface.
    virtual void SetVariable(const WCHAR* name, const WCHAR* value);
};
