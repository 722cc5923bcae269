// Puts the skin layer's process-wide state back before every test: the extension list, the
// frame factory's creator and the screen's resolution as the builder reads it.

#include "framework/graphics/ScreenResolution.h"
#include "skin/script/CKvExtension.h"
#include "skin/script/CKvSkinAppSI.h"
#include "tests/support/TestMain.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        CKvExtensionFactory::ResetList();
        CKvSkinAppSI::SetFrameFactoryCreator(nullptr);
        ResetScreenLogPixelsY();
    });
    return true;
}();

} // namespace
