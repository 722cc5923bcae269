/*
 * Runs the program from construction to exit. The CKvPdkApp constructor derives the program folder
 * from the module path; InitInstance then brings up COM, the document and the skin, with most
 * steps able to end the start, and ExitInstance takes them down. CPdkApp fills in the steps of
 * that sequence: InitApp opens the skin container and puts the UI defaults, InitAfterSkin and
 * PostInit finish the frames, ExitApp unbinds them. Shared registries receive plain pointers to
 * members of the application, so these are withdrawn as it goes. The closing flag, raised in
 * OnClose and lowered in ExitInstance, holds back another instance's start.
 */
#include "app/shell/PdkApp.h"

#include "app/actions/TranslateActions.h"
#include "app/document/KelvorDocument.h"
#include "app/document/PdkDoc.h"
#include "app/models/AppModels.h"
#include "app/models/CListCellRenderer.h"
#include "app/models/CTreeCellRenderer.h"
#include "app/shell/ActionRegistry.h"
#include "app/shell/MainFrameBinding.h"
#include "app/shell/MouseHookBinding.h"
#include "engine/dict/DictionarySet.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "entryview/document/CKvDictDocumentI.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/CKvPointerArray.h"
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUILocalization.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/ScreenResolution.h"
#include "framework/system/Messages.h"
#include "framework/system/Processes.h"
#include "framework/system/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/com/Com.h"
#include "platform/fs/FileApi.h"
#include "platform/mfc/Ole.h"
#include "platform/proc/SharedClosingFlag.h"
#include "platform/shell/Clipboard.h"
#include "platform/win/CommonControls.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/windows/CKvFrame.h"
#include "toolkit/windows/CKvSplashScreen.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

namespace {

// The first buffer GetModuleFileNameW is given and its growth (characters).
constexpr DWORD kModuleNameUnits = 324;
constexpr DWORD kModuleNameGrowth = 64;
// The Central European character table the engine starts with.
constexpr INT kStartCodePageTable = 77;
// The most bytes of the face name in "ActFont" (engine text).

std::u16string ModuleFileName()
{
    std::vector<WCHAR> buffer(kModuleNameUnits);
    // A length equal to the buffer size means the path was cut, so the buffer grows and the call
    // is repeated: 324 units, then 388, then 452. Only a length below the size is a complete path.
    for (;;) {
        const DWORD length
            = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size())
            return std::u16string(buffer.data(), length);
        buffer.resize(buffer.size() + kModuleNameGrowth);
    }
}

std::string Narrow(std::u16string_view text)
{
    return WideToUtf8(text);
}

bool IsSeparator(WCHAR unit)
{
    return unit == u'/' || unit == u'\\';
}

} // namespace

// ---- CKvPdkApp ----

CKvPdkApp::CKvPdkApp(const WCHAR* modulePath)
    : CWinApp(u"Pandrik")
{
    CKvAppSI::Set(this);
    TextSetEncodingMode(kEncodingEscapes);
    const std::u16string path = modulePath ? std::u16string(modulePath) : ModuleFileName();
    // Walks back to just behind the last separator, so the folder keeps it. For
    // "C:\Pandrik\app.exe" split stops at 11, which gives the folder "C:\Pandrik\" and the file
    // "app.exe". A path without a separator leaves split at 0 and counts as a file in the current
    // folder.
    std::size_t split = path.size();
    while (split > 0 && !IsSeparator(path[split - 1]))
        --split;
    std::u16string folder;
    if (split == 0) {
        folder = u".\\";
        m_programFile = path;
    } else {
        folder = path.substr(0, split);
        m_programFile = path.substr(split);
    }
    m_exeFolder = folder;
    SetProgramPath(path.c_str());
    SetWorkingFolder(folder.c_str(), true);
}

CKvPdkApp::~CKvPdkApp()
{
    // The XML loader was made with a plain pointer to the builder, so it goes first; the
    // registered skin loader is the container itself, so it is withdrawn before the container is
    // deleted. After ExitInstance these are already empty and the resets do nothing.
    m_skinXmlLoader.reset();
    m_skinBuilder.reset();
    SetSkinLoader(nullptr);
    m_skinContainer.reset();
    // The defaults must not name a painter that is gone.
    if (CKvUIManager* manager = GetUIManager()) {
        CKvUIDefaults* defaults = manager->GetDefaults();
        // Clears a default only while it still names the application's own painter; one the skin
        // put in its place stays.
        const auto forget = [defaults](const WCHAR* key, const void* painter) {
            if (painter && defaults->Get(key).AsObject() == painter)
                defaults->Put(key, KvUIValue::Object(nullptr));
        };
        forget(u"list.cellRenderer.default", m_listRenderer.get());
        forget(u"tree.cellRenderer.default", m_treeRenderer.get());
    }
    if (CKvAppSI::Get() == this)
        CKvAppSI::Set(nullptr);
}

