/*
 * Stores the switches for editing and select-all, echoing each value set.
 */
#include "toolkit/controls/CKvEditAble.h"

bool CKvEditAble::SetEditable(bool editable)
{
    m_editable = editable;
    return editable;
}

bool CKvEditAble::SetSelectAllAllowed(bool allowed)
{
    m_selectAllAllowed = allowed;
    return allowed;
}
