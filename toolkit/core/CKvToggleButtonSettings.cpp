/*
 * Keeps three sets of button settings for a two-state button: the inherited one, an off look and
 * an on look. Callers use one state number from 0 to 9; the getters and the image and state
 * setters turn it into a look and a state from 0 to 4 within it. Colours and transparency go to
 * all three sets, while the image mode is the off look's alone.
 */
#include "toolkit/core/CKvToggleButtonSettings.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvImageIcon.h"

CKvToggleButtonSettings::CKvToggleButtonSettings(
    INT id, const WCHAR* onText, const WCHAR* offText, const WCHAR* value)
    : CKvButtonSettings(id, nullptr)
    , m_off(std::make_unique<CKvButtonSettings>(id, offText))
    , m_on(std::make_unique<CKvButtonSettings>(id, onText))
    , m_value(value ? value : u"")
{
}

CKvCloneable* CKvToggleButtonSettings::Clone() const
{
    // The id and texts given here are placeholders, since CopyFrom then fills in both looks.
    auto* copy = new CKvToggleButtonSettings(0, nullptr, nullptr, m_value.c_str());
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvToggleButtonSettings::CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly)
{
    CKvButtonSettings::CopyFrom(source, deep, releaseOnly);
    const auto* other = dynamic_cast<const CKvToggleButtonSettings*>(source);
    // The looks and the value change only for a full copy from another toggle settings object. The
    // two look objects stay this object's own even in a shallow copy; deep only decides how their
    // contents are copied.
    if (releaseOnly || !other || other == this)
        return;
    m_off->CopyFrom(other->m_off.get(), deep, false);
    m_on->CopyFrom(other->m_on.get(), deep, false);
    m_value = other->m_value;
}

void CKvToggleButtonSettings::SetTransparent(bool on)
{
    CKvButtonSettings::SetTransparent(on);
    m_off->SetTransparent(on);
    m_on->SetTransparent(on);
}

void CKvToggleButtonSettings::SetColors(INT state, CKvColor* foreground, CKvColor* background)
{
    // Each of the three sets holds its own reference.
    for (CKvColor* colour : {foreground, background})
        if (colour) {
            // Two added references plus the caller's own make the three that the calls below hand
            // over.
            colour->AddRef();
            colour->AddRef();
        }
    CKvButtonSettings::SetColors(state, foreground, background);
    m_off->SetColors(state, foreground, background);
    // The on states 5 to 9 are the on look's 0 to 4, where the getters read them.
    m_on->SetColors(state >= kOnStates ? state - kOnStates : state, foreground, background);
}

const CKvButtonSettings* CKvToggleButtonSettings::LookOf(INT* state) const
{
    // The state is rewritten in place, so callers must use it after this call: 7 gives the on look
    // and 2, while 3 gives the off look and stays 3. A negative state goes to the off look
    // unchanged, and there is no upper limit here.
    if (*state >= kOnStates) {
        *state -= kOnStates;
        return m_on.get();
    }
    return m_off.get();
}

CKvColor* CKvToggleButtonSettings::GetForeground(INT state) const
{
    const CKvButtonSettings* look = LookOf(&state);
    return look->GetForeground(state);
}

CKvColor* CKvToggleButtonSettings::GetBackground(INT state) const
{
    const CKvButtonSettings* look = LookOf(&state);
    return look->GetBackground(state);
}

CKvImageIcon* CKvToggleButtonSettings::GetImagePart(INT row, INT column, INT state) const
{
    const CKvButtonSettings* look = LookOf(&state);
    return look->GetImagePart(row, column, state);
}

void CKvToggleButtonSettings::SetStateBit(INT state)
{
    CKvButtonSettings::SetStateBit(state);
    // State 7 is passed to the base as 7 and sets bit 2 in the on look. States outside 0 to 9
    // reach no look.
    if (state >= 0 && state < 2 * kOnStates)
        (state >= kOnStates ? m_on : m_off)->SetStateBit(state % kOnStates);
}

void CKvToggleButtonSettings::SetImageMode(INT mode)
{
    m_off->SetImageMode(mode);
}

INT CKvToggleButtonSettings::GetImageMode() const
{
    return m_off->GetImageMode();
}

bool CKvToggleButtonSettings::SetThreePartImages(
    const WCHAR* first, const WCHAR* second, const WCHAR* third, INT mode, INT state)
{
    return m_off->SetThreePartImages(first, second, third, mode, state);
}

bool CKvToggleButtonSettings::SetImagePart(CKvImageIcon* icon, INT row, INT column, INT state)
{
    CKvButtonSettings* look = state >= kOnStates ? m_on.get() : m_off.get();
    if (state < 0 || state >= 2 * kOnStates || !look) {
        delete icon;
        return false;
    }
    // Recorded under the full state number here, because the look is only told its own state from
    // 0 to 4.
    SetStateBit(state);
    return look->SetImagePart(icon, row, column, state % kOnStates);
}
