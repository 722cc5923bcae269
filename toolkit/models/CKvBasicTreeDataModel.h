#pragma once
// The default tree model: linked nodes under an invisible root that the model owns. A node's
// handle is its address; the root handle stands for the root wherever a node is expected.

#include "framework/base/KvAlloc.h"
#include "toolkit/models/CKvTreeDataItem.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <memory>

class CKvBasicTreeDataModel : public CKvTreeDataModel {
public:
    CKvBasicTreeDataModel();
    ~CKvBasicTreeDataModel() override;

    KvTreeNode GetRoot() override;
    // parent nullptr or the root handle: the root. after kTreeNodeFirst: first child; nullptr,
    // kTreeNodeLast or anything that is not a child of parent: last child; else behind after.
    KvTreeNode InsertItem(KvTreeNode parent, KvTreeNode after, const WCHAR* text,
        CKvTreeDataItem* data, INT leafMode) override;
    bool RemoveAll() override;
    // Removes node with its subtree; the root is emptied and kept.
    void RemoveItem(KvTreeNode node) override;
    KvTreeNode GetPrevSibling(KvTreeNode node) override;
    KvTreeNode GetNextSibling(KvTreeNode node) override;
    KvTreeNode GetParent(KvTreeNode node) override;
    KvTreeNode GetFirstChild(KvTreeNode node) override;
    KvTreeNode GetLastChild(KvTreeNode node) override;
    // Root 0, top-level nodes 1, -1 for no node.
    INT GetLevel(KvTreeNode node) override;
    // The root is not counted.
    INT GetCount() override;
    void SetExpanded(KvTreeNode node, bool expanded) override;
    bool IsExpanded(KvTreeNode node) override;
    bool HasChildren(KvTreeNode node) override;
    bool IsLeaf(KvTreeNode node) override;
    CKvTreeDataItem* GetItemData(KvTreeNode node) override;
    // Replaces the data pointer; the previous object is not deleted.
    void SetItemData(KvTreeNode node, CKvTreeDataItem* data) override;
    const WCHAR* GetItemText(KvTreeNode node, WCHAR* buffer, INT length) override;
    INT GetItemTextLength(KvTreeNode node) override;
    CKvTreeDataItem* GetItemObject(KvTreeNode node) override;
    void SetItemText(KvTreeNode node, const WCHAR* text) override;

private:
    struct Node {
        KvWideText text;
        std::unique_ptr<CKvTreeDataItem> data;
        bool expanded = false;
        INT leafMode = kLeafWhenChildless;
        Node* parent = nullptr;
        Node* firstChild = nullptr;
        Node* lastChild = nullptr;
        Node* prevSibling = nullptr;
        Node* nextSibling = nullptr;
    };

    Node* Resolve(KvTreeNode node) const;
    static KvTreeNode Handle(Node* node) { return reinterpret_cast<KvTreeNode>(node); }
    void RemoveChildren(Node* node);
    void Unlink(Node* node);
    void ResetRoot();

    std::unique_ptr<Node> m_root;
    INT m_count = 0;
};
