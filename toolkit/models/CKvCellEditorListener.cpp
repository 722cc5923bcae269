/*
 * Both editing notifications do nothing here; the committed text is ignored.
 */
#include "toolkit/models/CKvCellEditorListener.h"

void CKvCellEditorListener::EditingCommitted(const WCHAR*)
{
}

void CKvCellEditorListener::EditingCanceled()
{
}
