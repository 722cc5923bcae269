#pragma once
// The colour set of one component: a text and a background colour for each of four visual states,
// plus one more colour. Every colour held carries one reference that belongs to the set.

#include "platform/base/WinTypes.h"

#include <array>

class CKvColor;

class CKvWndColor {
public:
    static constexpr INT kStates = 4;

    CKvWndColor() = default;
    virtual ~CKvWndColor();
    CKvWndColor(const CKvWndColor&) = delete;
    CKvWndColor& operator=(const CKvWndColor&) = delete;

    // Each colour that is not nullptr replaces the state's colour (whose reference is released);
    // the caller's reference passes to the set. States outside 0..3 are ignored.
    virtual void SetColors(INT state, CKvColor* first, CKvColor* second);
    // Every state: one reference added per state for each colour that is not nullptr.
    virtual void SetAllColors(CKvColor* first, CKvColor* second);
    // No reference added.
    virtual void GetColors(INT state, CKvColor** first, CKvColor** second) const;
    virtual CKvColor* GetForeground(INT state) const;
    virtual CKvColor* GetBackground(INT state) const;
    // All nine colours of the source, one reference added to each.
    void CopyFrom(const CKvWndColor& source);

    CKvColor* GetExtraColor() const { return m_extra; }
    // The caller's reference passes to the set.
    void SetExtraColor(CKvColor* colour);

private:
    void ReleaseAll();

    std::array<CKvColor*, kStates> m_first {};
    std::array<CKvColor*, kStates> m_second {};
    CKvColor* m_extra = nullptr;
};
