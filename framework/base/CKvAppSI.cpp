/*
 * Holds the program-wide script state and runs actions against it. An action first passes its
 * condition and then goes to the handler registered under its name; handlers can read their
 * parameters through the free functions at the end, which evaluate a nested action, a variable, an
 * expression or plain text. The evaluated texts are new allocations that the receiver frees. The
 * same object keeps lists of borrowed client pointers, so a client must be taken out with
 * RemoveClient before it is destroyed.
 */
#include "framework/base/CKvAppSI.h"

#include "framework/base/CKvAction.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/CKvLoader.h"
#include "framework/base/CKvString.h"
#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextEncoding.h"
#include "framework/base/TextValues.h"
#include "platform/fs/FileApi.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <string>

namespace {

CKvAppSI* g_script = nullptr;
// Turns a container into its client, as the container type is only declared here. Until a
// converter is installed ClientOf gives nullptr, so no component can become active and Quit posts
// nothing.
KvComponentClientOf g_clientOf = nullptr;

CKvSkinClientI* ClientOf(CKvContainer* component)
{
    return component && g_clientOf ? g_clientOf(component) : nullptr;
}

constexpr INT kActLangBytes = 510;
// The program's registry key is read into a buffer of this many units.
constexpr INT kRegistryKeySize = 260;
constexpr std::u16string_view kConfMacroPrefix = u"CONF_";
// More digits than this overflow a 32-bit condition value; such a condition counts as 0.
constexpr size_t kConditionDigits = 9;

// Ignores nullptr and a client already in the list, so each client is told once, in the order of
// registration.
void AddClient(std::vector<CKvSkinClientI*>& list, CKvSkinClientI* client)
{
    if (client && std::ranges::find(list, client) == list.end())
        list.push_back(client);
}

// The evaluated parameter, or nullptr when there is none to evaluate.
KvWideText EvaluateNamed(CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    // The map stores untyped pointers; the cast below relies on every value in it being a
    // CKvActionParam.
    void* param = nullptr;
    CKvAppSI* script = CKvAppSI::Get();
    if (!params || !script || !params->Lookup(name, &param) || !param)
        return nullptr;
    return KvWideText(script->EvaluateParam(static_cast<const CKvActionParam*>(param), context));
}

} // namespace

CKvExprEvaluator::CKvExprEvaluator()
    : m_variables(kVariableBuckets)
{
}

CKvExprEvaluator::~CKvExprEvaluator()
{
    Clear();
}

// The map holds untyped pointers to texts this store owns, so each is freed before the entries are
// dropped. The script context is left as it is.
void CKvExprEvaluator::Clear()
{
    m_variables.Reset();
    while (m_variables.HasMoreElements()) {
        const WCHAR* key = nullptr;
        void* value = nullptr;
        m_variables.NextElement(&key, &value);
        KvFree(value);
    }
    m_variables.RemoveAll();
}

// The pointer is good only until the variable is next set, appended to or freed; copy the text to
// keep it longer.
const WCHAR* CKvExprEvaluator::GetVariable(const WCHAR* name) const
{
    void* value = nullptr;
    m_variables.Lookup(name, &value);
    return static_cast<const WCHAR*>(value);
}

void CKvExprEvaluator::SetVariable(const WCHAR* name, const WCHAR* value)
{
    if (value)
        SetMapString(&m_variables, name, value);
}

void CKvExprEvaluator::AppendVariable(const WCHAR* name, const WCHAR* value)
{
    if (!name)
        return;
    // Joined before the old text goes: value may be the stored text itself.
    std::u16string joined(WideView(GetVariable(name)));
    joined += WideView(value);
    SetMapString(&m_variables, name, joined.c_str());
}

void CKvExprEvaluator::FreeVariable(const WCHAR* name)
{
    void* value = nullptr;
    if (!m_variables.Lookup(name, &value))
        return;
    KvFree(value);
    m_variables.RemoveKey(name);
}

CKvAppSI::CKvAppSI() = default;

CKvAppSI::~CKvAppSI()
{
    // Another object may have been installed in the meantime; its pointer must stay.
    if (g_script == this)
        g_script = nullptr;
}

CKvAppSI* CKvAppSI::Get()
{
    return g_script;
}

void CKvAppSI::Set(CKvAppSI* script)
{
    g_script = script;
}

const WCHAR* CKvAppSI::GetVariable(const WCHAR* name) const
{
    return m_variables.GetVariable(name);
}

