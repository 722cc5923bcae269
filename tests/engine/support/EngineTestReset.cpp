// Every engine test starts from the engine's start-up state.

#include "engine/EngineReset.h"
#include "tests/support/TestMain.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset(&EngineResetForTests);
    return true;
}();

} // namespace
