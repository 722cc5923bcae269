/*
 * Sets up the process-wide hooks and the application object, runs the message loop, and undoes the
 * hooks at the end. CreateApplication installs what the destructor later clears, while
 * RunApplication only borrows the object, so the owner must keep it alive until that call returns.
 */
#include "app/shell/Application.h"

#include "app/document/KelvorDocument.h"
#include "app/shell/FrameFactory.h"
#include "entryview/layout/EntryLayout.h"
#include "framework/system/Messages.h"
#include "platform/proc/TerminationRequest.h"
#include "platform/shell/Clipboard.h"
#include "platform/text/Text.h"
#include "platform/x11/DisplayBackend.h"
#include "skin/script/CKvExtension.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/windows/CKvFrame.h"

namespace {

// The display is gone: what changed is written before the process ends.
void SaveOnDisplayLost()
{
    if (CPdkApp* app = CPdkApp::GetApp())
        app->SaveSettingsNow();
}

} // namespace

CPdkApplication::~CPdkApplication()
{
    SetDisplayLostCallback(nullptr);
    CKvExtensionFactory::ResetList();
    // The hooks are read, changed and written back as a whole, so that only this one entry is
    // cleared and the others stay as they are.
    KvShellHooks hooks = GetShellHooks();
    hooks.enableOtherFrames = nullptr;
    SetShellHooks(hooks);
    CKvSkinAppSI::SetFrameFactoryCreator(nullptr);
    // Destroyed last, after the callbacks above are detached, so none of them can run against a
    // half-destroyed application object.
    m_app.reset();
}

std::unique_ptr<CPdkApplication> CreateApplication(const PdkApplicationOptions& options)
{
    std::unique_ptr<CPdkApplication> application(new CPdkApplication());
    application->m_closeOnTermination = options.closeOnTermination;
    if (options.substituteFonts)
        SetFontMatchPolicy(FontMatchPolicy::Substitute);
    application->m_app = options.makeApp ? options.makeApp(options.modulePath)
                                         : std::make_unique<CPdkApp>(options.modulePath);
    RegisterSimpleWindowClass();
    RegisterFrameFactoryCreator();
    application->m_richTextFormat = RegisterClipboardFormatW(u"Rich Text Format");
    CKvExtensionFactory::ResetList();
    InstallEntryLayoutOperations();
    SetDisplayLostCallback(&SaveOnDisplayLost);
    return application;
}

int RunApplication(CPdkApplication& application)
{
    CPdkApp& app = application.App();
    // Caught from the start: a signal while the program starts closes it once it has a window.
    std::unique_ptr<TerminationRequest> termination;
    if (application.TerminationOnClose())
        termination = TerminationRequest::Start(nullptr);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    // Termination handling began without a window because none existed before InitInstance; the
    // main frame's handle is supplied now, or null if there is no main frame.
    if (termination) {
        const CKvFrame* main = app.GetMainWindow();
        termination->SetWindow(main ? main->GetSafeHwnd() : nullptr);
    }
    const int code = app.Run();
    termination.reset();
    return code;
}
