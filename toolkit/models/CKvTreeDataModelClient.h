#pragma once
// A view of a tree model, told before nodes go away so that it drops every reference it keeps
// into them.

#include "toolkit/models/KvTreeNode.h"

class CKvTreeDataModel;

class CKvTreeDataModelClient {
public:
    virtual ~CKvTreeDataModelClient() = default;
    // node and its whole subtree are about to be removed.
    virtual void NodeRemoving(CKvTreeDataModel* model, KvTreeNode node) = 0;
    // Every node under the root is about to be removed.
    virtual void ModelEmptying(CKvTreeDataModel* model) = 0;
};
