/*
 * Supplies empty handlers, so a listener overrides only what it needs.
 */
#include "toolkit/lists/CKvTreeEditorListener.h"

void CKvTreeEditorListener::EditingCommitted(const WCHAR*)
{
}

void CKvTreeEditorListener::EditingCanceled()
{
}
