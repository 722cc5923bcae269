#pragma once
// The in-place editor of a list's items. It tells its listeners even when its edit is hidden.

#include "toolkit/cells/CKvCellEditor.h"

class CKvListDataModel;

class CKvListCellEditor : public CKvCellEditor {
public:
    // Fills the edit (a child of view) with the item's text from model; the caller places it
    // over the item and gives it the focus.
    virtual CKvContainer* StartEditing(
        CKvContainer* list, CWnd* view, CKvListDataModel* model, INT index);
};
