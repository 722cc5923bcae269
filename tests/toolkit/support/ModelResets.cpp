// Empties the toolkit's creator registries before every test.

#include "tests/support/TestMain.h"
#include "toolkit/cells/KvCellEditorFactory.h"
#include "toolkit/cells/KvListCellRendererFactory.h"
#include "toolkit/models/KvDataModelFactory.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        DataModelRegistry().Clear();
        ListCellRendererRegistry().Clear();
        CellEditorRegistry().Clear();
    });
    return true;
}();

} // namespace
