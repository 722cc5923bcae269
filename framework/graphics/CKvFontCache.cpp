/*
 * Keeps fonts in a text-keyed map that owns them, with a second index from handle to font. A
 * request by description becomes a key, is looked up, and on a miss is created and passed to
 * Store, which fills both maps. A request by handle tries the index first and wraps the handle
 * only when it is unknown. Both maps point to the same objects, so a font must stay in place as
 * long as the cache lives.
 */
#include "framework/graphics/CKvFontCache.h"

#include "framework/graphics/CKvFont.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/base/WideFormat.h"
#include "platform/gdi/Gdi.h"

#include <memory>

namespace {

// Made on first use, deleted only by its destroy operation: never by the exit's static
// destructors, which would run in no fixed order.
CKvFontCache* g_fontCache = nullptr;

} // namespace

CKvFontCache::CKvFontCache()
    : CKvMapStringToPtr(kBuckets)
{
}

CKvFontCache::~CKvFontCache()
{
    for (Node* head : Buckets())
        for (Node* node = head; node; node = node->next)
            delete static_cast<CKvFont*>(node->value);
    RemoveAll();
}

CKvFont* CKvFontCache::GetFont(const WCHAR* faceList, INT points, INT width, BYTE charSet,
    LONG weight, BYTE italic, BYTE underline, BYTE strikeOut, INT pixelsPerInch, const WCHAR* key,
    const WCHAR* tag)
{
    WCHAR made[kTaggedKeyUnits + 1];
    // pixelsPerInch enters the key as passed, so -1 and the screen's own value make two entries.
    // Arial at 12 points with weight 400 and zeros elsewhere gives "Arial:12:0:0:400:0:0:0:-1".
    if (!key) {
        // A cut key is still a key: swprintf keeps the terminated start.
        swprintf(made, kKeyUnits + 1, u"%s:%d:%d:%d:%d:%d:%d:%d:%d", faceList ? faceList : u"",
            points, width, int(charSet), int(weight), italic ? 1 : 0, underline ? 1 : 0,
            strikeOut ? 1 : 0, pixelsPerInch);
        // The tag is written from the key's terminator on. An empty tag adds nothing and so shares
        // the untagged entry.
        if (tag) {
            const int used = CopyBounded(made, made, kKeyUnits);
            CopyBounded(made + used, tag, kTaggedKeyUnits - used);
        }
        key = made;
    }
    if (CKvFont* found = FindFont(key))
        return found;
    auto font = std::make_unique<CKvFont>();
    font->Create(faceList, points, width, charSet, weight, italic ? 1 : 0, underline ? 1 : 0,
        strikeOut ? 1 : 0, pixelsPerInch, tag);
    return Store(key, font.release());
}

CKvFont* CKvFontCache::GetFontByLogFont(const LOGFONTW& logFont)
{
    const INT pixelsPerInch = GetScreenLogPixelsY();
    // At 96 pixels per inch a height of -16 gives 12 points. A height of 16 gives -12, which
    // Create turns back into 16; passing -1 below makes it use the same screen resolution.
    const INT points = -RoundedScale(logFont.lfHeight * 72.0 / pixelsPerInch);
    WCHAR face[LF_FACESIZE];
    CopyBounded(face, logFont.lfFaceName, CKvFont::kFaceUnits);
    return GetFont(face, points, logFont.lfWidth, logFont.lfCharSet, logFont.lfWeight,
        logFont.lfItalic ? 1 : 0, logFont.lfUnderline ? 1 : 0, logFont.lfStrikeOut ? 1 : 0, -1);
}

CKvFont* CKvFontCache::GetFontForCFont(HFONT font)
{
    if (!font)
        return nullptr;
    const auto known = m_byHandle.find(font);
    if (known != m_byHandle.end()) {
        known->second->AddRef();
        return known->second;
    }
    auto wrapper = std::make_unique<CKvFont>(font);
    const LOGFONTW& logFont = wrapper->GetLogFont();
    WCHAR key[128];
    // The handle at the end keeps two fonts of equal description apart, as each needs its own
    // wrapper.
    swprintf(key, 128, u"%s:%d:%d:%d:%d:%d:%d:%d_%llX", logFont.lfFaceName, int(logFont.lfHeight),
        int(logFont.lfWidth), int(logFont.lfCharSet), wrapper->GetPointSize(),
        logFont.lfItalic ? 1 : 0, logFont.lfUnderline ? 1 : 0, logFont.lfStrikeOut ? 1 : 0,
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(font)));
    return Store(key, wrapper.release());
}

CKvFont* CKvFontCache::FindFont(const WCHAR* key)
{
    void* value = nullptr;
    if (!Lookup(key, &value))
        return nullptr;
    auto* font = static_cast<CKvFont*>(value);
    font->AddRef();
    return font;
}

CKvFont* CKvFontCache::Store(const WCHAR* key, CKvFont* font)
{
    // Store takes ownership at once, so a failed SetAt deletes the font and the caller has nothing
    // to free.
    std::unique_ptr<CKvFont> owned(font);
    if (SetAt(key, font) == kOutOfMemory)
        return nullptr;
    owned.release();
    // A font without a handle can be found by its key only.
    if (font->GetFontHandle())
        m_byHandle.emplace(font->GetFontHandle(), font);
    // The count goes from the cache's 1 to 2, the second being the caller's.
    font->AddRef();
    return font;
}

CKvFontCache* GetFontCache()
{
    if (!g_fontCache)
        g_fontCache = new CKvFontCache();
    return g_fontCache;
}

void DestroyFontCache()
{
    delete g_fontCache;
    g_fontCache = nullptr;
}
