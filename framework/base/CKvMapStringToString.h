#pragma once
// A CKvMapStringToPtr whose values are owned UTF-16 copies (allocated as KvAlloc.h says). Store
// values with SetMapString (TextCopies.h), which frees the value it replaces; the inherited
// SetAt stores the pointer itself, which the map then owns.

#include "framework/base/CKvMapStringToPtr.h"

class CKvMapStringToString : public CKvMapStringToPtr {
public:
    explicit CKvMapStringToString(INT bucketCount);
    ~CKvMapStringToString() override;

    // 0 when the entry was removed (key and value freed), 1 when the key was absent.
    BOOL RemoveKey(const WCHAR* key) override;
    // Frees every node, key and value; count 0.
    void RemoveAll() override;

    // A new map of kCloneBuckets buckets holding copies of every value.
    CKvCloneable* Clone() const override;
    // Unless skip, stores a copy of each of the source's values, freeing the values it replaces.
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;

    // The value stored under key, owned by the map; nullptr when absent or stored as nullptr.
    const WCHAR* GetText(const WCHAR* key) const;
};
