#include "framework/base/CKvMapStringToPtr.h"

#include "framework/base/KvAlloc.h"

#include <new>

CKvMapStringToPtr::CKvMapStringToPtr(INT bucketCount)
    : m_buckets(static_cast<std::size_t>(bucketCount < 1 ? 1 : bucketCount), nullptr)
{
}

CKvMapStringToPtr::~CKvMapStringToPtr()
{
    DeleteAllNodes(false);
}

UINT CKvMapStringToPtr::HashKey(const WCHAR* key) const
{
    const std::u16string_view text = WideView(key);
    UINT hash = static_cast<UINT>(text.size());
    for (const WCHAR unit : text)
        hash = hash * 37u + unit;
    return hash % static_cast<UINT>(m_buckets.size());
}

CKvMapStringToPtr::Node* CKvMapStringToPtr::Find(const WCHAR* key) const
{
    if (!key)
        return nullptr;
    const std::u16string_view wanted(key);
    for (Node* node = m_buckets[HashKey(key)]; node; node = node->next) {
        if (node->key == wanted)
            return node;
    }
    return nullptr;
}

bool CKvMapStringToPtr::Lookup(const WCHAR* key, void** value) const
{
    const Node* node = Find(key);
    if (value)
        *value = node ? node->value : nullptr;
    return node != nullptr;
}

INT CKvMapStringToPtr::SetAt(const WCHAR* key, void* value)
{
    if (!key)
        return kOutOfMemory;
    if (Node* node = Find(key)) {
        node->value = value;
        return kReplaced;
    }
    Node* node = new (std::nothrow) Node {{}, value, nullptr};
    if (!node)
        return kOutOfMemory;
    try {
        node->key = key;
    } catch (const std::bad_alloc&) {
        delete node;
        return kOutOfMemory;
    }
    Node*& head = m_buckets[HashKey(key)];
    node->next = head;
    head = node;
    ++m_count;
    return kAdded;
}

CKvMapStringToPtr::Node* CKvMapStringToPtr::Unlink(const WCHAR* key)
{
    if (!key)
        return nullptr;
    const std::u16string_view wanted(key);
    for (Node** link = &m_buckets[HashKey(key)]; *link; link = &(*link)->next) {
        Node* node = *link;
        if (node->key != wanted)
            continue;
        *link = node->next;
        if (m_enumNode == node)
            m_enumNode = nullptr; // the enumeration is invalid now; never leave it dangling
        --m_count;
        return node;
    }
    return nullptr;
}

BOOL CKvMapStringToPtr::RemoveKey(const WCHAR* key)
{
    Node* node = Unlink(key);
    delete node;
    return node ? TRUE : FALSE;
}

void CKvMapStringToPtr::DeleteAllNodes(bool freeValues)
{
    for (Node*& head : m_buckets) {
        while (head) {
            Node* next = head->next;
            if (freeValues)
                KvFree(head->value);
            delete head;
            head = next;
        }
    }
    m_count = 0;
    m_enumBucket = -1;
    m_enumNode = nullptr;
}

void CKvMapStringToPtr::RemoveAll()
{
    DeleteAllNodes(false);
}

CKvEnumeration* CKvMapStringToPtr::Reset()
{
    m_enumBucket = -1;
    m_enumNode = nullptr;
    return this;
}

bool CKvMapStringToPtr::HasMoreElements()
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

void CKvMapStringToPtr::NextElement(const WCHAR** key, void** value)
{
    Node* next = m_enumNode ? m_enumNode->next : nullptr;
    while (!next && m_enumBucket + 1 < static_cast<INT>(m_buckets.size())) {
        ++m_enumBucket;
        next = m_buckets[static_cast<std::size_t>(m_enumBucket)];
    }
    if (next)
        m_enumNode = next;
    if (key)
        *key = next ? next->key.c_str() : nullptr;
    if (value)
        *value = next ? next->value : nullptr;
}

CKvCloneable* CKvMapStringToPtr::Clone() const
{
    auto* copy = new (std::nothrow) CKvMapStringToPtr(kCloneBuckets);
    if (copy)
        copy->CopyFrom(this, true, false);
    return copy;
}

void CKvMapStringToPtr::CopyFrom(const CKvCloneable* source, bool, bool skip)
{
    const auto* map = dynamic_cast<const CKvMapStringToPtr*>(source);
    if (skip || !map || map == this)
        return;
    for (const Node* head : map->m_buckets) {
        for (const Node* node = head; node; node = node->next)
            SetAt(node->key.c_str(), node->value);
    }
}
