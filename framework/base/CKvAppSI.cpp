#include "framework/base/CKvAppSI.h"

#include "framework/base/CKvString.h"
#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextHelpers.h"

#include <string>

namespace {

CKvAppSI* g_script = nullptr;

constexpr INT kActLangBytes = 510;
// The program's registry key is read into a buffer of this many units.
constexpr INT kRegistryKeySize = 260;
constexpr std::u16string_view kConfMacroPrefix = u"CONF_";

// The evaluated parameter, or nullptr when there is none to evaluate.
KvWideText EvaluateNamed(CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    void* param = nullptr;
    CKvAppSI* script = CKvAppSI::Get();
    if (!params || !script || !params->Lookup(name, &param) || !param)
        return nullptr;
    return KvWideText(script->EvaluateParam(static_cast<const CKvActionParam*>(param), context));
}

} // namespace

CKvActionParam::CKvActionParam(const WCHAR* value)
    : m_value(DuplicateWide(value))
{
}

CKvActionParam::~CKvActionParam() = default;

void CKvActionParam::SetValue(const WCHAR* value)
{
    m_value.reset(DuplicateWide(value));
}

bool CKvActionParam::HasNestedAction() const
{
    return false;
}

CKvExprEvaluator::CKvExprEvaluator()
    : m_variables(kVariableBuckets)
{
}

CKvExprEvaluator::~CKvExprEvaluator()
{
    m_variables.Reset();
    while (m_variables.HasMoreElements()) {
        const WCHAR* key = nullptr;
        void* value = nullptr;
        m_variables.NextElement(&key, &value);
        KvFree(value);
    }
}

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
    const std::string digits = std::to_string(value);
    SetVariable(name, std::u16string(digits.begin(), digits.end()).c_str());
}

void CKvAppSI::FreeVariable(const WCHAR* name)
{
    m_variables.FreeVariable(name);
}

void CKvAppSI::SetWorkingFolder(const WCHAR* folder)
{
    m_workingFolder = WideView(folder);
    if (!m_workingFolder.empty() && m_workingFolder.back() != u'\\'
        && m_workingFolder.back() != u'/')
        m_workingFolder += u'\\';
}

void CKvAppSI::ResolveConfMacro(const WCHAR* name, WCHAR* buffer, INT size)
{
    if (!name || !buffer || size <= 0)
        return;
    const std::u16string_view macro(name);
    const KvLocalizationHooks& hooks = GetLocalizationHooks();
    if (macro.starts_with(kConfMacroPrefix)) {
        const WCHAR* key = name + kConfMacroPrefix.size();
        if (hooks.getConfigString && !hooks.getConfigString(u"strings", key, buffer, size))
            hooks.getConfigString(u"application", key, buffer, size);
    } else if (macro == u"App_Registry") {
        WCHAR key[kRegistryKeySize] = {};
        if (hooks.getConfigString)
            hooks.getConfigString(u"application", u"reg_key", key, kRegistryKeySize);
        key[kRegistryKeySize - 1] = 0;
        CopyWideBounded(buffer, key, size);
    } else {
        CopyWideBounded(buffer, name, size);
    }
}

void CKvAppSI::RegisterAction(const WCHAR* name, KvActionHandler handler)
{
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

WCHAR* CKvAppSI::EvaluateParam(const CKvActionParam* param, void* context)
{
    if (!param)
        return nullptr;
    if (param->HasNestedAction())
        return RunNestedAction(param, context);
    const WCHAR* value = param->GetValue();
    if (!value)
        return nullptr;
    if (value[0] == u'$')
        return DuplicateWide(GetVariable(value + 1));
    if (value[0] == u'?')
        return EvaluateExpression(value + 1, context);
    return DuplicateWide(value);
}

WCHAR* CKvAppSI::RunNestedAction(const CKvActionParam*, void*)
{
    return nullptr;
}

WCHAR* CKvAppSI::EvaluateExpression(const WCHAR*, void*)
{
    return nullptr;
}

KvWideText EvaluateActionParam(CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    return EvaluateNamed(params, name, context);
}

INT GetActionParamInt(INT defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    const KvWideText value = EvaluateNamed(params, name, context);
    return value ? WideToInt(value.get()) : defaultValue;
}

bool GetActionParamBool(
    bool defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context)
{
    const KvWideText value = EvaluateNamed(params, name, context);
    return value ? IsYesWord(value.get()) : defaultValue;
}

void SetActLangSetting(const WCHAR* code)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.setActLang)
        return;
    char engineText[kActLangBytes];
    WideToNarrow(code, engineText, kActLangBytes, kEncodingEngine);
    hooks.setActLang(engineText);
}
