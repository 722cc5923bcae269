/*
 * Evaluates skin expressions, runs script actions under a nesting limit, turns font descriptions
 * from the configuration into named fonts, and keeps the language object, frame factory and splash
 * screen. RunAction settles depth, name and parameters here and leaves the run itself to the base
 * class. The frame factory's creator and the parameter check are process-wide pointers, so both
 * can be set before an interface object exists. Most start-up and shut-down steps pass on to the
 * extensions, and the rest are neutral defaults for the deriving application.
 */
#include "skin/script/CKvSkinAppSI.h"

#include "entryview/document/CKvDictDocumentI.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextEncoding.h"
#include "framework/base/TextValues.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUILocalization.h"
#include "framework/system/FolderAliases.h"
#include "framework/system/ShellOps.h"
#include "skin/script/CKvExtension.h"
#include "skin/script/KvExpression.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "skin/script/KvSkinRegistration.h"
#include "toolkit/windows/CKvFrame.h"
#include "toolkit/windows/CKvSplashScreen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Read only when GetFrameFactory finds no factory in place; a creator set later does not replace a
// factory already made.
KvFrameFactoryCreator g_factoryCreator = nullptr;

// Keeps the run depth for one RunAction.
class DepthScope {
public:
    // Holds a reference to the counter, so the destructor lowers the same depth on each way out of
    // the run, an exception included.
    explicit DepthScope(INT& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    INT& m_depth;
};

// "action X (event Y, owner Z)" for the diagnostics of an action.
std::string ActionSubject(const CKvAction* action)
{
    // The finished text is also the key under which a report is made once: the same action fired
    // by another event or owner gets its own line.
    std::string subject = "action \"" + DiagnosticText(action->GetName()) + "\"";
    if (action->GetTriggers())
        subject += " on \"" + DiagnosticText(action->GetTriggers()) + "\"";
    if (const CKvActionClutch* owner = action->GetOwner())
        if (const WCHAR* name = owner->GetEventSourceName())
            subject += " of \"" + DiagnosticText(name) + "\"";
    return subject;
}

// The match is exact and case-sensitive, so "True" or "YES" counts as no.
bool IsYesValue(const std::u16string& value)
{
    return value == u"true" || value == u"1" || value == u"yes";
}

// A value of the font description converted by the store's encoding; nullopt when absent or
// not shorter than limit units.
std::optional<std::u16string> FontText(
    const CKvConfigFile& config, const std::u16string& key, const WCHAR* name, std::size_t limit)
{
    const char* value = config.Lookup(key.c_str(), name);
    if (!value)
        return std::nullopt;
    const std::size_t bytes = std::char_traits<char>::length(value);
    // One unit per byte is enough for UTF-8, where no character takes more UTF-16 units than it
    // has bytes; the extra one is the terminator.
    std::vector<WCHAR> wide(bytes + 1, 0);
    NarrowToWide(value, wide.data(), static_cast<INT>(wide.size()), config.GetEncoding());
    std::u16string text(wide.data());
    // A text that is too long counts as absent instead of being cut. With a limit of 32, 31 units
    // pass and 32 do not, which leaves room for the terminator.
    if (text.size() >= limit)
        return std::nullopt;
    return text;
}

INT FontInt(const CKvConfigFile& config, const std::u16string& key, const WCHAR* name)
{
    // SIZE_MAX means no length limit. An absent value gives 0, the same as a stored 0.
    const std::optional<std::u16string> text = FontText(config, key, name, SIZE_MAX);
    return text ? WideToInt(*text) : 0;
}

// The font names: the first part after "fonts/" of every key below the section, in the order
// first stored, each once.
std::vector<std::u16string> FontNames(CKvConfigFile& config)
{
    constexpr std::u16string_view kPrefix = u"fonts/";
    std::vector<std::u16string> names;
    config.StartEnumeration(true);
    for (;;) {
        const WCHAR* key = nullptr;
        const char* value = nullptr;
        config.NextInSection(u"fonts", &key, &value);
        if (!key)
            break;
        std::u16string_view rest(key);
        if (!rest.starts_with(kPrefix))
            continue;
        rest.remove_prefix(kPrefix.size());
        // From "fonts/title/height" the rest is "title/height" and the name "title"; without a
        // second slash find gives npos and the whole rest is the name.
        const std::u16string name(rest.substr(0, rest.find(u'/')));
        // A key directly below "fonts" that has no children is a plain value, not a font, and is
        // passed over.
        const bool described
            = rest.find(u'/') != std::u16string_view::npos || config.HasChildKeys(key);
        // A font has one key per property, so its name comes up repeatedly; the search keeps the
        // first occurrence and with it the stored order.
        if (!name.empty() && described && std::ranges::find(names, name) == names.end())
            names.push_back(name);
    }
    return names;
}

} // namespace

