#pragma once
// List renderers made by the name a skin gives ("renderer", or the UI default
// "list.defaultCellRenderer.name"), and their place in the graphics resources' UI defaults.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvCreatorRegistry.h"

class CKvListCellRenderer;

using KvListCellRendererCreator = CKvListCellRenderer* (*)();

// "BasicListCellRenderer" is built in; any other name goes to the creator registered under it.
// Nothing for no name or an unknown one. The caller owns the renderer.
CKvListCellRenderer* CreateListCellRenderer(const WCHAR* name);

KvCreatorRegistry<KvListCellRendererCreator>& ListCellRendererRegistry();

// Lets the UI defaults make the default list renderer (by class name, the basic one without a
// name) and delete it. Renderers the UI defaults hand back that were not made here go to the
// deleter installed before.
void InstallListCellRendererService();
