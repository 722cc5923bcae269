/*
 * Gives the listener notices empty bodies, so an implementer overrides just those it needs.
 */
#include "toolkit/lists/CKvTreeListener.h"

void CKvTreeListener::TreeSelectionChanged(CKvTree*, KvTreeNode, KvTreeNode)
{
}

void CKvTreeListener::TreeItemClicked(CKvTree*, KvTreeNode, KvTreeNode)
{
}

void CKvTreeListener::TreeItemDoubleClicked(CKvTree*, KvTreeNode)
{
}

void CKvTreeListener::TreeReserved(CKvTree*, KvTreeNode, INT)
{
}
