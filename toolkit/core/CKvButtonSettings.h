#pragma once
// The looks of a push button: the base settings with disabled colours from the UI defaults, three
// flags, and a cursor given by name or a size given as "<width>x<height>".

#include "toolkit/core/CKvWndSettings.h"

#include <string>

class CKvButtonSettings : public CKvWndSettings {
public:
    CKvButtonSettings(INT id, const WCHAR* text);

    CKvCloneable* Clone() const override;
    void CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly) override;
    // The base's Init, then the disabled state's colours from "button.text_dis.color" and
    // "button.background_dis.color", the flags clear, no cursor, the size -1 by -1.
    void Init() override;

    void SetThirdFlag(bool on) { m_thirdFlag = on; }
    bool GetThirdFlag() const { return m_thirdFlag; }
    void SetFlags(bool first, bool second)
    {
        m_firstFlag = first;
        m_secondFlag = second;
    }
    bool GetFirstFlag() const { return m_firstFlag; }
    bool GetSecondFlag() const { return m_secondFlag; }
    // "<width>x<height>" sets the size (which counts when both are 0 or more); any other text
    // names the cursor.
    void SetCursor(const WCHAR* text);
    bool HasCursor() const { return !m_cursor.empty(); }
    const WCHAR* GetCursor() const { return HasCursor() ? m_cursor.c_str() : nullptr; }
    bool HasSize() const { return m_hasSize; }
    INT GetSizeWidth() const { return m_width; }
    INT GetSizeHeight() const { return m_height; }

protected:
    void CopyButtonSettings(const CKvButtonSettings& source, bool deep);

private:
    void InitButton();

    bool m_firstFlag = false;
    bool m_secondFlag = false;
    bool m_thirdFlag = false;
    std::u16string m_cursor;
    INT m_width = -1;
    INT m_height = -1;
    bool m_hasSize = false;
};
