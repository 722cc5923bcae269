#pragma once
// What a tree tells the objects that follow it. Every operation does nothing unless replaced.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvTreeNode.h"

class CKvTree;

class CKvTreeListener {
public:
    virtual ~CKvTreeListener() = default;
    virtual void TreeSelectionChanged(CKvTree* tree, KvTreeNode previousItem, KvTreeNode newItem);
    virtual void TreeItemClicked(CKvTree* tree, KvTreeNode item, KvTreeNode previousCurrentItem);
    virtual void TreeItemDoubleClicked(CKvTree* tree, KvTreeNode item);
    // Kept for implementers that take it; the tree never calls it.
    virtual void TreeReserved(CKvTree* tree, KvTreeNode item, INT value);
};
