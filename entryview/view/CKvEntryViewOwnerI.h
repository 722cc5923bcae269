#pragma once
// What an entry view asks of the entry window that owns it: the window's text, the window's
// component (its action table fires the view's events), and the window itself for the records'
// calls to the document.

#include "platform/base/WinTypes.h"

class CKvBaseEntryWnd;
class CKvContainer;

class CKvEntryViewOwnerI {
public:
    virtual ~CKvEntryViewOwnerI() = default;
    // The window's text, terminated; never nullptr.
    virtual const WCHAR* GetViewText() const = 0;
    virtual CKvContainer* GetViewOwnerComponent() = 0;
    virtual CKvBaseEntryWnd* GetViewOwnerWindow() = 0;
};
