// Puts the process-wide state back before every entry display test: the engine, the graphics
// resources and caches, and the layout operations of the GUI utilities, installed again.

#include "engine/EngineReset.h"
#include "entryview/layout/EntryLayout.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvMarkupLayout.h"
#include "tests/support/TestMain.h"

#include <cstdlib>

namespace {

const bool kRegistered = [] {
    setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
    testsupport::RegisterReset([] {
        EngineResetForTests();
        DestroyUIManager();
        CKvGUIUtils::Destroy();
        DestroyBmpCache();
        DestroyColorCache();
        DestroyFontCache();
        SetLayoutOperations({});
        InstallEntryLayoutOperations();
    });
    return true;
}();

} // namespace
