#pragma once
// Told of a list's selection, clicks and edits.

#include "platform/base/WinTypes.h"

class CKvListExt;

class CKvListListener {
public:
    virtual ~CKvListListener() = default;
    // The selection moved to another index.
    virtual void ListSelectionChanged(CKvListExt* list, INT index, INT oldIndex);
    // After every selection, also of the same index.
    virtual void ListItemSelected(CKvListExt* list, INT index, INT oldIndex);
    // A click, or Enter.
    virtual void ListItemClicked(CKvListExt* list, INT index, INT oldIndex);
    virtual void ListItemDoubleClicked(CKvListExt* list, INT index);
    // The cell editor committed a new text for the item.
    virtual void ListItemEdited(CKvListExt* list, INT index);
};
