/*
 * Empty bodies let a listener override just the calls it wants.
 */
#include "toolkit/lists/CKvComboBoxListener.h"

void CKvComboBoxListener::ComboOpened(CKvComboBox*)
{
}

void CKvComboBoxListener::ComboClosed(CKvComboBox*)
{
}

void CKvComboBoxListener::ComboItemSelected(CKvComboBox*, INT)
{
}
