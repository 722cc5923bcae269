/*
 * Lets a component do without clearing and selection listeners: these defaults accept the calls
 * and change nothing.
 */
#include "toolkit/models/CKvSingleSelectionModel.h"

void CKvSingleSelectionModel::ClearSelection()
{
}

void CKvSingleSelectionModel::AddSelectionListener(CKvChangeListener*)
{
}

void CKvSingleSelectionModel::RemoveSelectionListener(CKvChangeListener*)
{
}
