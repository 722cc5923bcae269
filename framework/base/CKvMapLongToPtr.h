#pragma once
// A hash map from a 32-bit number to an untyped pointer that the map does not own; the bucket of
// a key is the key taken as unsigned, modulo the bucket count. Enumerate with NextLongElement.

#include "framework/base/CKvHashMap.h"

struct KvLongKey {
    using Param = LONG;
    using Stored = LONG;
    static bool Valid(LONG) { return true; }
    static UINT Hash(LONG key) { return static_cast<UINT>(key); }
    static bool Equal(LONG stored, LONG key) { return stored == key; }
    static LONG Store(LONG key) { return key; }
};

class CKvMapLongToPtr : public CKvHashMap<KvLongKey> {
public:
    static constexpr INT kDefaultBuckets = 100;

    explicit CKvMapLongToPtr(INT bucketCount = kDefaultBuckets);
    ~CKvMapLongToPtr() override;

    // The next key and value; key -1 and nullptr after the last element.
    void NextLongElement(LONG* key, void** value) override;

    virtual bool Lookup(LONG key, void** value) const;
    virtual UINT HashKey(LONG key) const;
    // kReplaced when the key was present anywhere in its chain (the value is replaced in place),
    // kAdded when a node was added, kOutOfMemory when none could be made.
    virtual INT SetAt(LONG key, void* value);
    // 0 when the key's node was removed, 1 when none was found.
    virtual INT RemoveKey(LONG key);
    virtual void RemoveAll();
};
