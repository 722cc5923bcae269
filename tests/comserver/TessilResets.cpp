// Before every lookup server test: the test fonts, and the engine the server's own code uses in
// this process put back.

#include "engine/EngineReset.h"
#include "tests/support/TestMain.h"

#include <cstdlib>

namespace {

const bool kRegistered = [] {
    setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
    testsupport::RegisterReset([] { EngineResetForTests(); });
    return true;
}();

} // namespace
