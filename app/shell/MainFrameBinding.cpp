// The skin listener of the application: the skin's texts are localised (the settings table and
// the document's settings) and the skin's main frame is bound and shown.

#include "app/document/Document.h"
#include "app/shell/PdkApp.h"
#include "engine/doc/SettingsTable.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "toolkit/windows/CKvFrame.h"

namespace {

// The settings groups the application's table holds.
constexpr std::uint16_t kApplicationSettingGroups = 31;

} // namespace

void CPdkApp::bindMainFrame()
{
    CKvSkinBuilder* builder = GetSkinBuilder();
    CKvFrame* main = builder ? builder->GetMainFrame() : nullptr;
    if (!main) {
        AfxMessageBox(u"Main frame not found. (Skin not found?)");
        return;
    }
    m_mainFrame = main;
    SetMainObject(main);
    main->SetVisible(true, true, false);
}

void CPdkApp::applyLocalization()
{
    DocConfigCreate(kApplicationSettingGroups, {}, GetProgramPath());
    if (CKvDocument* document = CKvDocument::GetCurrent())
        document->LoadSettings();
}
