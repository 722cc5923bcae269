#pragma once
// The one registration of the skin layer's script operations: the core operations first, then
// the groups of the action library in their fixed order. CKvSkinAppSI's constructor calls it; the
// application registers its own operations afterwards, so they replace any name they share.
// Defined at the top of the skin layer (skin/registration), which sees every group.

class CKvAppSI;

void RegisterSkinActions(CKvAppSI& script);