void CKvAppSI::SetVariable(const WCHAR* name, const WCHAR* value)
{
    m_variables.SetVariable(name, value);
}

void CKvAppSI::SetVariableInt(const WCHAR* name, INT value)
{
    // Decimal digits and the minus sign are ASCII, so widening char by char is exact: -12 becomes
    // u"-12".
    const std::string digits = std::to_string(value);
    SetVariable(name, std::u16string(digits.begin(), digits.end()).c_str());
}

void CKvAppSI::AppendVariable(const WCHAR* name, const WCHAR* value)
{
    m_variables.AppendVariable(name, value);
}

void CKvAppSI::FreeVariable(const WCHAR* name)
{
    m_variables.FreeVariable(name);
}

void CKvAppSI::ClearVariables()
{
    m_variables.Clear();
}

WCHAR* CKvAppSI::RunAction(const CKvAction* action, void* context)
{
    if (!action)
        return nullptr;
    // An action without a condition always goes on. One whose condition reads "0", or names an
    // unset variable, stops here.
    if (action->GetCondition() && EvaluateCondition(action->GetCondition(), context) < 1)
        return nullptr;
    const KvActionHandler handler = GetActionHandler(action->GetName());
    return handler ? handler(action->GetParams(), context) : nullptr;
}

INT CKvAppSI::EvaluateCondition(const WCHAR* condition, void*)
{
    std::u16string_view text = WideView(condition);
    // The variable is looked up once: if its text again starts with '$', that counts as no number
    // and gives 0. The view stays valid after the temporary name is gone, because it points into
    // the variable store.
    if (text.starts_with(u'$'))
        text = WideView(GetVariable(std::u16string(text.substr(1)).c_str()));
    const bool negative = text.starts_with(u'-');
    const std::u16string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > kConditionDigits
        || digits.find_first_not_of(u"0123456789") != std::u16string_view::npos)
        return 0;
    INT value = 0;
    // For "-12" the digits are "12": value goes 0, 1, 12 and the sign makes it -12. Nine digits
    // reach at most 999999999, which fits.
    for (const WCHAR digit : digits)
        value = value * 10 + (digit - u'0');
    return negative ? -value : value;
}

CKvFont* CKvAppSI::GetNamedFont(const WCHAR* name) const
{
    if (!name)
        return nullptr;
    const auto found = m_namedFonts.find(name);
    return found == m_namedFonts.end() ? nullptr : found->second;
}

void CKvAppSI::SetNamedFont(const WCHAR* name, CKvFont* font)
{
    if (!name)
        return;
    m_namedFonts[name] = font;
    // A client may leave the list while it is told.
    const std::vector<CKvSkinClientI*> clients = m_fontClients;
    // The loop runs over a copy, so a client that joins meanwhile is not told. The membership test
    // comes before the call because a removed client may already be destroyed.
    for (CKvSkinClientI* client : clients)
        if (HasFontClient(client))
            client->NamedFontChanged(name, font, true);
}

void CKvAppSI::RelocalizeAll()
{
    const std::vector<CKvSkinClientI*> clients = m_languageClients;
    for (CKvSkinClientI* client : clients)
        if (HasLanguageClient(client))
            client->LanguageChanged(true);
}

void CKvAppSI::AddFontClient(CKvSkinClientI* client)
{
    AddClient(m_fontClients, client);
}

void CKvAppSI::AddLanguageClient(CKvSkinClientI* client)
{
    AddClient(m_languageClients, client);
}

void CKvAppSI::AddImageClient(CKvSkinClientI* client)
{
    AddClient(m_imageClients, client);
}

void CKvAppSI::RemoveClient(CKvSkinClientI* client)
{
    for (std::vector<CKvSkinClientI*>* list :
        {&m_fontClients, &m_languageClients, &m_imageClients, &m_windows})
        std::erase(*list, client);
    // A component may be registered under several names; all of them go.
    std::erase_if(m_components, [client](const auto& entry) { return entry.second == client; });
    // The active component is kept as a container, so it is converted for the comparison. The test
    // for nullptr keeps a failed conversion from matching a nullptr client.
    if (client && ClientOf(m_activeComponent) == client)
        m_activeComponent = nullptr;
    // A main frame that goes is no longer the main object (Quit must not reach a deleted one).
    if (client && ClientOf(m_mainObject) == client)
        m_mainObject = nullptr;
}

