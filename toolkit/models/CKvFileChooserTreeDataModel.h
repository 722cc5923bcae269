#pragma once
// The tree behind folder pickers: the network neighbourhood's top level and the logical drives
// under the root, each folder's subfolders listed the first time the folder is expanded or its
// children are asked for, network containers' resources likewise. A node's label is what the
// tree shows; its name (a drive "C:" or a folder's name) is what its path is built from.
//
// The linking of nodes is the basic tree model's; what a node stands for in the file system is
// kept beside it, by handle.

#include "platform/fs/Network.h"
#include "toolkit/models/CKvBasicTreeDataModel.h"

#include <optional>
#include <unordered_map>

class CKvFileChooserTreeDataModel : public CKvBasicTreeDataModel {
public:
    // Lists the network's top level and the drives; nothing below them is read. Folders list
    // only their subfolders unless foldersOnly is false.
    explicit CKvFileChooserTreeDataModel(bool foldersOnly = true);

    // Only a CKvFileChooserTreeDataItem is kept as data; any other data object is deleted (the
    // caller handed it over). The leaf mode is not used: HasChildren decides.
    KvTreeNode InsertItem(KvTreeNode parent, KvTreeNode after, const WCHAR* text,
        CKvTreeDataItem* data, INT leafMode) override;
    // Removes the node with its subtree; the root is emptied and kept.
    void RemoveItem(KvTreeNode node) override;
    // Both list a collapsed node's children first, when it has none yet.
    KvTreeNode GetFirstChild(KvTreeNode node) override;
    KvTreeNode GetLastChild(KvTreeNode node) override;
    // Stores the flag, then lists the children the first time (after a refresh: again) when the
    // node has some and none were inserted otherwise.
    void SetExpanded(KvTreeNode node, bool expanded) override;
    // Drives and network resources: true without reading anything. Folders: whether they hold
    // something the node would show (a folder, with folders only), asked once and remembered
    // until RefreshTreeNode. Files: false.
    bool HasChildren(KvTreeNode node) override;
    bool IsLeaf(KvTreeNode node) override;
    void SetItemData(KvTreeNode node, CKvTreeDataItem* data) override;
    // The names from the top down, joined by separator (a backslash when null); nodes without a
    // name (the root, network resources) add nothing.
    WCHAR* GetItemPath(KvTreeNode node, WCHAR* buffer, INT size, const WCHAR* separator) override;
    INT GetItemPathLength(KvTreeNode node, const WCHAR* separator) override;
    // The node's name.
    const WCHAR* GetDisplayText(KvTreeNode node, WCHAR* buffer, INT length) override;
    INT GetDisplayTextLength(KvTreeNode node) override;
    // Labels are fixed by the model.
    void SetItemText(KvTreeNode node, const WCHAR* text) override;
    // False until the node was expanded or its children asked for (and again after a refresh):
    // nothing of its folder or network container has been read into the model yet.
    bool AreChildrenLoaded(KvTreeNode node) override;

    // Removes every child of node through the model (so its clients hear of it first) and lists
    // them afresh.
    friend void RefreshTreeNode(CKvFileChooserTreeDataModel* model, KvTreeNode node);

private:
    enum class Kind { FileSystem, Network };

    struct Place {
        KvWideText name;
        Kind kind = Kind::FileSystem;
        DWORD attributes = 0; // 0: not known yet
        std::optional<bool> hasChildren; // a folder's remembered answer
        bool listed = false; // its children were looked for
    };

    KvTreeNode Normal(KvTreeNode node);
    Place* PlaceOf(KvTreeNode node);
    KvTreeNode Append(KvTreeNode parent, const WCHAR* label, const WCHAR* name, Kind kind,
        DWORD attributes, CKvTreeDataItem* data);
    void ListDrives();
    void ListNetwork(KvTreeNode node, const NETRESOURCEW* resource);
    void ListChildren(KvTreeNode node);
    void ListFolder(KvTreeNode node);
    bool FolderShowsSomething(KvTreeNode node);
    // Calls visit for each entry of the node's folder but "." and ".." until it returns false.
    template <class Visit> void ForEachEntry(KvTreeNode node, Visit visit);

    bool m_foldersOnly;
    std::unordered_map<KvTreeNode, Place> m_places;
};
