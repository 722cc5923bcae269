#pragma once
// The process-wide colour cache: colours by text key, made once per key and kept until the cache
// is destroyed at exit. Every getter adds one reference for its caller.

#include "framework/base/CKvMapStringToPtr.h"
#include "platform/gdi/GdiTypes.h"

class CKvColor;

class CKvColorCache : public CKvMapStringToPtr {
public:
    static constexpr INT kBuckets = 150;

    CKvColorCache();
    // Deletes every stored colour, whatever its count.
    ~CKvColorCache() override;

    // The colour under key (or under "#RRGGBB" of the values when key is nullptr); made with the
    // values when absent. A colour under a named key keeps its first value.
    CKvColor* GetColor(const WCHAR* key, INT red, INT green, INT blue);
    // The colour stored under the very text, else one read from it and stored under it; nullptr
    // for nullptr.
    CKvColor* GetColorByText(const WCHAR* text);
    // The stored colour, never made; nullptr when absent.
    CKvColor* FindColor(const WCHAR* key);
};

// Reads "#" and three fields of up to two hexadecimal digits (red, green, blue). Missing fields
// are 0; false when the text lacks the "#" or any of the three fields.
bool ParseColorText(const WCHAR* text, COLORREF* colour);

CKvColorCache* GetColorCache();
void DestroyColorCache();

CKvColor* GetColorRGB(INT red, INT green, INT blue, const WCHAR* key = nullptr);
CKvColor* GetColorFromColorRef(COLORREF colour);
CKvColor* GetColorByText(const WCHAR* text);
// BLACK, WHITE, RED, GREEN (0, 128, 0) and BLUE in any case; any other name is only looked up.
CKvColor* GetColorByName(const WCHAR* name);