CKvSkinAppSI::CKvSkinAppSI()
    : m_localization(std::make_unique<CKvUILocalization>())
{
    // Virtual calls made on the object during this registration reach this class's versions,
    // because the deriving application is not constructed yet.
    RegisterSkinActions(*this);
}

CKvSkinAppSI::~CKvSkinAppSI()
{
    // Only an interface that is still installed removes itself; one installed in its place stays.
    if (CKvAppSI::Get() == this)
        CKvAppSI::Set(nullptr);
}

CKvSkinAppSI* CKvSkinAppSI::Get()
{
    return dynamic_cast<CKvSkinAppSI*>(CKvAppSI::Get());
}

INT CKvSkinAppSI::Evaluate(const WCHAR* expression, const WCHAR* use)
{
    const KvExprResult result = EvaluateInfix(this, WideView(expression));
    // The use is part of the subject, so the same bad text is reported once as a condition and
    // once as an expression.
    if (result.malformed)
        ReportScriptDiagnostic(DiagnosticText(use) + " \"" + DiagnosticText(expression) + "\"",
            "malformed expression, taken as 0");
    return result.value;
}

INT CKvSkinAppSI::EvaluateCondition(const WCHAR* condition, void*)
{
    return Evaluate(condition, u"condition");
}

WCHAR* CKvSkinAppSI::EvaluateExpression(const WCHAR* expression, void*)
{
    const std::string digits = std::to_string(Evaluate(expression, u"expression"));
    // The digits and the minus sign are plain ASCII, so copying them unit by unit gives the right
    // wide text.
    return DuplicateWide(std::u16string(digits.begin(), digits.end()).c_str());
}

namespace {

CKvSkinAppSI::ActionParamCheck g_paramCheck = nullptr;

// Reports each parameter the action's operation does not take, once per action and parameter.
void CheckActionParams(const CKvAction* action, KvActionHandler handler)
{
    const CKvMapStringToPtr* params = action->GetParams();
    if (!g_paramCheck || !params || !action->GetName())
        return;
    const std::u16string_view name = action->GetName();
    // Walks each bucket's chain, so reports come in hash order. The map is left as it is: a denied
    // parameter still reaches the run.
    for (const CKvMapStringToPtr::Node* head : params->Buckets()) {
        for (const CKvMapStringToPtr::Node* node = head; node; node = node->next) {
            if (!g_paramCheck(name, handler, node->key))
                ReportScriptDiagnostic(
                    ActionSubject(action) + " parameter \"" + DiagnosticText(node->key) + "\"",
                    "not taken by the action, ignored");
        }
    }
}

} // namespace

WCHAR* CKvSkinAppSI::RunAction(const CKvAction* action, void* context)
{
    if (!action)
        return nullptr;
    // Tested before the depth is raised: 64 runs may be active at once, and the 65th is refused.
    if (m_runDepth >= kMaxRunDepth) {
        ReportScriptDiagnostic(ActionSubject(action),
            "more than " + std::to_string(kMaxRunDepth) + " nested runs, not run");
        return nullptr;
    }
    // An action without a name gets no handler and no report; it still goes on to the base class.
    // Only a name that is given but unknown ends the run here.
    const KvActionHandler handler
        = action->GetName() && *action->GetName() ? GetActionHandler(action->GetName()) : nullptr;
    if (action->GetName() && *action->GetName() && !handler) {
        ReportScriptDiagnostic(ActionSubject(action), "no script operation of that name");
        return nullptr;
    }
    if (handler)
        CheckActionParams(action, handler);
    // Opened after the refusals, which therefore leave the depth alone. It must be a named local:
    // a temporary would lower the depth again before the base class runs.
    DepthScope depth(m_runDepth);
    return CKvAppSI::RunAction(action, context);
}

