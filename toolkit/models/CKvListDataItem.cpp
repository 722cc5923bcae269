/*
 * Answers a text match with false, whatever the text, until a derived item overrides it.
 */
#include "toolkit/models/CKvListDataItem.h"

bool CKvListDataItem::Matches(const WCHAR*)
{
    return false;
}