CKvPdkApp* CKvPdkApp::GetApp()
{
    return dynamic_cast<CKvPdkApp*>(CKvAppSI::Get());
}

void CKvPdkApp::SetClosingFlagFolder(const std::string& folder)
{
    m_closingFolder = folder;
    // Dropping the old flag makes the next ClosingFlag() create one in the new folder. References
    // obtained earlier are dangling after this.
    m_closingFlag.reset();
}

SharedClosingFlag& CKvPdkApp::ClosingFlag()
{
    // Created on first use, which lets the folder be set after construction but before
    // InitInstance.
    if (!m_closingFlag)
        m_closingFlag = std::make_unique<SharedClosingFlag>("Pandrik", m_closingFolder);
    return *m_closingFlag;
}

BOOL CKvPdkApp::InitInstance()
{
    // Comes before anything is opened: a closing instance lowers the flag only after its document
    // and shared objects are gone. The wait ends after 10000 ms at the latest, and its result does
    // not stop the start.
    ClosingFlag().WaitUntilLowered(kClosingWaitMs);
    if (!CWinApp::InitInstance())
        return FALSE;
    InitCommonControls();
    if (!AfxOleInit()) {
        AfxMessageBox(u"Initialize OLE libraries failed");
        return FALSE;
    }
    // COM accepts this once per process, after it is initialised and before interfaces are
    // marshalled, so it has to follow AfxOleInit and precede the document and the skin.
    if (FAILED(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 0, 3, nullptr, 0, nullptr)))
        return FALSE;
    AfxEnableControlContainer();
    TextInitCharTables(GetCodePageLetters(kStartCodePageTable));
    CKvGUIUtils::Get();
    m_processApi = InitProcessApi();
    // Must come before loadSkinDocument: CPdkApp's InitApp opens the container that it reads and
    // puts the defaults that the skin may replace.
    if (!InitApp())
        return FALSE;
    m_document = CreateDocument();
    // CPdkApp's InitApp has already made the manager; this covers an InitApp that does not.
    if (!GetUIManager())
        CreateUIManager();
    if (!loadSkinDocument(u"skin"))
        return FALSE;
    // No frame to show: the program would run without a window that could ever end it.
    if (!m_skinBuilder || !m_skinBuilder->HasMainFrame()) {
        AfxMessageBox(u"Main frame not found. (Skin not found?)");
        return FALSE;
    }
    if (!InitAfterSkin())
        return FALSE;
    if (CKvBmpCache* cache = PeekBmpCache())
        cache->SetFreeAfterLoad(true);
    // The wait cursor covers the onAppInit handlers and PostInit, and is taken off once both are
    // done.
    if (CKvFrame* main = GetMainWindow())
        main->SetWaitCursor(true);
    FireEvent(u"onAppInit", nullptr, false);
    if (!PostInit())
        return FALSE;
    if (CKvFrame* main = GetMainWindow())
        main->SetWaitCursor(false);
    return TRUE;
}

int CKvPdkApp::ExitInstance()
{
    // Runs first, while the document, the builder and its components still exist, because ExitApp
    // unbinds things from them.
    ExitApp();
    SetMainObject(nullptr);
    SetActiveComponent(nullptr);
    SetFrameFactory(nullptr);
    CKvToolTip::DestroyInstance();
    // The member is cleared before the document is destroyed, so GetDocument() answers null while
    // it closes instead of handing out an object that is going away.
    CKvDictDocumentI* document = m_document;
    m_document = nullptr;
    DestroyDocument(document);
    SetLocalizationObject(nullptr);
    SetSkinLoader(nullptr);
    m_skinContainer.reset();
    // Unlike in the destructor, the builder goes before the loader here, so the loader's pointer
    // to it is cleared first.
    if (m_skinXmlLoader)
        m_skinXmlLoader->SetBuilder(nullptr);
    m_skinBuilder.reset();
    m_skinXmlLoader.reset();
    CKvSplashScreen::DestroyInstance();
    DestroyBmpCache();
    DestroyConfigFile();
    DestroyBorderList();
    CKvGUIUtils::Destroy();
    // Freed only when InitProcessApi succeeded; clearing the member keeps the calls paired.
    if (m_processApi)
        FreeProcessApi();
    m_processApi = false;
    DestroyUIManager();
    // Lowered only after the teardown above, because a waiting instance continues its start as
    // soon as the flag is down.
    ClosingFlag().Lower();
    return CWinApp::ExitInstance();
}

