#pragma once
// A hash map from a 32-bit number to an untyped pointer that the map does not own; the bucket of
// a key is the key taken as unsigned, modulo the bucket count. Enumerate with NextLongElement.

#include "framework/base/CKvEnumeration.h"

#include <vector>

class CKvMapLongToPtr : public CKvEnumeration {
public:
    static constexpr INT kAdded = 0;
    static constexpr INT kOutOfMemory = 1;
    static constexpr INT kReplaced = 2;
    static constexpr INT kDefaultBuckets = 100;

    explicit CKvMapLongToPtr(INT bucketCount = kDefaultBuckets);
    ~CKvMapLongToPtr() override;
    CKvMapLongToPtr(const CKvMapLongToPtr&) = delete;
    CKvMapLongToPtr& operator=(const CKvMapLongToPtr&) = delete;

    bool HasMoreElements() override;
    // The next key and value; key -1 and nullptr after the last element.
    void NextLongElement(LONG* key, void** value) override;
    CKvEnumeration* Reset() override;

    virtual bool Lookup(LONG key, void** value) const;
    virtual UINT HashKey(LONG key) const;
    // kReplaced when the key was present anywhere in its chain (the value is replaced in place),
    // kAdded when a node was added, kOutOfMemory when none could be made.
    virtual INT SetAt(LONG key, void* value);
    // 0 when the key's node was removed, 1 when none was found.
    virtual INT RemoveKey(LONG key);
    virtual void RemoveAll();

private:
    struct Node {
        LONG key;
        void* value;
        Node* next;
    };

    Node* Find(LONG key) const;

    std::vector<Node*> m_buckets;
    INT m_enumBucket = -1;
    Node* m_enumNode = nullptr;
};
