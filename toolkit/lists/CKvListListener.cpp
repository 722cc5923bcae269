/*
 * Gives the notifications empty bodies, so that a listener overrides just the ones it wants to
 * hear.
 */
#include "toolkit/lists/CKvListListener.h"

void CKvListListener::ListSelectionChanged(CKvListExt*, INT, INT)
{
}

void CKvListListener::ListItemSelected(CKvListExt*, INT, INT)
{
}

void CKvListListener::ListItemClicked(CKvListExt*, INT, INT)
{
}

void CKvListListener::ListItemDoubleClicked(CKvListExt*, INT)
{
}

void CKvListListener::ListItemEdited(CKvListExt*, INT)
{
}
