#pragma once
// Told of a drop-down list window's showing, hiding, selections, clicks and destruction. Every
// operation does nothing unless a listener overrides it.

#include "platform/base/WinTypes.h"

class CKvListWnd;

class CKvListWndListener {
public:
    virtual ~CKvListWndListener() = default;
    virtual void ListWndShown(CKvListWnd* dropDown);
    virtual void ListWndHidden(CKvListWnd* dropDown);
    // The list selected an item (also while the mouse moves over it), or a mouse button was
    // released over the list (old index -1).
    virtual void ListWndItemSelected(CKvListWnd* dropDown, INT index, INT oldIndex);
    virtual void ListWndItemClicked(CKvListWnd* dropDown, INT index, INT oldIndex);
    virtual void ListWndItemDoubleClicked(CKvListWnd* dropDown, INT index);
    // The drop-down is being destroyed: a listener forgets it.
    virtual void ListWndDestroyed(CKvListWnd* dropDown);
};
