// The skin listener of the application: the skin's texts are localised (the settings table and
// the document's settings) and the skin's main frame is bound and shown.

#include "app/shell/PdkApp.h"

#include "engine/doc/SettingsTable.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "toolkit/windows/CKvFrame.h"

void CPdkApp::bindMainFrame()
{
}

void CPdkApp::applyLocalization()
{
}
