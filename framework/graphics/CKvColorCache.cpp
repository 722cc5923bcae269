/*
 * Maps text keys to shared colours, so that requests with the same key get the same object and its
 * one brush. A getter looks its key up first; on a miss GetColor builds the colour, stores it and
 * counts the caller in. Known names and colour texts are turned into values here and end in that
 * same path. The free functions work on one cache, made on first use, which owns the colours until
 * DestroyColorCache.
 */
#include "framework/graphics/CKvColorCache.h"

#include "framework/graphics/CKvColor.h"
#include "platform/base/WideFormat.h"

#include <memory>

namespace {

// Made on first use, deleted only by its destroy operation: never by the exit's static
// destructors, which would run in no fixed order.
CKvColorCache* g_colorCache = nullptr;

int HexDigit(WCHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Only text is folded to upper case, so name must be given in upper case. A shorter text fails at
// its terminator, and the last test rejects a longer one, such as REDDISH for RED.
bool SameNameIgnoringCase(const WCHAR* text, const char* name)
{
    for (; *name; ++text, ++name) {
        WCHAR c = *text;
        if (c >= u'a' && c <= u'z')
            c = WCHAR(c - u'a' + u'A');
        if (c != WCHAR(*name))
            return false;
    }
    return *text == 0;
}

} // namespace

bool ParseColorText(const WCHAR* text, COLORREF* colour)
{
    int fields[3] = {0, 0, 0};
    int read = 0;
    if (text && *text == u'#') {
        const WCHAR* cursor = text + 1;
        for (; read < 3; ++read) {
            int digits = 0;
            int value = 0;
            // One or two digits make a field: "#12F" gives 18 and 15, then the loop ends with blue
            // at 0 and the answer is false.
            for (; digits < 2 && HexDigit(*cursor) >= 0; ++digits, ++cursor)
                value = value * 16 + HexDigit(*cursor);
            if (digits == 0)
                break;
            fields[read] = value;
        }
    }
    *colour = RGB(unsigned(fields[0]), unsigned(fields[1]), unsigned(fields[2]));
    return read == 3;
}

CKvColorCache::CKvColorCache()
    : CKvMapStringToPtr(kBuckets)
{
}

CKvColorCache::~CKvColorCache()
{
    for (Node* head : Buckets())
        for (Node* node = head; node; node = node->next)
            delete static_cast<CKvColor*>(node->value);
    RemoveAll();
}

CKvColor* CKvColorCache::GetColor(const WCHAR* key, INT red, INT green, INT blue)
{
    // Only the low eight bits count, so 256 becomes 0. The made key uses these masked values and
    // so fits seven units and the terminator.
    const COLORREF value = RGB(unsigned(red) & 0xFF, unsigned(green) & 0xFF, unsigned(blue) & 0xFF);
    WCHAR made[8];
    if (!key) {
        swprintf(made, 8, u"#%02X%02X%02X", GetRValue(value), GetGValue(value), GetBValue(value));
        key = made;
    }
    if (CKvColor* found = FindColor(key))
        return found;
    auto colour = std::make_unique<CKvColor>(value);
    // When storing fails, the unique_ptr still owns the colour and deletes it on return.
    if (SetAt(key, colour.get()) == kOutOfMemory)
        return nullptr;
    CKvColor* stored = colour.release();
    stored->AddRef();
    return stored;
}

CKvColor* CKvColorCache::GetColorByText(const WCHAR* text)
{
    if (!text)
        return nullptr;
    if (CKvColor* found = FindColor(text))
        return found;
    COLORREF value = 0;
    // A text that is only partly readable still gets an entry under its own key: "#80" stores
    // RGB(128, 0, 0).
    ParseColorText(text, &value);
    return GetColor(text, GetRValue(value), GetGValue(value), GetBValue(value));
}

CKvColor* CKvColorCache::FindColor(const WCHAR* key)
{
    void* value = nullptr;
    if (!Lookup(key, &value))
        return nullptr;
    auto* colour = static_cast<CKvColor*>(value);
    colour->AddRef();
    return colour;
}

CKvColorCache* GetColorCache()
{
    if (!g_colorCache)
        g_colorCache = new CKvColorCache();
    return g_colorCache;
}

void DestroyColorCache()
{
    // Colours handed out earlier dangle after this; a later getter starts a new cache.
    delete g_colorCache;
    g_colorCache = nullptr;
}

CKvColor* GetColorRGB(INT red, INT green, INT blue, const WCHAR* key)
{
    return GetColorCache()->GetColor(key, red, green, blue);
}

CKvColor* GetColorFromColorRef(COLORREF colour)
{
    return GetColorRGB(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

CKvColor* GetColorByText(const WCHAR* text)
{
    return GetColorCache()->GetColorByText(text);
}

CKvColor* GetColorByName(const WCHAR* name)
{
    if (!name)
        return nullptr;
    struct NamedColour {
        const char* name;
        COLORREF colour;
    };
    // A listed name shares the entry of its value: "red" ends at the key "#FF0000".
    static constexpr NamedColour kNames[] = {
        {"BLACK", RGB(0, 0, 0)},
        {"WHITE", RGB(255, 255, 255)},
        {"RED", RGB(255, 0, 0)},
        {"GREEN", RGB(0, 128, 0)},
        {"BLUE", RGB(0, 0, 255)},
    };
    for (const NamedColour& named : kNames)
        if (SameNameIgnoringCase(name, named.name))
            return GetColorFromColorRef(named.colour);
    return GetColorCache()->FindColor(name);
}
