/*
 * Lets a listener that does not override the veto agree to every uncheck.
 */
#include "toolkit/controls/CKvCheckBoxListener.h"

bool CKvCheckBoxListener::MayDeselect(INT)
{
    return true;
}
