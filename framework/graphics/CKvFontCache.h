#pragma once
// The process-wide font cache: fonts by text key, made once per key and kept until the cache is
// destroyed at exit. Every getter adds one reference for its caller. Fonts owned elsewhere are
// wrapped once per handle; as graphics handles are never reused, such a wrapper cannot come to
// stand for a later font.

#include "framework/base/CKvMapStringToPtr.h"
#include "platform/gdi/GdiTypes.h"

#include <unordered_map>

class CKvFont;

class CKvFontCache : public CKvMapStringToPtr {
public:
    static constexpr INT kBuckets = 150;
    // Units of a formatted key, and of a key with its tag.
    static constexpr int kKeyUnits = 191;
    static constexpr int kTaggedKeyUnits = 199;

    CKvFontCache();
    // Deletes every stored font, whatever its count.
    ~CKvFontCache() override;

    // The font under key, or under "face:points:width:charset:weight:italic:underline:strike:ppi"
    // (with the tag appended) when key is nullptr; made when absent.
    CKvFont* GetFont(const WCHAR* faceList, INT points, INT width, BYTE charSet, LONG weight,
        BYTE italic, BYTE underline, BYTE strikeOut, INT pixelsPerInch = -1,
        const WCHAR* key = nullptr, const WCHAR* tag = nullptr);
    // A font of that description; a positive (cell) height converts to negative points, so the
    // font made has the same cell height.
    CKvFont* GetFontByLogFont(const LOGFONTW& logFont);
    // The cache's own font of that handle, else the one wrapper of the handle.
    CKvFont* GetFontForCFont(HFONT font);
    // The stored font, never made; nullptr when absent.
    CKvFont* FindFont(const WCHAR* key);

private:
    CKvFont* Store(const WCHAR* key, CKvFont* font);

    // Handles of every font stored, to find the cache's own and the wrapped ones by handle.
    std::unordered_map<HFONT, CKvFont*> m_byHandle;
};

CKvFontCache* GetFontCache();
void DestroyFontCache();
