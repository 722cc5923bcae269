/*
 * Turns image names or raw picture bytes into bitmaps and answers repeated requests from a string
 * map. Both request methods try Find, decode on a miss and pass the result to Store, which takes
 * the bitmap over. A second map leads from a bitmap handle to its entry, so images can count their
 * uses without knowing the key; both maps hold the same entries and must change together. A
 * counter stamps entries on lookup and storing, and that order decides which unused memory picture
 * goes first.
 */
#include "framework/graphics/CKvBmpCache.h"

#include "framework/base/CKvRect.h"
#include "framework/base/CKvURL.h"
#include "framework/base/PictureHelpers.h"
#include "framework/graphics/KvDiagnostics.h"
#include "platform/base/Utf.h"
#include "platform/base/WideFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/image/Picture.h"

#include <algorithm>

namespace {

// Made on first use, deleted only by its destroy operation: never by the exit's static
// destructors, which would run in no fixed order.
CKvBmpCache* g_bmpCache = nullptr;

void Report(const WCHAR* key, const char* reason)
{
    ReportDiagnosticOnce("image \"" + WideToUtf8(key ? key : u"") + "\"", reason);
}

} // namespace

CKvBmpCache::CKvBmpCache()
    : CKvMapStringToPtr(kBuckets)
    , m_readBuffer(std::size_t(kReadLimit))
    , m_skinUrl(std::make_unique<CKvURL>(u"skin://"))
{
}

CKvBmpCache::~CKvBmpCache()
{
    // The base map stores plain pointers, so the entries are freed while its nodes can still be
    // walked.
    for (Node* head : Buckets())
        for (Node* node = head; node; node = node->next) {
            auto* entry = static_cast<Entry*>(node->value);
            DeleteObject(entry->bitmap);
            delete entry;
        }
    RemoveAll();
}

void CKvBmpCache::SetFreeAfterLoad(bool freeAfterLoad)
{
    m_freeAfterLoad = freeAfterLoad;
    if (freeAfterLoad)
        std::vector<std::uint8_t>().swap(m_readBuffer);
    else if (m_readBuffer.empty())
        m_readBuffer.resize(std::size_t(kReadLimit));
}

CKvBmpCache::Entry* CKvBmpCache::Find(const WCHAR* key)
{
    void* value = nullptr;
    if (!key || !Lookup(key, &value))
        return nullptr;
    auto* entry = static_cast<Entry*>(value);
    // A lookup counts as a use, so a picture asked for again moves to the end of the dropping
    // order.
    entry->lastUse = ++m_clock;
    return entry;
}

HBITMAP CKvBmpCache::FindBitmap(const WCHAR* key)
{
    Entry* entry = Find(key);
    return entry ? entry->bitmap : nullptr;
}

// Takes the bitmap over, even on failure, when it deletes it. Callers store a key after Find has
// missed it, so no older entry is replaced.
CKvBmpCache::Entry* CKvBmpCache::Store(const WCHAR* key, HBITMAP bitmap, SIZE size, bool fromMemory)
{
    auto entry = std::make_unique<Entry>();
    entry->bitmap = bitmap;
    entry->size = size;
    entry->fromMemory = fromMemory;
    entry->lastUse = ++m_clock;
    entry->key = key;
    if (SetAt(key, entry.get()) == kOutOfMemory) {
        DeleteObject(bitmap);
        return nullptr;
    }
    m_byBitmap[bitmap] = entry.get();
    if (fromMemory) {
        // Four bytes a pixel are counted whatever the screen depth: four pictures of 1024 x 1024
        // make 16777216 bytes and just fit the budget, and a fifth starts the dropping.
        m_memoryBytes += std::size_t(size.cx) * std::size_t(size.cy) * 4;
        DropUnusedMemoryPictures(entry.get());
    }
    return entry.release();
}

void CKvBmpCache::DropUnusedMemoryPictures(const Entry* keep)
{
    while (m_memoryBytes > kMemoryBudget) {
        Entry* oldest = nullptr;
        // The picture just stored has no uses yet, so without the keep test it could be dropped
        // before its caller sees it. When the remaining ones are in use, the total stays above the
        // budget.
        for (auto& [bitmap, entry] : m_byBitmap)
            if (entry != keep && entry->fromMemory && entry->uses == 0
                && (!oldest || entry->lastUse < oldest->lastUse))
                oldest = entry;
        if (!oldest)
            return;
        m_memoryBytes -= std::size_t(oldest->size.cx) * std::size_t(oldest->size.cy) * 4;
        m_byBitmap.erase(oldest->bitmap);
        // The key text belongs to the entry, so the map lets go of it before the entry is deleted.
        RemoveKey(oldest->key.c_str());
        DeleteObject(oldest->bitmap);
        delete oldest;
    }
}

void CKvBmpCache::AddUse(HBITMAP bitmap)
{
    const auto found = m_byBitmap.find(bitmap);
    if (found != m_byBitmap.end())
        ++found->second->uses;
}

void CKvBmpCache::ReleaseUse(HBITMAP bitmap)
{
    const auto found = m_byBitmap.find(bitmap);
    if (found != m_byBitmap.end() && found->second->uses > 0)
        --found->second->uses;
}