void CKvSkinAppSI::LoadFonts(bool reload)
{
    CKvConfigFile* config = GetConfigFile();
    if (!config)
        return;
    for (const std::u16string& name : FontNames(*config)) {
        const std::u16string key = u"fonts/" + name;
        // A face of 32 units or more is dropped like a missing one, and "fontName" then gets its
        // turn below.
        std::u16string face = FontText(*config, key, u"face_name", kFaceUnits).value_or(u"");
        const INT charset = FontInt(*config, key, u"charset");
        const INT weight = FontInt(*config, key, u"weight");
        INT height = FontInt(*config, key, u"height");
        const INT width = FontInt(*config, key, u"width");
        const bool underline = IsYesValue(FontText(*config, key, u"under", SIZE_MAX).value_or(u""));
        const std::optional<std::u16string> shadow = FontText(*config, key, u"shadow", kFaceUnits);
        // Font files are added on the first load only; a reload looks at the screen height
        // instead.
        if (!reload) {
            if (std::optional<std::u16string> source
                = FontText(*config, key, u"source", kSourceUnits)) {
                // The buffer has the full size, not the length of the source, because ExpandPath
                // writes its result back into it.
                std::vector<WCHAR> path(kSourceUnits, 0);
                CopyWideBounded(path.data(), source->c_str(), static_cast<INT>(path.size()));
                ExpandPath(static_cast<INT>(path.size()), path.data());
                if (path[0])
                    CKvGUIUtils::AddFontFile(path.data());
            }
        } else {
            // A font that names no height for the screen keeps its own: a reload that follows
            // the user's font must not leave the skin's other fonts at the default size. Both
            // heights are points, which the font cache turns into pixels at the screen's
            // resolution: scaled here as well, a reload would make them larger on a dense screen
            // than the first load does.
            const std::optional<std::u16string> resize
                = FontText(*config, key, u"resize", SIZE_MAX);
            // With height 12 and fontHeight 15, a reload uses 15; with "resize" set to "no" it
            // stays at 12.
            if ((!resize || IsYesValue(*resize)) && FontText(*config, key, u"fontHeight", SIZE_MAX))
                height = FontInt(*config, key, u"fontHeight");
        }
        // The fallback name applies to the first load and to reloads alike.
        if (face.empty())
            face = FontText(*config, key, u"fontName", kFaceUnits).value_or(u"");
        CKvFont* font
            = GetFontCache()->GetFont(face.c_str(), height, width, static_cast<BYTE>(charset),
                weight, 0, underline ? 1 : 0, 0, -1, nullptr, shadow ? shadow->c_str() : nullptr);
        SetNamedFont(name.c_str(), font);
    }
}

void CKvSkinAppSI::SetLocalizationObject(std::unique_ptr<CKvUILocalization> localization)
{
    // The old object is destroyed here, so pointers taken from GetLocalization earlier must not be
    // used afterwards. After a nullptr both language switches answer -1.
    m_localization = std::move(localization);
}

INT CKvSkinAppSI::SetLocalization(const WCHAR* locale)
{
    if (!m_localization)
        return -1;
    // The language changes before the relocalisation, which would otherwise work with the old one,
    // and the event comes last so that handlers find the new language in place.
    m_localization->SetLanguage(locale);
    RelocalizeAll();
    // The variable is set just for the event and freed after it; a null locale is shown to
    // handlers as an empty text.
    SetVariable(u"locale", locale ? locale : u"");
    FireEvent(u"onAppLocalization", nullptr, false);
    FreeVariable(u"locale");
    return 0;
}

