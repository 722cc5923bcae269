#pragma once
// Puts the application's word list model and cell painters into the toolkit's name registries:
// the word list's model under "SimpleDictListDataModel" (DataModelRegistry), the list painters
// "CListCellRenderer" and "CListSystRenderer" (ListCellRendererRegistry) and the tree painter
// "CTreeCellRenderer" (TreeCellRendererRegistry). The application calls it at start, before the
// skin is read and before the UI defaults make their default painters; calling it again changes
// nothing.
void RegisterAppModels();
