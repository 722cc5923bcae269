/*
 * Stores values by exact, case-sensitive key; a later put replaces an earlier one, and a null key
 * is ignored.
 */
#include "framework/graphics/CKvUISystemDefaultsI.h"

void CKvUISystemDefaultsI::Put(const WCHAR* key, KvUIValue value)
{
    if (key)
        m_values[key] = value;
}

KvUIValue CKvUISystemDefaultsI::FindPut(const WCHAR* key) const
{
    if (!key)
        return {};
    const auto found = m_values.find(key);
    return found == m_values.end() ? KvUIValue {} : found->second;
}
