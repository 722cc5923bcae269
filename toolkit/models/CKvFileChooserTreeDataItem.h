#pragma once
// The data object of a network node in the file-chooser tree: a copy of the network resource
// description the enumeration gave, so that the node can list its own children later.

#include "framework/base/KvAlloc.h"
#include "platform/fs/Network.h"
#include "toolkit/models/CKvTreeDataItem.h"

class CKvFileChooserTreeDataItem : public CKvTreeDataItem {
public:
    explicit CKvFileChooserTreeDataItem(const NETRESOURCEW& resource);

    // The stored description; its texts point into this item (null where the original had none).
    NETRESOURCEW Resource() const;

private:
    DWORD m_scope;
    DWORD m_type;
    DWORD m_displayType;
    DWORD m_usage;
    KvWideText m_localName;
    KvWideText m_remoteName;
    KvWideText m_comment;
    KvWideText m_provider;
};
