#pragma once
// A view of a list model, told before items go away so that it drops what it keeps of them.

#include "platform/base/WinTypes.h"

class CKvListDataModel;

class CKvListDataModelClient {
public:
    virtual ~CKvListDataModelClient() = default;
    // The item at index is about to be removed; the items behind it then move up by one.
    virtual void ItemRemoving(CKvListDataModel* model, INT index) = 0;
    // Every item is about to be removed.
    virtual void ModelEmptying(CKvListDataModel* model) = 0;
};
