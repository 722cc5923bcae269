#include "fuzz/SkinSession.h"

#include "fuzz/FuzzSupport.h"

#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvString.h"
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
#include "platform/headless/Headless.h"
#include "skin/script/CKvExtension.h"
#include "toolkit/cells/KvCellEditorFactory.h"
#include "toolkit/cells/KvListCellRendererFactory.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/core/CKvDefaultFocusManager.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/models/KvDataModelFactory.h"
#include "toolkit/windows/CKvFrame.h"
#include "toolkit/windows/CKvSplashScreen.h"
#include "tools/ldbuilder/LdFolderPacker.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fuzzsupport {

namespace {

// Files an input may include: two that include each other, one that includes itself, and one
// with a frame of its own.
const char* const kIncludeFiles[][2] = {
    {"one", "<a include=\"two\"/><define name=\"o\" value=\"1\"/>"},
    {"two", "<b include=\"one\"/><section name=\"t\"><define name=\"x\" value=\"1\"/></section>"},
    {"self", "<c include=\"self\"/><frame name=\"H\"/>"},
    {"frame",
        "<frame name=\"I\" type=\"main\"><borderLayout><center><label text=\"i\"/>"
        "</center></borderLayout></frame>"},
};

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The container of the include files, packed once a process from a scratch folder as the
// program's skins are; the sample skin container is opened beside it (its images).
const std::u16string& IncludeContainer()
{
    static const std::u16string container = [] {
        const std::string folder = ScratchFolder() + "/includes";
        std::filesystem::create_directories(folder);
        for (const auto& file : kIncludeFiles) {
            const std::string_view bytes = file[1];
            WriteScratch(std::string("includes/") + file[0],
                {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        }
        const std::u16string target = Wide(ScratchFolder() + "/includes.mbx");
        if (!LdPackFolderToFile(Wide(folder), target))
            std::abort(); // the set-up itself failed: no input could reach the includes
        return target;
    }();
    return container;
}

// The image cache reads through a buffer of its own that costs more to make than a whole small
// input: it is kept for this many inputs (it caches only what the same containers hold).
constexpr unsigned kInputsPerImageCache = 256;

// The process-wide state of the layers below, as the program has it at start (the image cache
// aside).
void ResetLayers()
{
    headless::Reset();
    CKvToolTip::DestroyInstance();
    CKvSplashScreen::DestroyInstance();
    TextPainterRegistry().Clear();
    DataModelRegistry().Clear();
    ListCellRendererRegistry().Clear();
    CellEditorRegistry().Clear();
    ResetToolkitState();
    CKvDefaultFocusManager::DestroyShared();
    CKvKeybPanel::ResetUnit();
    DestroyConfigFile();
    DestroyUIManager();
    DestroyBorderList();
    CKvGUIUtils::Destroy();
    DestroyColorCache();
    DestroyFontCache();
    ResetScreenLogPixelsY();
    ResetDiagnostics();
    SetLayoutOperations({});
    SetToolkitServices({});
    SetLanguagePacks({});
    SetCurrentLanguageTable(nullptr);
    SetLocalizationHooks({});
    SetStringPainter({});
    CKvExtensionFactory::ResetList();
    CKvSkinAppSI::SetFrameFactoryCreator(nullptr);
}

// Actions that reach outside the process (programs, the working folder, URLs, the mouse hook):
// answered by nothing, so no input starts a program or reads a device.
const char16_t* const kOutsideActions[] = {u"Run", u"LoadFromURL", u"AppSetWorkingFolder",
    u"InstallHook", u"RemoveHook", u"EntryPlay", u"EntryRecord", u"DocPrint", u"DocSave"};

WCHAR* Nothing(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

struct SkinProcessSetUp {
    SkinProcessSetUp()
    {
        setenv("FONTCONFIG_FILE", SourceFile("tests/platform/text/fonts.conf").c_str(), 1);
        setenv("PANDRIK_BACKEND", "headless", 1);
    }
};

} // namespace

CKvFrame* PlainFrameFactory::CreateFrame(const WCHAR*, const CKvMapStringToString*)
{
    auto* frame = new CKvFrame(new CKvWndSettings(0));
    frame->SetPreferredSize(200, 100);
    if (!frame->CreateFrame(WS_POPUP, nullptr)) {
        delete frame;
        return nullptr;
    }
    frames.push_back(frame->GetSafeHwnd());
    return frame;
}

SkinSession::SkinSession()
{
    static const SkinProcessSetUp setUp;
    static unsigned inputs = 0;
    if (++inputs % kInputsPerImageCache == 0)
        DestroyBmpCache();
    ResetLayers();
    // Diagnostics are the expected answer to damaged skins: not printed.
    SetDiagnosticSink([](const std::string&) {});
    m_script = std::make_unique<CKvSkinAppSI>();
    CKvAppSI::Set(m_script.get());
    for (const char16_t* name : kOutsideActions)
        m_script->RegisterAction(name, &Nothing);
    m_script->SetFrameFactory(&m_factory);
    m_skinLoader = std::make_unique<CKvDirMBXLoader>(
        Wide(ScratchFolder() + "/").c_str(), IncludeContainer().c_str());
    m_skinLoader->AddContainer(Wide(BuildFile("skin/Pandrik.mbx")).c_str(), nullptr);
    m_script->SetSkinLoader(m_skinLoader.get());
    m_builder = std::make_unique<CKvSkinBuilder>();
    m_builder->SetSkinListener(&m_listener);
    m_loader = std::make_unique<CKvSkinLoaderLBL>(m_builder.get());
}

SkinSession::~SkinSession()
{
    m_loader.reset();
    for (HWND frame : m_factory.frames)
        if (IsWindow(frame))
            DestroyWindow(frame);
    m_builder.reset();
    m_script->SetFrameFactory(nullptr);
    m_script->SetSkinLoader(nullptr);
    DestroyConfigFile();
    headless::Reset();
    CKvAppSI::Set(nullptr);
    m_script.reset();
    m_skinLoader.reset();
    ResetLayers();
}

INT SkinSession::Parse(const std::string& text)
{
    return m_loader->ParseNarrowText(text.c_str());
}

void SkinSession::RunWindows()
{
    headless::RunUntilIdle();
    headless::Advance(1000);
}

void SkinSession::BuildAndFire(
    std::string_view text, const std::vector<const char16_t*>& events, std::size_t limit)
{
    std::vector<std::u16string> names = NamesInSkinText(text, limit);
    names.insert(names.begin(), u"F");
    for (const std::u16string& name : names) {
        CKvFrame* frame = m_builder->GetFrame(name.c_str());
        if (!frame)
            continue;
        if (HWND window = frame->GetSafeHwnd(); IsWindow(window)) {
            ShowWindow(window, SW_SHOW);
            RunWindows();
        }
        for (const char16_t* event : events) {
            // An event's actions may destroy the frame: look it up again each time.
            if (CKvContainer* component = m_builder->FindComponent(name.c_str()))
                component->FireEvent(event, nullptr, true);
        }
    }
    RunWindows();
}

std::vector<std::u16string> NamesInSkinText(std::string_view text, std::size_t limit)
{
    std::vector<std::u16string> names;
    std::set<std::u16string> seen;
    constexpr std::string_view key = "name=\"";
    for (std::size_t at = text.find(key); at != std::string_view::npos && names.size() < limit;
         at = text.find(key, at + 1)) {
        const std::size_t start = at + key.size();
        const std::size_t end = text.find('"', start);
        if (end == std::string_view::npos || end - start > 64)
            continue;
        std::u16string name;
        for (char c : text.substr(start, end - start))
            name.push_back(static_cast<unsigned char>(c));
        if (!name.empty() && seen.insert(name).second)
            names.push_back(name);
    }
    return names;
}

} // namespace fuzzsupport
