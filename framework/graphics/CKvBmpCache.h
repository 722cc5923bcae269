#pragma once
// The process-wide bitmap cache: skin images decoded once per key from the image bytes of the
// loaded skin (read through the "skin" URL) into screen-compatible bitmaps, kept until exit, and
// pictures decoded from bytes in memory. A failure is never cached: the next request tries again,
// and one diagnostic line names the image and the reason.
//
// Pictures from memory (the entries' pictures) are the one kind that a long run adds without end:
// they are kept under a byte budget, and the least recently used ones that no image holds are
// dropped. Skin images are never dropped.

#include "framework/base/CKvMapStringToPtr.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class CKvURL;

class CKvBmpCache : public CKvMapStringToPtr {
public:
    static constexpr INT kBuckets = 500;
    static constexpr INT kReadLimit = 3000000;
    static constexpr int kKeyUnits = 255;
    // Bytes of pictures from memory kept when no image holds them.
    static constexpr std::size_t kMemoryBudget = 16u << 20;

    CKvBmpCache();
    ~CKvBmpCache() override;

    // The bitmap of a skin image with two margins (-1: none); false without one.
    bool GetBitmap(
        const WCHAR* name, INT firstMargin, INT secondMargin, HBITMAP* bitmap, SIZE* size);
    // The bitmap of bytes in memory, cached under key (a key of its own when nullptr).
    bool GetBitmapFromMemory(
        const WCHAR* key, std::span<const std::uint8_t> bytes, HBITMAP* bitmap, SIZE* size);
    // The bitmap cached under key, never read or decoded; nullptr when absent.
    HBITMAP FindBitmap(const WCHAR* key);
    // A new bitmap of the picture with its margins cut off (-1: none); nullptr when the bytes do
    // not decode or the margins leave nothing. The caller owns it.
    static HBITMAP DecodePicture(std::span<const std::uint8_t> bytes, INT firstMargin,
        INT secondMargin, SIZE* size, const char** reason);

    // Whether a skin is loaded (the application shell sets it); nothing is read before.
    void SetSkinSource(bool loaded) { m_hasSkin = loaded; }
    bool HasSkinSource() const { return m_hasSkin; }
    // After start-up: the read buffer is freed and made for each load instead.
    void SetFreeAfterLoad(bool freeAfterLoad);

    // Images register their use of a bitmap, so a picture from memory in use is never dropped.
    void AddUse(HBITMAP bitmap);
    void ReleaseUse(HBITMAP bitmap);
    // Bytes of pictures from memory kept now.
    std::size_t MemoryBytes() const { return m_memoryBytes; }

private:
    struct Entry {
        HBITMAP bitmap = nullptr;
        SIZE size {0, 0};
        bool fromMemory = false;
        int uses = 0;
        std::uint64_t lastUse = 0;
        std::u16string key;
    };

    Entry* Find(const WCHAR* key);
    Entry* Store(const WCHAR* key, HBITMAP bitmap, SIZE size, bool fromMemory);
    void DropUnusedMemoryPictures(const Entry* keep);

    bool m_hasSkin = false;
    bool m_freeAfterLoad = false;
    std::vector<std::uint8_t> m_readBuffer;
    std::unique_ptr<CKvURL> m_skinUrl;
    std::unordered_map<HBITMAP, Entry*> m_byBitmap;
    std::uint64_t m_clock = 0;
    std::uint64_t m_memoryKeys = 0;
    std::size_t m_memoryBytes = 0;
};

CKvBmpCache* GetBmpCache();
// The cache when it exists, never made (images releasing their use at exit).
CKvBmpCache* PeekBmpCache();
void DestroyBmpCache();
