/*
 * Adds the copying of the check box's three numbers to the button settings, by the same pattern:
 * Clone makes an empty object and CopyFrom fills it, base part first.
 */
#include "toolkit/core/CKvCheckBoxSettings.h"

CKvCheckBoxSettings::CKvCheckBoxSettings(INT id, const WCHAR* text)
    : CKvButtonSettings(id, text)
{
}

CKvCloneable* CKvCheckBoxSettings::Clone() const
{
    auto* copy = new CKvCheckBoxSettings(0, nullptr);
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvCheckBoxSettings::CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly)
{
    CKvButtonSettings::CopyFrom(source, deep, releaseOnly);
    if (const auto* other = dynamic_cast<const CKvCheckBoxSettings*>(source);
        !releaseOnly && other && other != this)
        m_numbers = other->m_numbers;
}
