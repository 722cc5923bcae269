// Destroys the shared tooltip and the splash screen before every test, and empties the registry
// of tooltip text painters.

#include "tests/support/TestMain.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/windows/CKvSplashScreen.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        CKvToolTip::DestroyInstance();
        CKvSplashScreen::DestroyInstance();
        TextPainterRegistry().Clear();
    });
    return true;
}();

} // namespace
