#pragma once
// The application's script interface: one object per program, reached through one process-wide
// pointer. The framework reads its two folders and its script variables; the script engine and
// the application complete it from above (they derive from it and install their object).

#include "framework/base/CKvActionClutch.h"
#include "framework/base/CKvMapStringToPtr.h"
#include "framework/base/KvAlloc.h"

#include <map>
#include <string>

class CKvContainer;
class CKvLoader;

// One parameter of an action as the skin wrote it: a value text, or a nested action that the
// script engine's own parameter type (derived from this one) holds.
class CKvActionParam {
public:
    explicit CKvActionParam(const WCHAR* value = nullptr);
    virtual ~CKvActionParam();
    CKvActionParam(const CKvActionParam&) = delete;
    CKvActionParam& operator=(const CKvActionParam&) = delete;

    const WCHAR* GetValue() const { return m_value.get(); }
    void SetValue(const WCHAR* value);
    virtual bool HasNestedAction() const;

private:
    KvWideText m_value;
};

// A script operation: takes the action's parameter map (CKvActionParam by name) and the run
// context (whose first byte is the firing loop's stop flag); returns a new UTF-16 text or nullptr,
// which the caller frees with KvFree.
using KvActionHandler = WCHAR* (*)(CKvMapStringToPtr* params, void* context);

// The script variable store: variable name to an owned UTF-16 copy of its value, and the script
// context (a pointer-sized number, 0 at first).
class CKvExprEvaluator {
public:
    static constexpr INT kVariableBuckets = 100;

    CKvExprEvaluator();
    ~CKvExprEvaluator();
    CKvExprEvaluator(const CKvExprEvaluator&) = delete;
    CKvExprEvaluator& operator=(const CKvExprEvaluator&) = delete;

    // The value, owned by the store; nullptr when the name is nullptr or not a variable.
    const WCHAR* GetVariable(const WCHAR* name) const;
    // Stores a copy of value, freeing the one before; a nullptr value changes nothing.
    void SetVariable(const WCHAR* name, const WCHAR* value);
    void FreeVariable(const WCHAR* name);
    INT_PTR GetScriptContext() const { return m_scriptContext; }
    void SetScriptContext(INT_PTR value) { m_scriptContext = value; }

private:
    CKvMapStringToPtr m_variables;
    INT_PTR m_scriptContext = 0;
};

class CKvAppSI : public CKvActionClutch {
public:
    CKvAppSI();
    ~CKvAppSI() override;
    CKvAppSI(const CKvAppSI&) = delete;
    CKvAppSI& operator=(const CKvAppSI&) = delete;

    // The program's interface, or nullptr before one is installed. Installing does not pass
    // ownership; the owner uninstalls (Set(nullptr)) before it destroys the object.
    static CKvAppSI* Get();
    static void Set(CKvAppSI* script);

    // The variable's value, owned by the variable store; nullptr without a store, for a nullptr
    // name or an unknown variable.
    virtual const WCHAR* GetVariable(const WCHAR* name) const;
    void SetVariable(const WCHAR* name, const WCHAR* value) override;
    // Sets the variable to the decimal text of value.
    virtual void SetVariableInt(const WCHAR* name, INT value);
    virtual void FreeVariable(const WCHAR* name);

    // Registers a script operation; a second registration of a name replaces the first.
    void RegisterAction(const WCHAR* name, KvActionHandler handler);
    // The handler of a name; nullptr for a nullptr, empty or unknown name.
    KvActionHandler GetActionHandler(const WCHAR* name) const;
    // The value of an action parameter as a new text (KvFree), or nullptr when it has neither a
    // nested action nor a value: a nested action is run, "$name" gives a copy of the variable,
    // "?expression" the evaluated expression, any other text itself.
    virtual WCHAR* EvaluateParam(const CKvActionParam* param, void* context);
    // The script engine's parts: running a nested action and evaluating an expression. Without
    // a script engine both give nullptr.
    virtual WCHAR* RunNestedAction(const CKvActionParam* param, void* context);
    virtual WCHAR* EvaluateExpression(const WCHAR* expression, void* context);
    INT_PTR GetScriptContext() const { return m_variables.GetScriptContext(); }
    void SetScriptContext(INT_PTR value) { m_variables.SetScriptContext(value); }
    CKvLoader* GetSkinLoader() const { return m_skinLoader; }
    void SetSkinLoader(CKvLoader* loader) { m_skinLoader = loader; }

    // Resolves a configuration macro into buffer (size units, terminator included, cut to fit):
    // "CONF_" and a key give the key's value in the configuration section "strings", else in
    // "application" (nothing is written when neither holds it); "App_Registry" gives the
    // program's registry key (the value "reg_key" of "application"); any other text is copied.
    virtual void ResolveConfMacro(const WCHAR* name, WCHAR* buffer, INT size);
    // The main frame, set by the application at start-up (borrowed).
    void SetMainObject(CKvContainer* main) { m_mainObject = main; }
    CKvContainer* GetMainObject() const { return m_mainObject; }

    // The working folder always ends with a separator ('\\' is added unless it ends in '/' or
    // '\\'); an empty folder stays empty.
    void SetWorkingFolder(const WCHAR* folder);

    std::u16string m_exeFolder; // the folder of the program's executable
    std::u16string m_workingFolder; // set through SetWorkingFolder

private:
    CKvExprEvaluator m_variables;
    std::map<std::u16string, KvActionHandler> m_actions;
    CKvLoader* m_skinLoader = nullptr; // borrowed
    CKvContainer* m_mainObject = nullptr; // borrowed
};

// The parameter name of params evaluated (CKvAppSI::EvaluateParam) as a new text; nullptr without
// an installed interface, without a map, without such a parameter, or when it evaluates to nothing.
KvWideText EvaluateActionParam(CKvMapStringToPtr* params, const WCHAR* name, void* context);
// The parameter name of params evaluated and read as a decimal integer; the default without a
// map, without such a parameter, or when it evaluates to nothing.
INT GetActionParamInt(
    INT defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context);
// True when the evaluated parameter is "1", "true", "yes", "ok" or "y" in any case; otherwise
// as GetActionParamInt.
bool GetActionParamBool(
    bool defaultValue, CKvMapStringToPtr* params, const WCHAR* name, void* context);
// Stores the user-interface language code as the engine setting "ActLang" (engine text, at most
// 509 bytes).
void SetActLangSetting(const WCHAR* code);
