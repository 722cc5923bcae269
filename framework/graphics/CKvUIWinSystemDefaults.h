#pragma once
// The system defaults of the platform: system colours by key (kept in the colour cache under the
// key), the icon-title font for window and button text, and the double-click time.

#include "framework/graphics/CKvUISystemDefaultsI.h"

class CKvUIWinSystemDefaults : public CKvUISystemDefaultsI {
public:
    KvUIValue Get(const WCHAR* key) override;
    UINT GetDoubleClickTime() override;
};

// Compares ASCII letters without regard to case.
bool SameKeyIgnoringCase(const WCHAR* text, const WCHAR* key);
