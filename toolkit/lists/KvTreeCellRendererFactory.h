#pragma once
// Tree renderers made by the name a skin gives in a tree's "renderer" attribute.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvCreatorRegistry.h"

class CKvTreeCellRenderer;

using KvTreeCellRendererCreator = CKvTreeCellRenderer* (*)();

// "BasicTreeCellRenderer" is built in; any other name goes to the creator registered under it.
// nullptr for no name or an unknown one; the caller owns the renderer.
CKvTreeCellRenderer* CreateTreeCellRenderer(const WCHAR* name);

KvCreatorRegistry<KvTreeCellRendererCreator>& TreeCellRendererRegistry();

// Lets the UI defaults make and delete the default tree renderer ("tree.cellRenderer.default");
// the deleter passes other renderers on to the one registered before. Idempotent.
void RegisterDefaultTreeCellRenderer();
