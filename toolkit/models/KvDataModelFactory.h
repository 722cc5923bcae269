#pragma once
// Models made by the name a skin gives in a component's "dataModel" attribute, with the text of
// its "dataModelParam" attribute.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvCreatorRegistry.h"

class CKvListDataModel;
class CKvTreeDataModel;

// A list model or a tree model (at most one is set); the caller owns it.
struct KvDataModel {
    CKvListDataModel* list = nullptr;
    CKvTreeDataModel* tree = nullptr;

    explicit operator bool() const { return list || tree; }
};

using KvDataModelCreator = KvDataModel (*)(const WCHAR* name, const WCHAR* parameter);

// "BasicListDataModel" (parameter "capacity,step"; 100 and 50 for what does not parse, values
// below 1 raised to 1) "BasicTreeDataModel" and "FileChooserTreeDataModel" are built in; any other
// name goes to the creator registered under it. Nothing for no name or an unknown one.
KvDataModel CreateDataModel(const WCHAR* name, const WCHAR* parameter);

KvCreatorRegistry<KvDataModelCreator>& DataModelRegistry();
