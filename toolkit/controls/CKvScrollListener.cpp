/*
 * Gives each notification an empty body, so a follower overrides just what it needs.
 */
#include "toolkit/controls/CKvScrollListener.h"

void CKvScrollListener::Scrolled(UINT, INT, INT)
{
}

void CKvScrollListener::ScrolledTo(UINT, INT, INT)
{
}

void CKvScrollListener::ScrollBarHidden(bool)
{
}

void CKvScrollListener::ScrollFinished(INT)
{
}
