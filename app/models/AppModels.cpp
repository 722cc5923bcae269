/*
 * Ties class names to factory functions, so that the toolkit can create the application's list
 * model and cell painters from a name. Registration stores just the functions; an object comes
 * into being when a factory is called.
 */
#include "app/models/AppModels.h"

#include "app/models/CListCellRenderer.h"
#include "app/models/CListSystRenderer.h"
#include "app/models/CPdkWordListModel.h"
#include "app/models/CTreeCellRenderer.h"
#include "toolkit/cells/KvListCellRendererFactory.h"
#include "toolkit/lists/KvTreeCellRendererFactory.h"
#include "toolkit/models/KvDataModelFactory.h"

namespace {

// Both name arguments are ignored, and each call makes a new, independent model.
KvDataModel MakeWordListModel(const WCHAR*, const WCHAR*)
{
    return {new CPdkWordListModel(), nullptr};
}

} // namespace

void RegisterAppModels()
{
    DataModelRegistry().Register(CPdkWordListModel::kName, &MakeWordListModel);
    ListCellRendererRegistry().Register(
        CListCellRenderer::kName, []() -> CKvListCellRenderer* { return new CListCellRenderer(); });
    ListCellRendererRegistry().Register(
        CListSystRenderer::kName, []() -> CKvListCellRenderer* { return new CListSystRenderer(); });
    TreeCellRendererRegistry().Register(
        CTreeCellRenderer::kName, []() -> CKvTreeCellRenderer* { return new CTreeCellRenderer(); });
}
