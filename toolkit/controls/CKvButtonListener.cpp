/*
 * Empty handlers for all the button notices, so a listener overrides just those it needs.
 */
#include "toolkit/controls/CKvButtonListener.h"

void CKvButtonListener::ButtonPressed(INT)
{
}

void CKvButtonListener::ButtonReleased(INT)
{
}

void CKvButtonListener::ButtonDoubleClicked(INT)
{
}

void CKvButtonListener::ButtonMouseEntered(INT)
{
}

void CKvButtonListener::ButtonMouseLeft(INT)
{
}
