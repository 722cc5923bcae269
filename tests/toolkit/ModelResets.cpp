// Empties the toolkit's creator registries before every test.

#include "tests/support/TestMain.h"
#include "toolkit/models/KvDataModelFactory.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] { DataModelRegistry().Clear(); });
    return true;
}();

} // namespace
