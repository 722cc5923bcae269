#pragma once
// The application's script interface: one object per program, reached through one process-wide
// pointer. The framework reads its two folders and its script variables; the script engine and
// the application complete it from above (they derive from it and install their object).

#include "framework/base/CKvMapStringToPtr.h"

#include <string>

// The script variable store: variable name to an owned UTF-16 copy of its value.
class CKvExprEvaluator {
public:
    static constexpr INT kVariableBuckets = 100;

    CKvExprEvaluator();
    ~CKvExprEvaluator();
    CKvExprEvaluator(const CKvExprEvaluator&) = delete;
    CKvExprEvaluator& operator=(const CKvExprEvaluator&) = delete;

    // The value, owned by the store; nullptr when the name is nullptr or not a variable.
    const WCHAR* GetVariable(const WCHAR* name) const;
    void SetVariable(const WCHAR* name, const WCHAR* value);
    void FreeVariable(const WCHAR* name);

private:
    CKvMapStringToPtr m_variables;
};

class CKvAppSI {
public:
    CKvAppSI();
    virtual ~CKvAppSI();
    CKvAppSI(const CKvAppSI&) = delete;
    CKvAppSI& operator=(const CKvAppSI&) = delete;

    // The program's interface, or nullptr before one is installed. Installing does not pass
    // ownership; the owner uninstalls (Set(nullptr)) before it destroys the object.
    static CKvAppSI* Get();
    static void Set(CKvAppSI* script);

    // The variable's value, owned by the variable store; nullptr without a store, for a nullptr
    // name or an unknown variable.
    virtual const WCHAR* GetVariable(const WCHAR* name) const;
    virtual void SetVariable(const WCHAR* name, const WCHAR* value);
    // Sets the variable to the decimal text of value.
    virtual void SetVariableInt(const WCHAR* name, INT value);
    virtual void FreeVariable(const WCHAR* name);

    // The working folder always ends with a separator ('\\' is added unless it ends in '/' or
    // '\\'); an empty folder stays empty.
    void SetWorkingFolder(const WCHAR* folder);

    std::u16string m_exeFolder;      // the folder of the program's executable
    std::u16string m_workingFolder;  // set through SetWorkingFolder

private:
    CKvExprEvaluator m_variables;
};
