/*
 * Gives divider moves an empty default handler, so overriding it is optional.
 */
#include "toolkit/controls/CKvSplitListener.h"

void CKvSplitListener::DividerMoved(INT, INT)
{
}
