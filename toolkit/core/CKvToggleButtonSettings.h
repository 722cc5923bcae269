#pragma once
// The looks of a two-state button: its own button settings plus one set for the "off" look and
// one for the "on" look. Look states 0 to 4 are the off look's, 5 to 9 the on look's.

#include "toolkit/core/CKvButtonSettings.h"

#include <memory>
#include <string>

class CKvToggleButtonSettings : public CKvButtonSettings {
public:
    static constexpr INT kOnStates = 5;

    CKvToggleButtonSettings(INT id, const WCHAR* onText, const WCHAR* offText, const WCHAR* value);

    CKvCloneable* Clone() const override;
    // Copies both looks too (deep: clones of them).
    void CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly) override;
    // To both looks and to the button's own settings.
    void SetTransparent(bool on) override;
    void SetColors(INT state, CKvColor* foreground, CKvColor* background) override;
    // States 0 to 4 from the off look, 5 to 9 from the on look.
    CKvColor* GetForeground(INT state) const override;
    CKvColor* GetBackground(INT state) const override;
    CKvImageIcon* GetImagePart(INT row, INT column, INT state) const override;
    // States 0 to 4 into the off look, 5 to 9 into the on look (as its states 0 to 4); the own
    // mask records the state. Takes the icon, deleting one it cannot place.
    bool SetImagePart(CKvImageIcon* icon, INT row, INT column, INT state) override;
    // Also into the look the state belongs to, so each look knows the states it can paint.
    void SetStateBit(INT state) override;
    // The off look's.
    void SetImageMode(INT mode) override;
    INT GetImageMode() const override;
    bool SetThreePartImages(
        const WCHAR* first, const WCHAR* second, const WCHAR* third, INT mode, INT state) override;

    CKvButtonSettings* GetOffSettings() const { return m_off.get(); }
    CKvButtonSettings* GetOnSettings() const { return m_on.get(); }
    const WCHAR* GetValue() const { return m_value.c_str(); }

private:
    // The look a state belongs to and the state within it.
    const CKvButtonSettings* LookOf(INT* state) const;

    std::unique_ptr<CKvButtonSettings> m_off;
    std::unique_ptr<CKvButtonSettings> m_on;
    std::u16string m_value;
};
