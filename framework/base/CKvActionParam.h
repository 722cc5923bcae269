#pragma once
// One named parameter of an action as the skin wrote it: a value text, or a nested action that
// is run for its result when the parameter is evaluated.

#include "framework/base/CKvEnumeration.h"
#include "platform/base/WinTypes.h"

class CKvAction;

class CKvActionParam : public CKvCloneable {
public:
    explicit CKvActionParam(const WCHAR* value = nullptr);
    // Takes ownership of the nested action.
    explicit CKvActionParam(CKvAction* nested);
    ~CKvActionParam() override;
    CKvActionParam(const CKvActionParam&) = delete;
    CKvActionParam& operator=(const CKvActionParam&) = delete;

    CKvCloneable* Clone() const override;
    // A shallow copy borrows the source's value and nested action and never frees them.
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;

    const WCHAR* GetValue() const { return m_value; }
    void SetValue(const WCHAR* value);
    CKvAction* GetNestedAction() const { return m_nested; }
    bool HasNestedAction() const { return m_nested != nullptr; }

private:
    void ReleaseOwned();

    WCHAR* m_value = nullptr;
    CKvAction* m_nested = nullptr;
    bool m_borrowed = false;
};