void CKvAppSI::RegisterComponent(const WCHAR* name, CKvSkinClientI* component)
{
    if (name && component)
        m_components[std::u16string(name)] = component;
}

CKvSkinClientI* CKvAppSI::FindComponent(const WCHAR* name) const
{
    if (!name)
        return nullptr;
    const auto found = m_components.find(std::u16string(name));
    return found == m_components.end() ? nullptr : found->second;
}

void CKvAppSI::AddWindow(CKvSkinClientI* window)
{
    AddClient(m_windows, window);
}

void CKvAppSI::SetComponentClientOf(KvComponentClientOf convert)
{
    g_clientOf = convert;
}

void CKvAppSI::SetActiveComponent(CKvContainer* component)
{
    CKvSkinClientI* client = ClientOf(component);
    if (!client || component == m_activeComponent)
        return;
    // A hidden component is still accepted when none is active yet.
    if (!client->IsShownUpToFrame() && m_activeComponent)
        return;
    // Stored before the focus moves, because SetFocus sends messages at once and their handlers
    // may call back here; the comparison above then ends that inner call.
    m_activeComponent = component;
    if (const HWND window = client->GetClientWindow(); IsWindow(window))
        SetFocus(window);
}

// The order matters: the flag is up while the handlers of "onAppClose" run, and the quiet state
// comes last because a quiet table would not fire that event.
void CKvAppSI::OnClose()
{
    m_closing = true;
    FireEvent(u"onAppClose", nullptr, false);
    SetQuiet(true);
}

