#include "app/models/AppModels.h"

#include "app/models/CListCellRenderer.h"
#include "app/models/CListSystRenderer.h"
#include "app/models/CPdkWordListModel.h"
#include "app/models/CTreeCellRenderer.h"
#include "toolkit/models/KvDataModelFactory.h"
#include "toolkit/models/KvListCellRendererFactory.h"
#include "toolkit/models/KvTreeCellRendererFactory.h"

namespace {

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
