// Puts the graphics resources back before every test: the UI manager, the borders, the GUI
// utilities, the caches, the screen resolution, the diagnostics and the registered services.

#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvDiagnostics.h"
#include "framework/graphics/KvLanguagePacks.h"
#include "framework/graphics/KvMarkupLayout.h"
#include "framework/graphics/KvToolkitServices.h"
#include "framework/graphics/LocalizedStrings.h"
#include "framework/graphics/ScreenResolution.h"
#include "tests/support/TestMain.h"

#include <cstdlib>

namespace {

const bool kRegistered = [] {
    // Every test sees the DejaVu faces and their skin aliases, whatever the machine holds.
    setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
    testsupport::RegisterReset([] {
        DestroyUIManager();
        DestroyBorderList();
        CKvGUIUtils::Destroy();
        DestroyBmpCache();
        DestroyColorCache();
        DestroyFontCache();
        ResetScreenLogPixelsY();
        ResetDiagnostics();
        SetLayoutOperations({});
        SetToolkitServices({});
        SetLanguagePacks({});
        SetCurrentLanguageTable(nullptr);
    });
    return true;
}();

} // namespace