bool CKvPdkApp::DestroyDocument(CKvDictDocumentI* document)
{
    // Closing has to come before the base deletes the object. A null document, or one that is not
    // a CKvDocument, skips the close and goes straight to the base.
    if (auto* owned = dynamic_cast<CKvDocument*>(document))
        owned->CloseDocument();
    return CKvSkinAppSI::DestroyDocument(document);
}

CKvContainer* CKvPdkApp::GetTypingTarget()
{
    return nullptr;
}

bool CKvPdkApp::buildSkinPath()
{
    // The program folder ends with the separator the module's path uses.
    std::u16string folder = m_exeFolder;
    // Follows the style of the program folder: "C:\Pandrik\" gives "C:\Pandrik\skin\Pandrik.mbx",
    // while a folder that does not end in a backslash gets "/".
    const WCHAR separator = !folder.empty() && folder.back() == u'\\' ? u'\\' : u'/';
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += separator;
    const std::u16string skinFolder = folder + u"skin" + separator;
    m_skinContainerPath = skinFolder + u"Pandrik.mbx";
    // Withdrawn before the assignment below deletes a previous container, so the registered
    // pointer does not name a dead object.
    SetSkinLoader(nullptr);
    m_skinContainer
        = std::make_unique<CKvDirMBXLoader>(skinFolder.c_str(), m_skinContainerPath.c_str());
    SetSkinLoader(m_skinContainer.get());
    // Whether the container opened: a read of an entry of it answers -1 when it is not kept.
    BYTE kind = 0;
    // One byte is enough, since only -1 counts as failure here. Any other answer, such as one for
    // an entry larger than the buffer, passes; loadSkinDocument judges the entry itself.
    BYTE probe[1] {};
    INT size = 0;
    if (m_skinContainer->ReadFromContainer(
            m_skinContainerPath.c_str(), u"skin", &kind, probe, &size, 1)
        == -1) {
        const bool exists
            = GetFileAttributesW(m_skinContainerPath.c_str()) != INVALID_FILE_ATTRIBUTES;
        ReportSkinLoadError(m_skinContainerPath.c_str(),
            exists ? u"the skin container cannot be read" : u"the skin container does not exist");
        return false;
    }
    return true;
}

bool CKvPdkApp::loadSkinDocument(const WCHAR* entry)
{
    const std::u16string name = entry ? entry : u"skin";
    std::vector<BYTE> bytes;
    try {
        // The whole limit is allocated up front because the entry's size is known only after the
        // read. Lack of memory is reported like the other failures instead of leaving as an
        // exception.
        bytes.resize(kSkinEntryLimit);
    } catch (const std::bad_alloc&) {
        ReportSkinLoadError(m_skinContainerPath.c_str(), u"no memory for the skin");
        return false;
    }
    // Made once and kept, so a later call for another entry adds to the same builder. The listener
    // is set before any parsing, as the builder reports to it.
    if (!m_skinBuilder) {
        m_skinBuilder = std::make_unique<CKvSkinBuilder>();
        m_skinBuilder->SetSkinListener(GetSkinListenerForBuilder());
        m_skinXmlLoader = std::make_unique<CKvSkinLoaderLBL>(m_skinBuilder.get());
    }
    BYTE kind = 0;
    INT size = 0;
    // Without a container the read counts as -1, the same as one that is not open.
    const INT read = m_skinContainer
        ? m_skinContainer->ReadFromContainer(m_skinContainerPath.c_str(), name.c_str(), &kind,
            bytes.data(), &size, static_cast<INT>(bytes.size()))
        : -1;
    if (read == -1) {
        ReportSkinLoadError(m_skinContainerPath.c_str(), u"the skin container is not open");
        return false;
    }
    if (read != 0 || size <= 0) {
        ReportSkinLoadError(m_skinContainerPath.c_str(),
            (u"no entry \"" + name + u"\" (or an empty one, or one larger than 512000 bytes)")
                .c_str());
        return false;
    }
    // An entry that fills the buffer exactly cannot be told from a cut one, so it is refused; the
    // largest accepted size is 511999 bytes.
    if (static_cast<std::size_t>(size) >= kSkinEntryLimit) {
        ReportSkinLoadError(m_skinContainerPath.c_str(),
            (u"the entry \"" + name + u"\" fills 512000 bytes: the skin is cut").c_str());
        return false;
    }
    std::u16string text;
    try {
        text = Utf8ToWide(std::string_view(
            reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(size)));
    } catch (const std::bad_alloc&) {
        ReportSkinLoadError(m_skinContainerPath.c_str(), u"no memory for the skin");
        return false;
    }
    bytes = {};
    // The parse result is not part of the answer: true means that the text was read and handed
    // over. InitInstance checks separately that a main frame came of it.
    m_skinXmlLoader->ParseText(text.c_str(), 0);
    return true;
}

