/*
 * Gives the shared hash map its public form for text keys and adds copying, which duplicates keys
 * but shares the value pointers.
 */
#include "framework/base/CKvMapStringToPtr.h"

#include "framework/base/KvAlloc.h"

#include <new>

CKvMapStringToPtr::CKvMapStringToPtr(INT bucketCount)
    : CKvHashMap(bucketCount)
{
}

CKvMapStringToPtr::~CKvMapStringToPtr() = default;

UINT CKvMapStringToPtr::HashKey(const WCHAR* key) const
{
    // The guard keeps nullptr from the hash, which reads the text. "ab" hashes to (2 * 37 + 97) *
    // 37 + 98 = 6425, bucket 25 of 100.
    return key ? BucketOf(key) : 0;
}

bool CKvMapStringToPtr::Lookup(const WCHAR* key, void** value) const
{
    return LookupNode(key, value);
}

INT CKvMapStringToPtr::SetAt(const WCHAR* key, void* value)
{
    return SetNode(key, value);
}

BOOL CKvMapStringToPtr::RemoveKey(const WCHAR* key)
{
    Node* node = Unlink(key);
    delete node;
    return node ? TRUE : FALSE;
}

void CKvMapStringToPtr::DeleteAllNodes(bool freeValues)
{
    // The qualified name is essential: unqualified, the function pointer would convert to bool and
    // this method would call itself without end.
    CKvHashMap::DeleteAllNodes(freeValues ? &KvFree : nullptr);
}

void CKvMapStringToPtr::RemoveAll()
{
    DeleteAllNodes(false);
}

void CKvMapStringToPtr::NextElement(const WCHAR** key, void** value)
{
    const Node* next = NextNode();
    if (key)
        *key = next ? next->key.c_str() : nullptr;
    if (value)
        *value = next ? next->value : nullptr;
}

CKvCloneable* CKvMapStringToPtr::Clone() const
{
    auto* copy = new (std::nothrow) CKvMapStringToPtr(kCloneBuckets);
    // Both maps now hold the same pointers, so freeing values through one leaves the other's
    // dangling.
    if (copy)
        copy->CopyFrom(this, true, false);
    return copy;
}

void CKvMapStringToPtr::CopyFrom(const CKvCloneable* source, bool, bool skip)
{
    const auto* map = dynamic_cast<const CKvMapStringToPtr*>(source);
    // A null source also fails the cast and is ignored.
    if (skip || !map || map == this)
        return;
    for (const Node* head : map->Buckets()) {
        // This merges: keys found only here stay, and shared keys take the source's value.
        for (const Node* node = head; node; node = node->next)
            SetAt(node->key.c_str(), node->value);
    }
}
