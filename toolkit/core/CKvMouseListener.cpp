/*
 * Gives the mouse events empty bodies, so that a listener overrides just what it handles.
 */
#include "toolkit/core/CKvMouseListener.h"

void CKvMouseListener::MouseButton(CWnd*, UINT, UINT, POINT)
{
}

void CKvMouseListener::MouseMoved(CWnd*, UINT, POINT)
{
}

void CKvMouseListener::MouseLeft(CWnd*, UINT, POINT)
{
}

void CKvMouseListener::MouseWheel(CWnd*, UINT, INT, POINT)
{
}