INT CKvSkinAppSI::SetLocalizationByIndex(INT index)
{
    if (!m_localization)
        return -1;
    m_localization->SetLanguageByIndex(index);
    RelocalizeAll();
    // Handlers get "localeIndex" here and not "locale", so a skin that handles both kinds of
    // switch has to look at both variables.
    SetVariableInt(u"localeIndex", index);
    FireEvent(u"onAppLocalization", nullptr, false);
    FreeVariable(u"localeIndex");
    return 0;
}

void CKvSkinAppSI::QuitAndRun(const WCHAR* arguments)
{
    Quit();
    // Without a program path the call is a plain quit.
    if (GetProgramPath().empty())
        return;
    RunProcessAndWait(GetProgramFolder().c_str(), arguments, GetProgramPath().c_str(), true, false);
}

CKvFrameFactoryI* CKvSkinAppSI::SetFrameFactory(CKvFrameFactoryI* factory)
{
    CKvFrameFactoryI* old = m_frameFactory;
    // An owned factory dies with its replacement, so its pointer must not be handed back; a lent
    // one is returned for the caller to restore or delete. Setting nullptr lets the next
    // GetFrameFactory create a new owned one.
    if (m_ownedFactory && old == m_ownedFactory.get()) {
        m_ownedFactory.reset();
        old = nullptr;
    }
    m_frameFactory = factory;
    return old;
}

CKvFrameFactoryI* CKvSkinAppSI::GetFrameFactory()
{
    // A lent factory takes precedence over the creator. If the creator answers nullptr, nothing is
    // stored and the next call tries again.
    if (!m_frameFactory && g_factoryCreator) {
        m_ownedFactory.reset(g_factoryCreator());
        m_frameFactory = m_ownedFactory.get();
    }
    return m_frameFactory;
}

void CKvSkinAppSI::SetFrameFactoryCreator(KvFrameFactoryCreator creator)
{
    g_factoryCreator = creator;
}

void CKvSkinAppSI::SetActionParamCheck(ActionParamCheck check)
{
    g_paramCheck = check;
}

void CKvSkinAppSI::ShowSplash(INT seconds)
{
    m_splash = CKvSplashScreen::GetInstance();
    if (m_splash)
        m_splash->Show(seconds);
}

void CKvSkinAppSI::HideSplash()
{
    if (!m_splash)
        return;
    m_splash->Hide();
    // Clearing the pointer makes a second hide do nothing and GetSplash answer nullptr until the
    // next show.
    m_splash = nullptr;
}

bool CKvSkinAppSI::InitApp()
{
    CKvExtensionFactory::NotifyPreInit();
    return true;
}

CKvDictDocumentI* CKvSkinAppSI::CreateDocument()
{
    return nullptr;
}

bool CKvSkinAppSI::InitAfterSkin()
{
    CKvExtensionFactory::NotifyInit();
    return true;
}

bool CKvSkinAppSI::PostInit()
{
    // The extensions are told first, so a skin's handler of the event runs after their own
    // post-initialisation.
    CKvExtensionFactory::NotifyPostInit();
    FireEvent(u"onAppPostInit", nullptr, false);
    return true;
}

bool CKvSkinAppSI::ExitApp()
{
    CKvExtensionFactory::NotifyExit();
    return true;
}

bool CKvSkinAppSI::DestroyDocument(CKvDictDocumentI* document)
{
    if (!document)
        return true;
    // Uninstalled before the delete so that the current document does not point to freed memory;
    // if another document is current, it stays installed.
    if (CKvDictDocumentI::GetCurrent() == document)
        CKvDictDocumentI::SetCurrent(nullptr);
    delete document;
    return true;
}

void CKvSkinAppSI::ReportSkinLoadError(const WCHAR*, const WCHAR*)
{
}

bool CKvSkinAppSI::loadSkinDocument()
{
    // Without an override the skin counts as loaded.
    return true;
}

void CKvSkinAppSI::SetFontDefaults(const WCHAR*, INT, INT, INT, INT, INT)
{
}

CKvFrame* CKvSkinAppSI::GetMainWindow() const
{
    return nullptr;
}