void CKvPdkApp::ReportSkinLoadError(const WCHAR* text, const WCHAR* detail)
{
    // The reason goes to standard error only; the box shows the same text for each failure, and
    // also appears when both arguments are null.
    if (text || detail)
        std::fprintf(stderr, "cannot load the skin %s: %s\n", Narrow(text ? text : u"").c_str(),
            Narrow(detail ? detail : u"").c_str());
    MessageBoxW(nullptr, u"Error: Unable to load mbx file.", u"Error", MB_OK);
}

void CKvPdkApp::Quit()
{
    CKvSkinAppSI::Quit();
}

void CKvPdkApp::OnClose()
{
    // Raised only now that the close really proceeds: a refused close or a Quit that found no
    // window to close never makes a later start wait.
    ClosingFlag().Raise();
    CKvSkinAppSI::OnClose();
}

void CKvPdkApp::SetMainObject(CKvContainer* main)
{
    CKvSkinAppSI::SetMainObject(main);
    // Becomes null when the object is not a CWnd, and also when ExitInstance passes null, so the
    // windowing base keeps no pointer to a main object that is gone.
    m_pMainWnd = dynamic_cast<CWnd*>(main);
}

CKvFrame* CKvPdkApp::GetMainWindow() const
{
    return dynamic_cast<CKvFrame*>(GetMainObject());
}

// ---- CPdkApp ----

CPdkApp::CPdkApp(const WCHAR* modulePath)
    : CKvPdkApp(modulePath)
{
    for (auto& list : m_lists)
        list = std::make_unique<CKvPointerArray>();
    // A virtual call from a constructor reaches CPdkApp's own version; an override in a derived
    // class would not run here.
    registerActions();
    // The word capture the skin's hook actions reach.
    m_mouseHook = std::make_unique<PdkMouseHook>(GetProgramFolder());
    // The registry gets a plain pointer to an object owned by this application; the destructor
    // takes it back.
    CKvMouseHookI::Set(m_mouseHook.get());
    InstallPanelStates(true);
    // These two must follow InstallPanelStates, which sets both records to null even when it
    // installs.
    pdkactions::SetFindFrameRecord(&m_findFrames);
    pdkactions::SetMorphologyRecord(&m_morphologyPanel);
    m_constructed = true;
}

CPdkApp::~CPdkApp()
{
    // Withdrawn only while it is still this application's hook, so one set by somebody else stays.
    if (CKvMouseHookI::Get() == m_mouseHook.get())
        CKvMouseHookI::Set(nullptr);
    // The records are members, so the panel actions must lose their pointers before the members
    // are destroyed.
    InstallPanelStates(false);
}

