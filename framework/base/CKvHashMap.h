#pragma once
// The hash map behind the framework's maps (CKvMapLongToPtr, CKvMapStringToPtr): keys of one
// kind (the Key type says how they are stored, hashed and compared) to untyped pointers that the
// map does not own. The bucket count is chosen at construction and never changes: chains grow,
// nothing is rehashed. A key is present at most once in its chain. The enumeration walks the
// buckets in ascending order and each chain newest first; removing the node it stands on leaves
// it at the start of the next chain, never dangling.
//
// Key provides: `Param` (the type callers pass), `Stored`, `static bool Valid(Param)`,
// `static UINT Hash(Param)`, `static bool Equal(const Stored&, Param)` and
// `static Stored Store(Param)` (may throw std::bad_alloc).

#include "framework/base/CKvEnumeration.h"

#include <cstddef>
#include <new>
#include <vector>

template <typename Key> class CKvHashMap : public CKvEnumeration {
public:
    using Param = typename Key::Param;

    // SetAt results.
    static constexpr INT kAdded = 0;
    static constexpr INT kOutOfMemory = 1;
    static constexpr INT kReplaced = 2;

    struct Node {
        typename Key::Stored key;
        void* value;
        Node* next;
    };

    explicit CKvHashMap(INT bucketCount)
        : m_buckets(static_cast<std::size_t>(bucketCount < 1 ? 1 : bucketCount), nullptr)
    {
    }
    ~CKvHashMap() override { DeleteAllNodes(nullptr); }
    CKvHashMap(const CKvHashMap&) = delete;
    CKvHashMap& operator=(const CKvHashMap&) = delete;

    bool HasMoreElements() override
    {
        if (m_enumNode && m_enumNode->next)
            return true;
        for (std::size_t bucket = static_cast<std::size_t>(m_enumBucket + 1);
             bucket < m_buckets.size(); ++bucket) {
            if (m_buckets[bucket])
                return true;
        }
        return false;
    }
    CKvEnumeration* Reset() override
    {
        m_enumBucket = -1;
        m_enumNode = nullptr;
        return this;
    }

    INT GetCount() const { return m_count; }
    INT GetBucketCount() const { return static_cast<INT>(m_buckets.size()); }
    // The bucket heads, for copying without disturbing the map's enumeration.
    const std::vector<Node*>& Buckets() const { return m_buckets; }

protected:
    UINT BucketOf(Param key) const { return Key::Hash(key) % static_cast<UINT>(m_buckets.size()); }

    Node* Find(Param key) const
    {
        if (!Key::Valid(key))
            return nullptr;
        for (Node* node = m_buckets[BucketOf(key)]; node; node = node->next) {
            if (Key::Equal(node->key, key))
                return node;
        }
        return nullptr;
    }

    // True and the value when the key is present; false and nullptr otherwise.
    bool LookupNode(Param key, void** value) const
    {
        const Node* node = Find(key);
        if (value)
            *value = node ? node->value : nullptr;
        return node != nullptr;
    }

    // The whole chain is searched first: a second node for a key further down the chain would
    // hide the older one until a removal uncovers its stale value again.
    INT SetNode(Param key, void* value)
    {
        if (!Key::Valid(key))
            return kOutOfMemory;
        if (Node* node = Find(key)) {
            node->value = value;
            return kReplaced;
        }
        Node* node = nullptr;
        try {
            node = new Node {Key::Store(key), value, nullptr};
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        }
        Node*& head = m_buckets[BucketOf(key)];
        node->next = head;
        head = node;
        ++m_count;
        return kAdded;
    }

    // Unlinks and returns the node of the key, nullptr when absent; the caller deletes it.
    Node* Unlink(Param key)
    {
        if (!Key::Valid(key))
            return nullptr;
        for (Node** link = &m_buckets[BucketOf(key)]; *link; link = &(*link)->next) {
            Node* node = *link;
            if (!Key::Equal(node->key, key))
                continue;
            *link = node->next;
            if (m_enumNode == node)
                m_enumNode = nullptr; // the enumeration is invalid now; never leave it dangling
            --m_count;
            return node;
        }
        return nullptr;
    }

    // Deletes every node, handing each value to freeValue first when one is given; count 0.
    void DeleteAllNodes(void (*freeValue)(void*))
    {
        for (Node*& head : m_buckets) {
            while (head) {
                Node* next = head->next;
                if (freeValue)
                    freeValue(head->value);
                delete head;
                head = next;
            }
        }
        m_count = 0;
        m_enumBucket = -1;
        m_enumNode = nullptr;
    }

    // The enumeration's next node, nullptr after the last.
    const Node* NextNode()
    {
        Node* next = m_enumNode ? m_enumNode->next : nullptr;
        while (!next && m_enumBucket + 1 < static_cast<INT>(m_buckets.size())) {
            ++m_enumBucket;
            next = m_buckets[static_cast<std::size_t>(m_enumBucket)];
        }
        if (next)
            m_enumNode = next;
        return next;
    }

private:
    std::vector<Node*> m_buckets;
    INT m_count = 0;
    INT m_enumBucket = -1;
    Node* m_enumNode = nullptr;
};
