/*
 * Makes heap copies and bounded copies of UTF-16 text, and keeps owned copies in a string map.
 * DuplicateWide supplies the copy that SetMapString hands to the map.
 */
#include "framework/base/TextCopies.h"

#include "framework/base/CKvMapStringToPtr.h"
#include "framework/base/KvAlloc.h"

WCHAR* DuplicateWide(const WCHAR* text)
{
    return text ? KvDuplicateWide(text) : nullptr;
}

WCHAR* DuplicateWideInto(const WCHAR* text, WCHAR** out)
{
    WCHAR* copy = DuplicateWide(text);
    if (out)
        *out = copy;
    return copy;
}

void CopyWideBounded(WCHAR* destination, const WCHAR* source, INT size)
{
    CopyBounded(destination, WideView(source), size);
}

void SetMapString(CKvMapStringToPtr* map, const WCHAR* key, const WCHAR* value)
{
    if (!map || !key)
        return;
    // The copy is made before the old value goes: value may be the stored one.
    WCHAR* copy = DuplicateWide(value);
    // The old pointer is fetched before SetAt replaces it, and freed only once the new one is
    // stored.
    void* old = nullptr;
    map->Lookup(key, &old);
    if (map->SetAt(key, copy) == CKvMapStringToPtr::kOutOfMemory) {
        KvFree(copy);
        return;
    }
    KvFree(old);
}
