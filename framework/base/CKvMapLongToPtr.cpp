#include "framework/base/CKvMapLongToPtr.h"

#include <new>

CKvMapLongToPtr::CKvMapLongToPtr(INT bucketCount)
    : m_buckets(static_cast<std::size_t>(bucketCount < 1 ? 1 : bucketCount), nullptr)
{
}

CKvMapLongToPtr::~CKvMapLongToPtr()
{
    RemoveAll();
}

UINT CKvMapLongToPtr::HashKey(LONG key) const
{
    return static_cast<UINT>(key) % static_cast<UINT>(m_buckets.size());
}

CKvMapLongToPtr::Node* CKvMapLongToPtr::Find(LONG key) const
{
    for (Node* node = m_buckets[HashKey(key)]; node; node = node->next) {
        if (node->key == key)
            return node;
    }
    return nullptr;
}

bool CKvMapLongToPtr::Lookup(LONG key, void** value) const
{
    const Node* node = Find(key);
    if (value)
        *value = node ? node->value : nullptr;
    return node != nullptr;
}

INT CKvMapLongToPtr::SetAt(LONG key, void* value)
{
    // The whole chain is searched: adding a second node for a key further down the chain would
    // hide the older one until a removal uncovers its stale value again.
    if (Node* node = Find(key)) {
        node->value = value;
        return kReplaced;
    }
    Node*& head = m_buckets[HashKey(key)];
    Node* node = new (std::nothrow) Node {key, value, head};
    if (!node)
        return kOutOfMemory;
    head = node;
    return kAdded;
}

INT CKvMapLongToPtr::RemoveKey(LONG key)
{
    for (Node** link = &m_buckets[HashKey(key)]; *link; link = &(*link)->next) {
        Node* node = *link;
        if (node->key != key)
            continue;
        *link = node->next;
        if (m_enumNode == node)
            m_enumNode = nullptr;
        delete node;
        return 0;
    }
    return 1;
}

void CKvMapLongToPtr::RemoveAll()
{
    for (Node*& head : m_buckets) {
        while (head) {
            Node* next = head->next;
            delete head;
            head = next;
        }
    }
    m_enumBucket = -1;
    m_enumNode = nullptr;
}

CKvEnumeration* CKvMapLongToPtr::Reset()
{
    m_enumBucket = -1;
    m_enumNode = nullptr;
    return this;
}

bool CKvMapLongToPtr::HasMoreElements()
{
    if (m_enumNode && m_enumNode->next)
        return true;
    for (std::size_t bucket = static_cast<std::size_t>(m_enumBucket + 1); bucket < m_buckets.size();
         ++bucket) {
        if (m_buckets[bucket])
            return true;
    }
    return false;
}

void CKvMapLongToPtr::NextLongElement(LONG* key, void** value)
{
    Node* next = m_enumNode ? m_enumNode->next : nullptr;
    while (!next && m_enumBucket + 1 < static_cast<INT>(m_buckets.size())) {
        ++m_enumBucket;
        next = m_buckets[static_cast<std::size_t>(m_enumBucket)];
    }
    if (next)
        m_enumNode = next;
    if (key)
        *key = next ? next->key : -1;
    if (value)
        *value = next ? next->value : nullptr;
}
