/*
 * Keeps owned text values in a pointer map. Base-class helpers find, unlink and delete nodes,
 * while this class frees the values or stores copies through SetMapString.
 */
#include "framework/base/CKvMapStringToString.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"

#include <new>

CKvMapStringToString::CKvMapStringToString(INT bucketCount)
    : CKvMapStringToPtr(bucketCount)
{
}

CKvMapStringToString::~CKvMapStringToString()
{
    // Done here as well as in RemoveAll, because the values belong to this class.
    DeleteAllNodes(true);
}

BOOL CKvMapStringToString::RemoveKey(const WCHAR* key)
{
    Node* node = Unlink(key);
    if (!node)
        return 1;
    KvFree(node->value);
    delete node;
    return 0;
}

void CKvMapStringToString::RemoveAll()
{
    DeleteAllNodes(true);
}

CKvCloneable* CKvMapStringToString::Clone() const
{
    auto* copy = new (std::nothrow) CKvMapStringToString(kCloneBuckets);
    if (copy)
        copy->CopyFrom(this, true, false);
    return copy;
}

void CKvMapStringToString::CopyFrom(const CKvCloneable* source, bool, bool skip)
{
    // Accepts a plain pointer map too, so its values must be terminated UTF-16 text.
    const auto* map = dynamic_cast<const CKvMapStringToPtr*>(source);
    if (skip || !map || map == this)
        return;
    for (const Node* head : map->Buckets()) {
        for (const Node* node = head; node; node = node->next)
            SetMapString(this, node->key.c_str(), static_cast<const WCHAR*>(node->value));
    }
}

const WCHAR* CKvMapStringToString::GetText(const WCHAR* key) const
{
    // Stays nullptr when Lookup finds nothing to write.
    void* value = nullptr;
    Lookup(key, &value);
    return static_cast<const WCHAR*>(value);
}
