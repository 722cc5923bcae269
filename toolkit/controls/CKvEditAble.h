#pragma once
// What other code switches on an edit, whichever edit it is: whether typing may change the text
// and whether Ctrl+A may select all of it; and the selection notifications the edits send.

#include "toolkit/controls/CKvSelectionListener.h"

class CKvEditAble : public CKvSelectionListener {
public:
    // Each setter answers the value set.
    virtual bool SetEditable(bool editable);
    virtual bool IsEditable() const { return m_editable; }
    virtual bool SetSelectAllAllowed(bool allowed);
    virtual bool IsSelectAllAllowed() const { return m_selectAllAllowed; }

    // The selection became empty at the caret (the caret moved without extending it, or the text
    // was set, replaced or typed).
    virtual void SelectionCollapsed() { }
    // A mouse press placed the caret.
    virtual void CaretPlaced() { }
    // The selection was extended or set.
    virtual void SelectionChanged() = 0;

private:
    bool m_selectAllAllowed = true;
    bool m_editable = true;
};
