/*
 * Gives the notifications empty bodies and refuses close requests by default, so a listener
 * overrides just what it needs.
 */
#include "toolkit/core/CKvContainerListener.h"

void CKvContainerListener::StateChanged(CWnd*, UINT)
{
}

void CKvContainerListener::Activated(CWnd*, UINT, CWnd*, bool)
{
}

void CKvContainerListener::Resized(CWnd*, INT, INT)
{
}

void CKvContainerListener::VisibilityChanged(CWnd*, bool, bool, bool)
{
}

bool CKvContainerListener::CloseRequested(CWnd*)
{
    return false;
}
