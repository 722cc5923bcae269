#pragma once
// The in-place editor of a tree's nodes. It commits and cancels only while its edit is visible.

#include "toolkit/cells/CKvCellEditor.h"
#include "toolkit/models/KvTreeNode.h"

class CKvTreeDataModel;

class CKvTreeCellEditor : public CKvCellEditor {
public:
    // Fills the edit (a child of view) with the node's text from model; the caller places it
    // over the node and gives it the focus.
    virtual CKvContainer* StartEditing(
        CKvContainer* tree, CWnd* view, CKvTreeDataModel* model, KvTreeNode node);
    void Cancel() override;
    void Commit() override;
};
