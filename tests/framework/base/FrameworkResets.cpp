// Puts the framework's process-wide state back before every test.

#include "engine/EngineReset.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvString.h"
#include "framework/base/EngineHooks.h"
#include "tests/support/TestMain.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        CKvAppSI::Set(nullptr);
        SetEngineHooks(EngineDefaultHooks());
        EngineResetForTests();
        SetLocalizationHooks({});
        SetStringPainter({});
    });
    return true;
}();

} // namespace
