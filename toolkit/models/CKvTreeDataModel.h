#pragma once
// The content of a tree: nodes under an invisible root, each with a text, an owned data object,
// an expanded state and a leaf mode. Views register as clients and are told before nodes go away;
// the model never owns its clients.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvClientList.h"
#include "toolkit/models/KvTreeNode.h"

#include <vector>

class CKvTreeDataItem;
class CKvTreeDataModelClient;

class CKvTreeDataModel {
public:
    // Leaf modes of InsertItem.
    static constexpr INT kLeafWhenChildless = 0;
    static constexpr INT kNeverLeaf = 1;
    static constexpr INT kAlwaysLeaf = 2;

    CKvTreeDataModel() = default;
    virtual ~CKvTreeDataModel() = default;
    CKvTreeDataModel(const CKvTreeDataModel&) = delete;
    CKvTreeDataModel& operator=(const CKvTreeDataModel&) = delete;

    virtual KvTreeNode GetRoot();
    // The model takes data; returns the new node.
    virtual KvTreeNode InsertItem(
        KvTreeNode parent, KvTreeNode after, const WCHAR* text, CKvTreeDataItem* data, INT leafMode)
        = 0;
    virtual bool RemoveAll();
    virtual void RemoveItem(KvTreeNode node) = 0;
    virtual KvTreeNode GetPrevSibling(KvTreeNode node) = 0;
    virtual KvTreeNode GetNextSibling(KvTreeNode node) = 0;
    virtual KvTreeNode GetParent(KvTreeNode node) = 0;
    virtual KvTreeNode GetFirstChild(KvTreeNode node) = 0;
    virtual KvTreeNode GetLastChild(KvTreeNode node) = 0;
    virtual INT GetLevel(KvTreeNode node) = 0;
    virtual INT GetCount() = 0;
    virtual void SetExpanded(KvTreeNode node, bool expanded) = 0;
    virtual bool IsExpanded(KvTreeNode node) = 0;
    virtual bool HasChildren(KvTreeNode node) = 0;
    virtual bool IsLeaf(KvTreeNode node);
    virtual CKvTreeDataItem* GetItemData(KvTreeNode node) = 0;
    virtual void SetItemData(KvTreeNode node, CKvTreeDataItem* data) = 0;
    // The stored text; with a buffer, also copies at most length units and a terminator into it
    // (length -1: the whole text, the buffer then holding GetItemTextLength + 1 units).
    virtual const WCHAR* GetItemText(KvTreeNode node, WCHAR* buffer, INT length) = 0;
    virtual INT GetItemTextLength(KvTreeNode node) = 0;
    // The display texts from the root down, joined by separator, in size units; without a buffer
    // a new one of the right size (freed by the caller with KvFree).
    virtual WCHAR* GetItemPath(KvTreeNode node, WCHAR* buffer, INT size, const WCHAR* separator);
    virtual INT GetItemPathLength(KvTreeNode node, const WCHAR* separator);
    // GetItemText bounded by length.
    virtual const WCHAR* GetDisplayText(KvTreeNode node, WCHAR* buffer, INT length);
    virtual INT GetDisplayTextLength(KvTreeNode node);
    virtual CKvTreeDataItem* GetItemObject(KvTreeNode node) = 0;
    virtual void SetItemText(KvTreeNode node, const WCHAR* text);
    virtual void SetSorted(bool sorted);
    virtual bool IsSorted();
    // Whether the node's children are in the model. A model that lists children on demand
    // answers false until it has listed them; every other model answers true.
    virtual bool AreChildrenLoaded(KvTreeNode node);

    void AddClient(CKvTreeDataModelClient* client);
    void RemoveClient(CKvTreeDataModelClient* client);

protected:
    // Derived models call these before they remove nodes.
    void NotifyNodeRemoving(KvTreeNode node);
    void NotifyEmptying();

private:
    bool m_sorted = false;
    KvClientList<CKvTreeDataModelClient> m_clients;
};
