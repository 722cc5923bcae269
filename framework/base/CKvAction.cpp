/*
 * Manages who owns an action's three texts and its parameter map. Constructors and deep copies
 * hold duplicates, shallow copies share the source's pointers, and m_borrowed tells ReleaseOwned
 * which of the two it is dealing with.
 */
#include "framework/base/CKvAction.h"

#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvMapStringToPtr.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"

CKvAction::CKvAction(
    const WCHAR* triggers, const WCHAR* name, const WCHAR* condition, CKvAction* enclosing)
    : m_triggers(DuplicateWide(triggers))
    , m_name(DuplicateWide(name))
    , m_condition(DuplicateWide(condition))
    , m_enclosing(enclosing)
{
}

CKvAction::CKvAction() = default;

CKvAction::~CKvAction()
{
    ReleaseOwned();
}

void CKvAction::ReleaseOwned()
{
    // Borrowed pointers are only dropped. Owned parameters are deleted one by one before the map,
    // which holds them as plain void pointers. Everything is reset afterwards so CopyFrom can fill
    // the object again.
    if (!m_borrowed) {
        KvFree(m_triggers);
        KvFree(m_name);
        KvFree(m_condition);
        if (m_params) {
            m_params->Reset();
            while (m_params->HasMoreElements()) {
                const WCHAR* key = nullptr;
                void* value = nullptr;
                m_params->NextElement(&key, &value);
                delete static_cast<CKvActionParam*>(value);
            }
            delete m_params;
        }
    }
    m_triggers = m_name = m_condition = nullptr;
    m_params = nullptr;
    m_borrowed = false;
}

CKvCloneable* CKvAction::Clone() const
{
    auto* copy = new CKvAction();
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvAction::CopyFrom(const CKvCloneable* source, bool deep, bool skip)
{
    const auto* other = dynamic_cast<const CKvAction*>(source);
    // Copying from itself must stop here, because ReleaseOwned would free the texts about to be
    // read.
    if (skip || !other || other == this)
        return;
    ReleaseOwned();
    m_enclosing = other->m_enclosing;
    m_owner = other->m_owner;
    if (!deep) {
        m_triggers = other->m_triggers;
        m_name = other->m_name;
        m_condition = other->m_condition;
        m_params = other->m_params;
        // From here on the source has to outlive this copy and keep its texts and map.
        m_borrowed = true;
        return;
    }
    m_triggers = DuplicateWide(other->m_triggers);
    m_name = DuplicateWide(other->m_name);
    m_condition = DuplicateWide(other->m_condition);
    m_enclosing = nullptr;
    m_owner = nullptr;
    if (!other->m_params)
        return;
    m_params = new CKvMapStringToPtr(kCopiedParamBuckets);
    // This moves the source map's own cursor, so an enumeration of that map already under way
    // would be disturbed.
    other->m_params->Reset();
    while (other->m_params->HasMoreElements()) {
        const WCHAR* key = nullptr;
        void* value = nullptr;
        other->m_params->NextElement(&key, &value);
        const auto* param = static_cast<const CKvActionParam*>(value);
        m_params->SetAt(key, param ? param->Clone() : nullptr);
    }
}

void CKvAction::SetParam(const WCHAR* name, CKvActionParam* param)
{
    if (!m_params)
        m_params = new CKvMapStringToPtr(kParamBuckets);
    void* previous = nullptr;
    // A parameter replaced under the same name is deleted, unless it is the very object being
    // stored again.
    if (m_params->Lookup(name, &previous) && previous != param)
        delete static_cast<CKvActionParam*>(previous);
    m_params->SetAt(name, param);
}