namespace {

// Removing needs no window and answers true in any case. Installing needs a main window with a
// handle; as window can be non-null only when app is, the use of app in the return is covered by
// that test.
bool PanelSwitchMouseHook(bool install)
{
    CPdkApp* app = CPdkApp::GetApp();
    if (!install) {
        RemoveMouseHook();
        return true;
    }
    CKvFrame* main = app ? app->GetMainWindow() : nullptr;
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    return window && InstallMouseHook(kHookLibraryFile, app->GetProgramFolder().c_str(), window);
}

bool PanelWatchClipboard(bool join)
{
    CPdkApp* app = CPdkApp::GetApp();
    return app && app->WatchClipboard(join);
}

void PanelMiniWindowChanged(CKvFrame* mini, bool active)
{
    // Stores the frame and the mode together, since the activation rules read both; without an
    // application the notice is dropped.
    if (CPdkApp* app = CPdkApp::GetApp()) {
        app->SetMiniFrame(mini);
        app->SetMiniMode(active);
    }
}

bool PanelIsMiniMode()
{
    CPdkApp* app = CPdkApp::GetApp();
    return app && app->IsMiniMode();
}

const PdkFontDescription* PanelCurrentFont()
{
    CPdkApp* app = CPdkApp::GetApp();
    return app ? &app->CurrentFont() : nullptr;
}

// The pointers are given by position, so their order must match the fields of PdkPanelHost. The
// table is static because SetPanelHost receives its address.
constexpr PdkPanelHost kPanelHost {&PanelSwitchMouseHook, &IsMouseHookInstalled,
    &PanelWatchClipboard, &PanelMiniWindowChanged, &PanelIsMiniMode, &PanelCurrentFont};

} // namespace

bool CPdkApp::WatchClipboard(bool join)
{
    HWND window = m_mainFrame ? m_mainFrame->GetSafeHwnd() : nullptr;
    // False means that there is no main frame window to watch with. Otherwise the answer is true
    // for joining and leaving alike.
    if (!window)
        return false;
    if (join)
        JoinClipboardChain(window);
    else
        LeaveClipboardChain(window);
    return true;
}

void CPdkApp::InstallPanelStates(bool install)
{
    pdkactions::SetPanelHost(install ? &kPanelHost : nullptr);
    pdkactions::SetDictionaryListRecord(install ? &m_dictionaryList : nullptr);
    pdkactions::SetDictionarySetsRecord(install ? &m_dictionarySets : nullptr);
    pdkactions::SetMiniWindowRecord(install ? &m_miniWindow : nullptr);
    pdkactions::SetViewOptionsRecord(install ? &m_viewOptions : nullptr);
    pdkactions::SetKeyboardRecord(install ? &m_keyboard : nullptr);
    pdkactions::SetUserPanelsRecord(install ? &m_userPanels : nullptr);
    // Cleared in both directions: on uninstall for good, on install until the constructor sets
    // them again right afterwards.
    pdkactions::SetMorphologyRecord(nullptr);
    pdkactions::SetFindFrameRecord(nullptr);
}

CPdkApp* CPdkApp::GetApp()
{
    return dynamic_cast<CPdkApp*>(CKvAppSI::Get());
}


void CPdkApp::registerActions()
{
    RegisterApplicationActions(*this);
}

bool CPdkApp::InitApp()
{
    // The application's models and painters by name, before the skin and the defaults ask.
    RegisterAppModels();
    // The defaults below live in the UI manager, so it has to exist here, ahead of InitInstance's
    // own check.
    if (!GetUIManager())
        CreateUIManager();
    if (!buildSkinPath())
        return false;
    GetBmpCache()->SetSkinSource(true);
    CKvSkinAppSI::InitApp();
    m_lists[0]->RemoveAll(false);
    m_miniMode = 0;
    m_stateWord = 0;
    // Read before the font below is requested, which needs it; SaveCloseSettings later formats
    // "ActFont" with the same value.
    m_screenDpi = GetScreenLogPixelsY();
    CKvUIDefaults* defaults = GetUIManager()->GetDefaults();
    // Every list and tree paints with the application's painters (a tree's entry items are laid
    // out as entries), unless the skin names another.
    if (!m_listRenderer)
        m_listRenderer = std::make_unique<CListCellRenderer>();
    // The defaults hold a plain pointer while the application keeps ownership. The painters are
    // made only once, so a repeated InitApp puts the same objects again.
    defaults->Put(u"list.cellRenderer.default", KvUIValue::Object(m_listRenderer.get()));
    if (!m_treeRenderer)
        m_treeRenderer = std::make_unique<CTreeCellRenderer>();
    defaults->Put(u"tree.cellRenderer.default", KvUIValue::Object(m_treeRenderer.get()));
    CKvFont* font = GetFontCache()->GetFont(u"Tahoma", 8, 0, 0, FW_NORMAL, 0, 0, 0, m_screenDpi);
    defaults->Put(u"window.font", KvUIValue::Font(font));
    defaults->Put(u"ui.focus.insets", KvUIValue::Number(1));
    defaults->Put(u"ui.focus.width", KvUIValue::Number(1));
    defaults->Put(
        u"ui.focus.color", KvUIValue::Color(GetColorCache()->GetColor(nullptr, 150, 150, 150)));
    return true;
}

