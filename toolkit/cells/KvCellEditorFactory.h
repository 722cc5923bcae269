#pragma once
// In-place editors made by class name.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvCreatorRegistry.h"

class CKvCellEditor;

using KvCellEditorCreator = CKvCellEditor* (*)(const WCHAR* name, INT_PTR argument);

// "KvListCellEditor" and "KvTreeCellEditor" are built in; any other name goes to the creator
// registered under it (called with the name and 0). Nothing for no name or an unknown one. The
// caller owns the editor.
CKvCellEditor* CreateCellEditor(const WCHAR* name);

KvCreatorRegistry<KvCellEditorCreator>& CellEditorRegistry();
