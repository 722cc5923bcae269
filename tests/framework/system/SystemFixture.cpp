#include "tests/framework/system/SystemFixture.h"

#include "framework/system/CKvFolderListener.h"
#include "framework/system/FileOps.h"
#include "framework/system/Processes.h"
#include "tests/support/TestMain.h"

namespace {

// What a system-service test may leave behind is undone before the next test.
const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        CKvFolderListener::RemoveAll();
        SetCopyCancelled(false);
        FreeProcessApi();
    });
    return true;
}();

} // namespace
