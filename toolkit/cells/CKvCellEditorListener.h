#pragma once
// Told how an in-place editing ended: committed with the edited text, or cancelled.

#include "platform/base/WinTypes.h"

class CKvCellEditorListener {
public:
    virtual ~CKvCellEditorListener() = default;
    // text is valid during the call only.
    virtual void EditingCommitted(const WCHAR* text);
    virtual void EditingCanceled();
};
