/*
 * Holds a parameter's text and nested action, which are either both owned or both borrowed under a
 * single flag.
 */
#include "framework/base/CKvActionParam.h"

#include "framework/base/CKvAction.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"

CKvActionParam::CKvActionParam(const WCHAR* value)
    : m_value(DuplicateWide(value))
{
}

CKvActionParam::CKvActionParam(CKvAction* nested)
    : m_nested(nested)
{
}

CKvActionParam::~CKvActionParam()
{
    ReleaseOwned();
}

void CKvActionParam::ReleaseOwned()
{
    if (!m_borrowed) {
        KvFree(m_value);
        delete m_nested;
    }
    // Cleared so that a following copy or a second release finds nothing left to free.
    m_value = nullptr;
    m_nested = nullptr;
    m_borrowed = false;
}

void CKvActionParam::SetValue(const WCHAR* value)
{
    // Copied before anything is freed, because value may be this parameter's own text.
    WCHAR* copy = DuplicateWide(value);
    if (m_borrowed) {
        // The borrowed value stays with its owner; the nested action becomes this one's own.
        m_nested = m_nested ? static_cast<CKvAction*>(m_nested->Clone()) : nullptr;
        m_borrowed = false;
    } else {
        KvFree(m_value);
    }
    m_value = copy;
}

CKvCloneable* CKvActionParam::Clone() const
{
    auto* copy = new CKvActionParam();
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvActionParam::CopyFrom(const CKvCloneable* source, bool deep, bool skip)
{
    const auto* other = dynamic_cast<const CKvActionParam*>(source);
    if (skip || !other || other == this)
        return;
    ReleaseOwned();
    // One flag covers both pointers, so the source must keep its text and nested action while this
    // copy uses them.
    if (!deep) {
        m_value = other->m_value;
        m_nested = other->m_nested;
        m_borrowed = true;
        return;
    }
    // The nested action is cloned with the text, so the two parameters can be changed and
    // destroyed independently.
    m_value = DuplicateWide(other->m_value);
    m_nested = other->m_nested ? static_cast<CKvAction*>(other->m_nested->Clone()) : nullptr;
}
