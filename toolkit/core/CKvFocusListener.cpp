/*
 * Gives both focus events empty bodies, so a listener may override one.
 */
#include "toolkit/core/CKvFocusListener.h"

void CKvFocusListener::FocusGained(CWnd*, CWnd*)
{
}

void CKvFocusListener::FocusLost(CWnd*, CWnd*)
{
}