bool CPdkApp::InitAfterSkin()
{
    CKvSkinAppSI::InitAfterSkin();
    // Built here only when loading the skin has not already made it. The second lookup is still
    // needed, because the skin may have no such frame; then no listener is added and the start
    // goes on.
    if (m_skinBuilder && !m_skinBuilder->FindComponent(u"TipOfDay"))
        m_skinBuilder->BuildFrame(u"TipOfDay");
    if (CKvFrame* tip = m_skinBuilder
            ? dynamic_cast<CKvFrame*>(m_skinBuilder->FindComponent(u"TipOfDay"))
            : nullptr)
        tip->AddContainerListener(this);
    pdkactions::FillLanguageCombo();
    if (m_mainFrame)
        m_mainFrame->SetWaitCursor(false);
    return true;
}

bool CPdkApp::PostInit()
{
    CKvSkinAppSI::PostInit();
    PumpWaitingMessages();
    // The bound frame is preferred, the main object's window is the fallback. With neither there
    // is nothing to show and the start fails.
    CKvFrame* main = m_mainFrame ? m_mainFrame : GetMainWindow();
    if (!main)
        return false;
    main->SetVisible(true, true, true);
    SetActiveComponent(main);
    // The find frames are bound once, hidden, so their histories are there from the start.
    pdkactions::BindFindFrame();
    pdkactions::BindAdvancedFindFrame();
    return true;
}

bool CPdkApp::ExitApp()
{
    m_lists[0]->RemoveAll(false);
    m_lists[1]->RemoveAll(false);
    // The base's step runs while the integrations and the main frame are still bound; what it does
    // must not rely on the first two lists, which are already empty.
    CKvSkinAppSI::ExitApp();
    // The mouse hook removed, the clipboard chain left, the main window's procedure back; the
    // hint list and the menu's entry window forgotten (their frames go with this skin).
    UnbindIntegrations();
    pdkactions::ResetTranslateActions();
    m_lists[3]->RemoveAll(false);
    m_receivedWord.clear();
    // From here on WatchClipboard finds no window and answers false.
    m_mainFrame = nullptr;
    UnbindMainFrame();
    return true;
}

void CPdkApp::OnClose()
{
    // The base raises the closing flag first, so an instance started while the settings are being
    // written already waits.
    CKvPdkApp::OnClose();
    SaveCloseSettings();
}

void CPdkApp::SaveCloseSettings()
{
    // Without a settings table nothing at all is saved, including the find histories and window
    // rectangles further down.
    if (!DocConfigExists())
        return;
    // An empty face means that no current font is set; skipping it keeps the stored "ActFont" from
    // being overwritten with an empty one.
    if (!CurrentFont().face.empty())
        DocConfigSet("ActFont", 0, FormatActFont(CurrentFont(), m_screenDpi).c_str());
    auto* split = m_skinBuilder
        ? dynamic_cast<CKvSplitPanel*>(m_skinBuilder->FindComponent(u"ToolSplit"))
        : nullptr;
    // Stored as decimal text, a divider at 240 as "240". When the skin has no such panel the
    // stored value is left alone.
    if (split)
        DocConfigSet("WinSplit", 0, std::to_string(split->GetDividerLocation()).c_str());
    pdkactions::SaveFindHistories();
    SaveBoundMainFrame();
    pdkactions::SaveWindowRects();
}

void CPdkApp::SaveSettingsNow()
{
    SaveCloseSettings();
    // Comes second so that the document writes after the close settings are in the table; without
    // a current document only those are set.
    if (CKvKelvorDocument* document = CKvKelvorDocument::GetCurrentKelvorDocument())
        document->SaveSettings();
}

CKvDictDocumentI* CPdkApp::CreateDocument()
{
    // Every set opens with the user's relations file of the user folder when there is one: his
    // recent words and his own entry lists (the teacher's lessons).
    DictEngineConfig().flags |= kConfigAddUserRelations;
    // Ownership passes to the caller: InitInstance keeps the pointer in m_document, and
    // DestroyDocument deletes it.
    return new CPdkDoc();
}
