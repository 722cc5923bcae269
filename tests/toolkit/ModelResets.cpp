// Empties the toolkit's creator registries before every test.

#include "tests/support/TestMain.h"
#include "toolkit/models/KvCellEditorFactory.h"
#include "toolkit/models/KvDataModelFactory.h"
#include "toolkit/models/KvListCellRendererFactory.h"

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
