/*
 * Supplies empty default bodies, so the owner of a drop-down implements only the notifications it
 * has a use for.
 */
#include "toolkit/lists/CKvListWndListener.h"

void CKvListWndListener::ListWndShown(CKvListWnd*)
{
}

void CKvListWndListener::ListWndHidden(CKvListWnd*)
{
}

void CKvListWndListener::ListWndItemSelected(CKvListWnd*, INT, INT)
{
}

void CKvListWndListener::ListWndItemClicked(CKvListWnd*, INT, INT)
{
}

void CKvListWndListener::ListWndItemDoubleClicked(CKvListWnd*, INT)
{
}

void CKvListWndListener::ListWndDestroyed(CKvListWnd*)
{
}
