#include "app/shell/PdkApp.h"

#include "app/shell/ActionRegistry.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/CKvPointerArray.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/proc/SharedClosingFlag.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "toolkit/windows/CKvFrame.h"

CKvPdkApp::CKvPdkApp(const WCHAR* modulePath)
    : CWinApp(u"Pandrik")
{
    (void)modulePath;
}

CKvPdkApp::~CKvPdkApp() = default;

CKvPdkApp* CKvPdkApp::GetApp()
{
    return dynamic_cast<CKvPdkApp*>(CKvAppSI::Get());
}

BOOL CKvPdkApp::InitInstance()
{
    return TRUE;
}

int CKvPdkApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}

CKvContainer* CKvPdkApp::GetTypingTarget()
{
    return nullptr;
}

bool CKvPdkApp::buildSkinPath()
{
    return true;
}

bool CKvPdkApp::loadSkinDocument(const WCHAR*)
{
    return true;
}

void CKvPdkApp::ReportSkinLoadError(const WCHAR*, const WCHAR*)
{
}

void CKvPdkApp::Quit()
{
    CKvSkinAppSI::Quit();
}

void CKvPdkApp::OnClose()
{
    CKvSkinAppSI::OnClose();
}

void CKvPdkApp::SetMainObject(CKvContainer* main)
{
    CKvSkinAppSI::SetMainObject(main);
}

CKvFrame* CKvPdkApp::GetMainWindow() const
{
    return dynamic_cast<CKvFrame*>(GetMainObject());
}

CPdkApp::CPdkApp(const WCHAR* modulePath)
    : CKvPdkApp(modulePath)
{
    for (auto& list : m_lists)
        list = std::make_unique<CKvPointerArray>();
    registerActions();
    m_constructed = true;
}

CPdkApp::~CPdkApp() = default;

CPdkApp* CPdkApp::GetApp()
{
    return dynamic_cast<CPdkApp*>(CKvAppSI::Get());
}

BOOL CPdkApp::OnMessageHook(MSG*)
{
    return FALSE;
}

void CPdkApp::registerActions()
{
    RegisterApplicationActions(*this);
}

void CPdkApp::OnFrameActivated(CKvFrame*, bool)
{
}

bool CPdkApp::InitApp()
{
    return CKvSkinAppSI::InitApp();
}

bool CPdkApp::InitAfterSkin()
{
    return CKvSkinAppSI::InitAfterSkin();
}

bool CPdkApp::PostInit()
{
    return CKvSkinAppSI::PostInit();
}

bool CPdkApp::ExitApp()
{
    return CKvSkinAppSI::ExitApp();
}

void CPdkApp::OnClose()
{
    CKvPdkApp::OnClose();
}

CKvDictDocumentI* CPdkApp::CreateDocument()
{
    return nullptr;
}

void CPdkApp::SaveCloseSettings()
{
}

std::string FormatActFont(const PdkFontDescription&, INT)
{
    return {};
}

bool ParseActFont(const char*, PdkFontDescription*)
{
    return false;
}
