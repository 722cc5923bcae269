/*
 * Gives the shared hash map its public form for number keys; the values are never freed here.
 */
#include "framework/base/CKvMapLongToPtr.h"

CKvMapLongToPtr::CKvMapLongToPtr(INT bucketCount)
    : CKvHashMap(bucketCount)
{
}

CKvMapLongToPtr::~CKvMapLongToPtr() = default;

UINT CKvMapLongToPtr::HashKey(LONG key) const
{
    // Key -1 with 100 buckets is 4294967295 % 100, bucket 95.
    return BucketOf(key);
}

bool CKvMapLongToPtr::Lookup(LONG key, void** value) const
{
    return LookupNode(key, value);
}

INT CKvMapLongToPtr::SetAt(LONG key, void* value)
{
    return SetNode(key, value);
}

INT CKvMapLongToPtr::RemoveKey(LONG key)
{
    Node* node = Unlink(key);
    delete node;
    return node ? 0 : 1;
}

void CKvMapLongToPtr::RemoveAll()
{
    DeleteAllNodes(nullptr);
}

void CKvMapLongToPtr::NextLongElement(LONG* key, void** value)
{
    const Node* next = NextNode();
    // -1 can also be a real key, so HasMoreElements is what tells the end.
    if (key)
        *key = next ? next->key : -1;
    if (value)
        *value = next ? next->value : nullptr;
}
