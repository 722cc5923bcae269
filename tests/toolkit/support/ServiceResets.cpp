// Gives every toolkit test the toolkit services unset, as the framework's tests have them: a list
// or tree component installs the default renderers' services, and a later test that replaces the
// deleter must not find them still installed from an earlier one. The UI defaults are destroyed
// first, while the services that delete their renderers are still in place.

#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvToolkitServices.h"
#include "tests/support/TestMain.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        DestroyUIManager();
        SetToolkitServices({});
    });
    return true;
}();

} // namespace
