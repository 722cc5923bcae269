/*
 * Holds what tree models share: paths built over the parent chain, a stored sorted flag, plain
 * defaults and the passing on of removal notices to clients. GetItemPath and GetItemPathLength
 * both climb through GetParent and use the display text, so a derived model alters its paths by
 * overriding the display methods. The two must stay in step, because the length sizes the buffer
 * that GetItemPath allocates.
 */
#include "toolkit/models/CKvTreeDataModel.h"

#include "framework/base/KvAlloc.h"
#include "toolkit/models/CKvTreeDataModelClient.h"

#include <algorithm>

KvTreeNode CKvTreeDataModel::GetRoot()
{
    return nullptr;
}

bool CKvTreeDataModel::RemoveAll()
{
    return false;
}

bool CKvTreeDataModel::IsLeaf(KvTreeNode node)
{
    return !HasChildren(node);
}

WCHAR* CKvTreeDataModel::GetItemPath(
    KvTreeNode node, WCHAR* buffer, INT size, const WCHAR* separator)
{
    if (!buffer) {
        size = GetItemPathLength(node, separator) + 1;
        buffer = KvAllocWide(static_cast<std::size_t>(size));
        if (!buffer)
            return nullptr;
    }
    if (size < 1)
        return buffer;
    buffer[0] = 0;
    // The ancestors are written first into the same buffer, which is not null here, so the inner
    // calls never allocate.
    if (const KvTreeNode parent = node ? GetParent(node) : nullptr)
        GetItemPath(parent, buffer, size, separator);
    INT length = static_cast<INT>(WideLength(buffer));
    const INT separatorLength = static_cast<INT>(WideLength(separator));
    // A separator follows only a non-empty prefix, and only if it fits whole with its terminator:
    // after "ab", a one-unit separator needs a size of at least 4.
    if (length > 0 && separatorLength > 0 && length + separatorLength + 1 <= size) {
        std::copy_n(separator, separatorLength + 1, buffer + length);
        length += separatorLength;
    }
    const INT displayLength = GetDisplayTextLength(node);
    // A text that does not fit is left out whole instead of being cut: 4 units after a prefix of 3
    // need a size of at least 8.
    if (length + displayLength < size)
        GetDisplayText(node, buffer + length, displayLength);
    return buffer;
}

INT CKvTreeDataModel::GetItemPathLength(KvTreeNode node, const WCHAR* separator)
{
    const KvTreeNode parent = node ? GetParent(node) : nullptr;
    INT length = parent ? GetItemPathLength(parent, separator) : 0;
    const INT separatorLength = static_cast<INT>(WideLength(separator));
    // Counted at every level, also where GetItemPath writes none, so the result is an upper bound.
    // With an empty root text, "a" below it, "b" below that and a one-unit separator it gives 5,
    // while the path takes 3 units.
    if (separatorLength > 0)
        length += separatorLength;
    return length + GetDisplayTextLength(node);
}

const WCHAR* CKvTreeDataModel::GetDisplayText(KvTreeNode node, WCHAR* buffer, INT length)
{
    return GetItemText(node, buffer, length);
}

INT CKvTreeDataModel::GetDisplayTextLength(KvTreeNode node)
{
    return GetItemTextLength(node);
}

void CKvTreeDataModel::SetItemText(KvTreeNode, const WCHAR*)
{
}

void CKvTreeDataModel::SetSorted(bool sorted)
{
    m_sorted = sorted;
}

bool CKvTreeDataModel::IsSorted()
{
    return m_sorted;
}

bool CKvTreeDataModel::AreChildrenLoaded(KvTreeNode)
{
    return true;
}

void CKvTreeDataModel::AddClient(CKvTreeDataModelClient* client)
{
    m_clients.Add(client);
}

void CKvTreeDataModel::RemoveClient(CKvTreeDataModelClient* client)
{
    m_clients.Remove(client);
}

void CKvTreeDataModel::NotifyNodeRemoving(KvTreeNode node)
{
    m_clients.Notify([&](CKvTreeDataModelClient& client) { client.NodeRemoving(this, node); });
}

void CKvTreeDataModel::NotifyEmptying()
{
    m_clients.Notify([&](CKvTreeDataModelClient& client) { client.ModelEmptying(this); });
}
