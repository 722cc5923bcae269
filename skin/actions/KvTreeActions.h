#pragma once
// The tree actions. Items cross the script as the tree's own script numbers: a number the tree
// never gave, or gave to an item since removed, finds nothing and the action does nothing.

class CKvAppSI;

void RegisterTreeActions(CKvAppSI& script);
