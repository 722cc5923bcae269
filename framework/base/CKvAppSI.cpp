#include "framework/base/CKvAppSI.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextHelpers.h"

#include <string>

namespace {

CKvAppSI* g_script = nullptr;

} // namespace

CKvExprEvaluator::CKvExprEvaluator() : m_variables(kVariableBuckets) {}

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
    if (!m_workingFolder.empty() && m_workingFolder.back() != u'\\' && m_workingFolder.back() != u'/')
        m_workingFolder += u'\\';
}
