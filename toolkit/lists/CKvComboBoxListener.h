#pragma once
// Told when a combo box's drop-down opens and closes and when the combo box selects an item.
// Every operation does nothing unless a listener overrides it.

#include "platform/base/WinTypes.h"

class CKvComboBox;

class CKvComboBoxListener {
public:
    virtual ~CKvComboBoxListener() = default;
    virtual void ComboOpened(CKvComboBox* combo);
    virtual void ComboClosed(CKvComboBox* combo);
    virtual void ComboItemSelected(CKvComboBox* combo, INT index);
};
