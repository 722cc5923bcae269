#pragma once
// A hash map from UTF-16 text (compared exactly, case-sensitive) to an untyped pointer that the
// map does not own. The bucket count is chosen at construction and never changes: chains grow,
// nothing is rehashed. Enumeration walks the buckets in ascending order and each chain newest
// first.

#include "framework/base/CKvEnumeration.h"

#include <string>
#include <vector>

class CKvMapStringToPtr : public CKvEnumeration, public CKvCloneable {
public:
    // SetAt results.
    static constexpr INT kAdded = 0;
    static constexpr INT kOutOfMemory = 1;
    static constexpr INT kReplaced = 2;
    // The bucket count of a clone, whatever the source's.
    static constexpr INT kCloneBuckets = 100;

    explicit CKvMapStringToPtr(INT bucketCount);
    ~CKvMapStringToPtr() override;
    CKvMapStringToPtr(const CKvMapStringToPtr&) = delete;
    CKvMapStringToPtr& operator=(const CKvMapStringToPtr&) = delete;

    bool HasMoreElements() override;
    using CKvEnumeration::NextElement;
    void NextElement(const WCHAR** key, void** value) override;
    CKvEnumeration* Reset() override;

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

    INT GetCount() const { return m_count; }
    INT GetBucketCount() const { return static_cast<INT>(m_buckets.size()); }

    struct Node {
        std::u16string key;
        void* value;
        Node* next;
    };
    // The bucket heads, for copying without disturbing the source's enumeration.
    const std::vector<Node*>& Buckets() const { return m_buckets; }

protected:
    // Unlinks and returns the node of the key, nullptr when absent; the caller deletes it.
    Node* Unlink(const WCHAR* key);
    void DeleteAllNodes(bool freeValues);

private:
    Node* Find(const WCHAR* key) const;

    std::vector<Node*> m_buckets;
    INT m_count = 0;
    INT m_enumBucket = -1;
    Node* m_enumNode = nullptr;
};
