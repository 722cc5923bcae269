/*
 * Feeds a node's text into the shared edit and lets an outcome through only while that edit is
 * visible, so a Cancel after a finished Commit reaches no listener.
 */
#include "toolkit/cells/CKvTreeCellEditor.h"

#include "toolkit/controls/CKvEdit.h"
#include "toolkit/models/CKvTreeDataModel.h"

CKvContainer* CKvTreeCellEditor::StartEditing(
    CKvContainer* tree, CWnd* view, CKvTreeDataModel* model, KvTreeNode node)
{
    const WCHAR* text = model ? model->GetItemText(node, nullptr, -1) : nullptr;
    return PrepareEdit(tree, view, text);
}

void CKvTreeCellEditor::Cancel()
{
    if (IsEditVisible())
        CKvCellEditor::Cancel();
}

void CKvTreeCellEditor::Commit()
{
    if (IsEditVisible())
        CKvCellEditor::Commit();
}
