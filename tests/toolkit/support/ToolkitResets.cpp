// Puts the toolkit's process-wide state back before every test: the shell's hooks, the shared
// tooltip, the skin's loaded flag, the tooltip delay timer, the modal frames and the shared
// focus manager, and the on-screen keyboard's unit.

#include "tests/support/TestMain.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/core/CKvDefaultFocusManager.h"
#include "toolkit/core/KvToolkitState.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        ResetToolkitState();
        CKvDefaultFocusManager::DestroyShared();
        CKvKeybPanel::ResetUnit();
    });
    return true;
}();

} // namespace
