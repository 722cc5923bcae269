#pragma once
// The list and combo box actions: search, select, fill and edit the skin's lists and combos.

class CKvAppSI;

void RegisterListActions(CKvAppSI& script);
void RegisterComboBoxActions(CKvAppSI& script);
