/*
 * Gives the key events empty bodies, so listeners override what they need.
 */
#include "toolkit/core/CKvKeyListener.h"

void CKvKeyListener::KeyTyped(INT, UINT, UINT, UINT)
{
}

void CKvKeyListener::KeyPressed(INT, UINT, UINT, UINT)
{
}

void CKvKeyListener::KeyReleased(INT, UINT, UINT, UINT)
{
}
