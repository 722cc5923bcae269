/*
 * Empty defaults, so a listener overrides only the outcome it needs.
 */
#include "toolkit/cells/CKvCellEditorListener.h"

void CKvCellEditorListener::EditingCommitted(const WCHAR*)
{
}

void CKvCellEditorListener::EditingCanceled()
{
}