bool CKvBmpCache::GetBitmap(
    const WCHAR* name, INT firstMargin, INT secondMargin, HBITMAP* bitmap, SIZE* size)
{
    *bitmap = nullptr;
    *size = SIZE {0, 0};
    if (!name || !*name)
        return false;
    // Margins are part of the key because they change the pixels: "button" with 3 and 2 becomes
    // "button_3_2_-1_-1", and without margins it stays "button".
    WCHAR key[kKeyUnits + 1];
    if (firstMargin == -1 && secondMargin == -1)
        swprintf(key, kKeyUnits + 1, u"%s", name);
    else
        swprintf(key, kKeyUnits + 1, u"%s_%d_%d_%d_%d", name, firstMargin, secondMargin, -1, -1);
    // Cached images are answered even when no skin is loaded, as this comes before the skin test.
    if (Entry* entry = Find(key)) {
        *bitmap = entry->bitmap;
        *size = entry->size;
        return true;
    }
    if (!m_hasSkin)
        return false;
    std::vector<std::uint8_t> perLoad;
    std::vector<std::uint8_t>& buffer = m_freeAfterLoad ? perLoad : m_readBuffer;
    buffer.resize(std::size_t(kReadLimit));
    CKvURL url(m_skinUrl.get(), name);
    const INT read = ReadURL(&url, buffer.data(), kReadLimit, nullptr);
    if (read <= 0) {
        // The loader refuses entries beyond the read limit as it refuses missing ones.
        Report(key, "not in the skin, or larger than the 3000000-byte read limit");
        return false;
    }
    const char* reason = nullptr;
    SIZE decodedSize {0, 0};
    const HBITMAP decoded = DecodePicture(std::span(buffer.data(), std::size_t(read)), firstMargin,
        secondMargin, &decodedSize, &reason);
    if (!decoded) {
        Report(key, reason);
        return false;
    }
    Entry* entry = Store(key, decoded, decodedSize, false);
    if (!entry)
        return false;
    *bitmap = entry->bitmap;
    *size = entry->size;
    return true;
}

bool CKvBmpCache::GetBitmapFromMemory(
    const WCHAR* key, std::span<const std::uint8_t> bytes, HBITMAP* bitmap, SIZE* size)
{
    *bitmap = nullptr;
    *size = SIZE {0, 0};
    if (Entry* entry = Find(key)) {
        *bitmap = entry->bitmap;
        *size = entry->size;
        return true;
    }
    const char* reason = nullptr;
    SIZE decodedSize {0, 0};
    const HBITMAP decoded = DecodePicture(bytes, -1, -1, &decodedSize, &reason);
    if (!decoded) {
        Report(key ? key : u"(picture in memory)", reason);
        return false;
    }
    // Declared outside the branch because key points into it until Store has copied the text.
    WCHAR ownKey[40];
    if (!key) {
        // Not a name a skin can give: skin names never begin with a control character.
        swprintf(ownKey, 40, u"\x01memory-%llu", static_cast<unsigned long long>(++m_memoryKeys));
        key = ownKey;
    }
    Entry* entry = Store(key, decoded, decodedSize, true);
    if (!entry)
        return false;
    *bitmap = entry->bitmap;
    *size = entry->size;
    return true;
}

HBITMAP CKvBmpCache::DecodePicture(std::span<const std::uint8_t> bytes, INT firstMargin,
    INT secondMargin, SIZE* size, const char** reason)
{
    *size = SIZE {0, 0};
    std::unique_ptr<IPicture> picture;
    if (bytes.empty() || OleLoadPicture(bytes, &picture) != S_OK || !picture) {
        *reason = "cannot be decoded";
        return nullptr;
    }
    const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    SIZE whole {0, 0};
    GetPictureSize(picture.get(), memory, &whole);
    const INT first = firstMargin < 0 ? 0 : firstMargin;
    const INT second = secondMargin < 0 ? 0 : secondMargin;
    // Margins come off both sides: a picture of 100 x 40 with margins 3 and 5 gives 94 x 30, taken
    // from (3, 5) to (97, 35).
    const LONG width = whole.cx - 2 * first;
    const LONG height = whole.cy - 2 * second;
    HBITMAP bitmap = nullptr;
    if (whole.cx == 0 || whole.cy == 0) {
        *reason = "has no pixels";
    } else if (width <= 0 || height <= 0) {
        *reason = "margins leave no picture";
    } else {
        // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
        // compatible with it would be monochrome too.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        if (!bitmap) {
            *reason = "no bitmap could be made";
        } else {
            const HGDIOBJ previous = SelectObject(memory, bitmap);
            const CKvRect to(0, 0, width, height);
            const CKvRect from(first, second, whole.cx - first, whole.cy - second);
            RenderPicture(picture.get(), memory, &to, &from);
            SelectObject(memory, previous);
            // CKvBufferedImage::GetPixel reads this size back to check its coordinates.
            SetBitmapDimensionEx(bitmap, width, height, nullptr);
            *size = SIZE {width, height};
        }
    }
    DeleteDC(memory);
    DeleteDC(screen);
    return bitmap;
}

CKvBmpCache* GetBmpCache()
{
    if (!g_bmpCache)
        g_bmpCache = new CKvBmpCache();
    return g_bmpCache;
}

CKvBmpCache* PeekBmpCache()
{
    return g_bmpCache;
}

void DestroyBmpCache()
{
    // Bitmap handles given out earlier end here; clearing the pointer makes PeekBmpCache answer
    // null afterwards.
    delete g_bmpCache;
    g_bmpCache = nullptr;
}
