#pragma once
// A hash map from UTF-16 text (compared exactly, case-sensitive) to an untyped pointer that the
// map does not own. The bucket count is chosen at construction and never changes: chains grow,
// nothing is rehashed. Enumeration walks the buckets in ascending order and each chain newest
// first.

#include "framework/base/CKvHashMap.h"

#include <string>
#include <string_view>

// Keys compared exactly; the hash starts from the length and takes each unit times 37.
struct KvTextKey {
    using Param = const WCHAR*;
    using Stored = std::u16string;
    static bool Valid(const WCHAR* key) { return key != nullptr; }
    static UINT Hash(const WCHAR* key)
    {
        const std::u16string_view text(key);
        UINT hash = static_cast<UINT>(text.size());
        for (const WCHAR unit : text)
            hash = hash * 37u + unit;
        return hash;
    }
    static bool Equal(const std::u16string& stored, const WCHAR* key) { return stored == key; }
    static std::u16string Store(const WCHAR* key) { return key; }
};

class CKvMapStringToPtr : public CKvHashMap<KvTextKey>, public CKvCloneable {
public:
    // The bucket count of a clone, whatever the source's.
    static constexpr INT kCloneBuckets = 100;

    explicit CKvMapStringToPtr(INT bucketCount);
    ~CKvMapStringToPtr() override;

    using CKvEnumeration::NextElement;
    void NextElement(const WCHAR** key, void** value) override;

    // True and the value when the key is present; false and nullptr otherwise (also for nullptr).
    virtual bool Lookup(const WCHAR* key, void** value) const;
    virtual UINT HashKey(const WCHAR* key) const;
    // kReplaced when the key was present, kAdded when a node was added (key copied),
    // kOutOfMemory when no node could be made, or for a nullptr key (the map is unchanged).
    virtual INT SetAt(const WCHAR* key, void* value);
    // TRUE when an entry was removed (its key freed, the value untouched), FALSE when absent.
    virtual BOOL RemoveKey(const WCHAR* key);
    // Frees every node and key (values untouched); count 0.
    virtual void RemoveAll();

    CKvCloneable* Clone() const override;
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;

protected:
    // Deletes every node and key, and with freeValues every value (KvFree); count 0.
    void DeleteAllNodes(bool freeValues);
};