void CKvAppSI::Quit()
{
    m_closing = true;
    const CKvSkinClientI* main = ClientOf(m_mainObject);
    // Posted rather than sent, so Quit returns before the window handles the request and the
    // calling handler can finish first.
    if (const HWND window = main ? main->GetClientWindow() : nullptr)
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool CKvAppSI::OnCopyData(INT, CKvContainer*, COPYDATASTRUCT*)
{
    return true;
}

void CKvAppSI::StartHelpTracking()
{
    const CKvSkinClientI* main = ClientOf(m_mainObject);
    if (!main)
        return;
    m_helpTracking = true;
    if (const HWND window = main->GetClientWindow(); IsWindow(window)) {
        SetCursor(LoadCursorW(nullptr, IDC_HELP));
        // The capture brings mouse input to the main window even while the cursor is over another
        // window of the program.
        SetCapture(window);
    }
}

void CKvAppSI::EndHelpTracking()
{
    if (!m_helpTracking)
        return;
    POINT cursor {};
    GetCursorPos(&cursor);
    // Only windows with a permanent CWnd object are found. For others the result is nullptr, both
    // casts give nullptr, and tracking simply ends.
    CWnd* under = CWnd::FromHandlePermanent(WindowFromPoint(cursor));
    auto* component = dynamic_cast<CKvActionClutch*>(under);
    if (component) {
        // A skin that takes the event decides how tracking goes on.
        if (component->FireEvent(u"onHelpTracking", nullptr, false))
            return;
        const auto* client = dynamic_cast<CKvSkinClientI*>(under);
        if (const WCHAR* helpId = client ? client->GetClientHelpId() : nullptr) {
            // The variable exists only while "onHelpCSH" runs; handlers that need the id later
            // must copy it.
            SetVariable(u"helpIDString", helpId);
            FireEvent(u"onHelpCSH", nullptr, false);
            FreeVariable(u"helpIDString");
        }
    }
    // Cleared first, because ReleaseCapture makes the system send WM_CAPTURECHANGED, and a handler
    // of it should already see tracking as over.
    m_helpTracking = false;
    ReleaseCapture();
}

// Compares pointers only and does not touch the client, so it may be asked about one that is
// already gone.
bool CKvAppSI::HasFontClient(CKvSkinClientI* client) const
{
    return std::ranges::find(m_fontClients, client) != m_fontClients.end();
}

bool CKvAppSI::HasLanguageClient(CKvSkinClientI* client) const
{
    return std::ranges::find(m_languageClients, client) != m_languageClients.end();
}

bool CKvAppSI::HasImageClient(CKvSkinClientI* client) const
{
    return std::ranges::find(m_imageClients, client) != m_imageClients.end();
}

void CKvAppSI::SetWorkingFolder(const WCHAR* folder, bool change)
{
    m_workingFolder = WideView(folder);
    // A folder "C:\skins" becomes "C:\skins\", while "C:/skins/" stays as it is.
    if (!m_workingFolder.empty() && m_workingFolder.back() != u'\\'
        && m_workingFolder.back() != u'/')
        m_workingFolder += u'\\';
    if (change && !m_workingFolder.empty())
        SetCurrentDirectoryW(m_workingFolder.c_str());
}

void CKvAppSI::SetSkinLoader(CKvLoader* loader)
{
    // Lending the owned loader back keeps it alive; any other argument, nullptr included, frees
    // it.
    if (loader != m_ownedLoader.get())
        m_ownedLoader.reset();
    m_skinLoader = loader;
}

bool CKvAppSI::OpenSkinContainer()
{
    std::u16string container = m_exeFolder + u"Pandrik";
    const size_t lastPart = container.find_last_of(u"\\/");
    const size_t dot = container.rfind(u'.');
    // A dot counts only behind the last separator. With the folder "C:\app.v2\" the dot is at 6
    // and the last separator at 9, so nothing is cut and ".mbx" is simply appended.
    if (dot != std::u16string::npos && (lastPart == std::u16string::npos || dot > lastPart))
        container.resize(dot);
    container += u".mbx";
    std::u16string folder = m_exeFolder + m_skinName;
    if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/'))
        folder += u'\\';
    // Cleared first, so that it does not point to the old loader while that one is replaced and
    // freed.
    m_skinLoader = nullptr;
    m_ownedLoader = std::make_unique<CKvDirMBXLoader>(folder.c_str(), container.c_str());
    m_skinLoader = m_ownedLoader.get();
    return true;
}

bool CKvAppSI::IsPatchedSkin() const
{
    // The whole path is searched, so a folder name counts as well, and the case must match.
    return m_exePath.find(u"_patched") != std::u16string::npos;
}

void CKvAppSI::ResolveConfMacro(const WCHAR* name, WCHAR* buffer, INT size)
{
    if (!name || !buffer || size <= 0)
        return;
    const std::u16string_view macro(name);
    const KvLocalizationHooks& hooks = GetLocalizationHooks();
    if (macro.starts_with(kConfMacroPrefix)) {
        // "CONF_title" gives the key "title". Pointing into name keeps the key terminated, as the
        // hook takes a plain pointer.
        const WCHAR* key = name + kConfMacroPrefix.size();
        if (hooks.getConfigString && !hooks.getConfigString(u"strings", key, buffer, size))
            hooks.getConfigString(u"application", key, buffer, size);
    } else if (macro == u"App_Registry") {
        // Starts out as zeros, so a missing hook gives an empty text.
        WCHAR key[kRegistryKeySize] = {};
        if (hooks.getConfigString)
            hooks.getConfigString(u"application", u"reg_key", key, kRegistryKeySize);
        // Ends the text even if the hook filled the whole buffer.
        key[kRegistryKeySize - 1] = 0;
        CopyWideBounded(buffer, key, size);
    } else {
        CopyWideBounded(buffer, name, size);
    }
}

void CKvAppSI::ResolveConfMacroA(const char* name, char* buffer, INT size)
{
    if (!name || !buffer || size <= 0)
        return;
    // Through the UTF-16 form, so both forms resolve alike; whole characters only on the way back.
    WCHAR* wideName = nullptr;
    NarrowToWideAlloc(name, &wideName, kEncodingAnsi);
    const KvWideText ownedName(wideName);
    if (!wideName)
        return;
    // A unit no text holds marks "nothing written", which leaves buffer as it was.
    constexpr WCHAR kUntouched = 0xFFFF;
    std::vector<WCHAR> wide(static_cast<size_t>(size), 0);
    // An empty result puts 0 here and is therefore still written out as an empty text; only the
    // mark means that nothing was resolved.
    wide[0] = kUntouched;
    ResolveConfMacro(wideName, wide.data(), size);
    if (wide[0] != kUntouched)
        WideToNarrow(wide.data(), buffer, size, kEncodingAnsi);
}

void CKvAppSI::RegisterAction(const WCHAR* name, KvActionHandler handler)
{
    // An empty name is refused here and in GetActionHandler, so an action without a name finds no
    // handler.
    if (name && *name)
        m_actions[name] = handler;
}

KvActionHandler CKvAppSI::GetActionHandler(const WCHAR* name) const
{
    if (!name || !*name)
        return nullptr;
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second;
}

// Every branch that gives a text gives a new one, so callers free the result without knowing its
// kind. A nested action wins over a value when both are present. "$user" gives a copy of the
// variable user, "?a+b" passes "a+b" on for evaluation, and "abc" gives a copy of itself.
WCHAR* CKvAppSI::EvaluateParam(const CKvActionParam* param, void* context)
{
    if (!param)
        return nullptr;
    if (param->HasNestedAction())
        return RunNestedAction(param, context);
    const WCHAR* value = param->GetValue();
    if (!value)
        return nullptr;
    if (value[0] == u'$') {
        // An unset variable gives an empty text, never nothing.
        const WCHAR* stored = GetVariable(value + 1);
        return DuplicateWide(stored ? stored : u"");
    }
    if (value[0] == u'?')
        return EvaluateExpression(value + 1, context);
    return DuplicateWide(value);
}

WCHAR* CKvAppSI::RunNestedAction(const CKvActionParam* param, void* context)
{
    // The nested action gets the same context, so its handler can stop the firing event too. Its
    // own condition applies as well: below 1, the parameter evaluates to nothing.
    return RunAction(param->GetNestedAction(), context);
}

WCHAR* CKvAppSI::EvaluateExpression(const WCHAR*, void*)
{
    // With this default a "?" parameter evaluates to nothing, so the integer and bool readers
    // answer their defaults.
    return nullptr;
}

KvWideText EvaluateActionParam(CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    return EvaluateNamed(params, name, context);
}

namespace {

KvParamDiagnosticSink g_paramDiagnostics = nullptr;

// Reports a value that holds no digit after its blanks and sign, or one beyond 32 bits.
void CheckIntegerText(const WCHAR* name, std::u16string_view text)
{
    if (!g_paramDiagnostics)
        return;
    std::size_t at = text.find_first_not_of(u" \t\r\n");
    if (at == std::u16string_view::npos)
        return;
    const bool negative = text[at] == u'-';
    if (text[at] == u'+' || text[at] == u'-')
        ++at;
    std::size_t end = at;
    long long magnitude = 0;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
        // The cap keeps a long run of digits from overflowing: 2 to the power of 40 lies well
        // above the 32-bit limits, and ten times that still fits in 64 bits.
        magnitude = std::min(magnitude * 10 + (text[end] - u'0'), 1LL << 40);
        ++end;
    }
    const char* reason = nullptr;
    // "12px" stops at index 2 with a digit read, so it is not reported; "px" and a lone "-" are.
    if (end == at)
        reason = "not a number, read as 0";
    else if (magnitude > (negative ? 2147483648LL : 2147483647LL))
        reason = "beyond the 32-bit range, clamped";
    if (!reason)
        return;
    constexpr std::size_t kShownUnits = 256;
    auto utf8 = [](std::u16string_view wide) {
        const std::u16string copy(wide.substr(0, kShownUnits));
        // A UTF-16 unit needs at most three bytes in UTF-8, and one more byte is for the
        // terminator. The text is cut to its real length afterwards.
        std::string narrow(copy.size() * 3 + 1, '\0');
        WideToNarrow(copy.c_str(), narrow.data(), INT(narrow.size()), kEncodingUtf8);
        narrow.resize(std::char_traits<char>::length(narrow.c_str()));
        return narrow;
    };
    g_paramDiagnostics("parameter \"" + utf8(name ? name : u"") + "\" value \"" + utf8(text) + "\"",
        reason);
}

} // namespace

void SetActionParamDiagnosticSink(KvParamDiagnosticSink sink)
{
    g_paramDiagnostics = sink;
}

INT GetActionParamInt(INT defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    const KvWideText value = EvaluateNamed(params, name, context);
    // The default stands in only for a missing value. A text such as "abc" is reported and read as
    // 0, whatever the default is.
    if (!value)
        return defaultValue;
    CheckIntegerText(name, value.get());
    return WideToInt(value.get());
}

bool GetActionParamBool(
    bool defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    const KvWideText value = EvaluateNamed(params, name, context);
    // A value that is present but no yes word, such as "no", gives false even when the default is
    // true.
    return value ? IsYesWord(value.get()) : defaultValue;
}

void SetActLangSetting(const WCHAR* code)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.setActLang)
        return;
    // The size includes the terminator, which leaves 509 bytes for the code itself.
    char engineText[kActLangBytes];
    WideToNarrow(code, engineText, kActLangBytes, kEncodingEngine);
    hooks.setActLang(engineText);
}
