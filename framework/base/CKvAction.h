#pragma once
// One script action of a skin: the events that trigger it ("|"-separated), the name of the
// script operation it runs, an optional condition, and its named parameters. Actions nested in a
// parameter point back at the action that encloses them.

#include "framework/base/CKvEnumeration.h"
#include "platform/base/WinTypes.h"

class CKvActionClutch;
class CKvActionParam;
class CKvMapStringToPtr;

class CKvAction : public CKvCloneable {
public:
    static constexpr INT kParamBuckets = 20;
    static constexpr INT kCopiedParamBuckets = 10;

    // Stores copies of the three texts (nullptr stays nullptr).
    CKvAction(
        const WCHAR* triggers, const WCHAR* name, const WCHAR* condition, CKvAction* enclosing);
    CKvAction();
    ~CKvAction() override;
    CKvAction(const CKvAction&) = delete;
    CKvAction& operator=(const CKvAction&) = delete;

    CKvCloneable* Clone() const override;
    // A shallow copy borrows the source's texts and parameters and never frees them; a deep one
    // owns copies and has neither an enclosing action nor an owner.
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;

    // Stores the parameter under the name (the map is made on first use); the action owns it.
    void SetParam(const WCHAR* name, CKvActionParam* param);

    const WCHAR* GetTriggers() const { return m_triggers; }
    const WCHAR* GetName() const { return m_name; }
    const WCHAR* GetCondition() const { return m_condition; }
    CKvMapStringToPtr* GetParams() const { return m_params; }
    CKvAction* GetEnclosingAction() const { return m_enclosing; }
    // The object in whose skin element the action was declared (borrowed).
    CKvActionClutch* GetOwner() const { return m_owner; }
    void SetOwner(CKvActionClutch* owner) { m_owner = owner; }

private:
    void ReleaseOwned();

    WCHAR* m_triggers = nullptr;
    WCHAR* m_name = nullptr;
    WCHAR* m_condition = nullptr;
    CKvMapStringToPtr* m_params = nullptr;
    CKvAction* m_enclosing = nullptr;
    CKvActionClutch* m_owner = nullptr;
    bool m_borrowed = false; // the texts and the map belong to the action copied from
};
