/*
 * Fetches the item's text and leaves the edit to PrepareEdit; without a model the text passed on
 * is null.
 */
#include "toolkit/cells/CKvListCellEditor.h"

#include "toolkit/controls/CKvEdit.h"
#include "toolkit/models/CKvListDataModel.h"

CKvContainer* CKvListCellEditor::StartEditing(
    CKvContainer* list, CWnd* view, CKvListDataModel* model, INT index)
{
    const WCHAR* text = model ? model->GetItemText(index, nullptr, 0) : nullptr;
    return PrepareEdit(list, view, text);
}
