/*
 * Matches by value, not spelling: for the number 7 both "7" and "007" match, while nullptr never
 * does.
 */
#include "toolkit/models/CKvNumListDataItem.h"

#include "framework/base/TextValues.h"

bool CKvNumListDataItem::Matches(const WCHAR* text)
{
    return text && WideToInt(text) == m_number;
}
