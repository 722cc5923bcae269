/*
 * Fills a tree with drives, folders, files and network resources, reading a node's children only
 * when they are first needed. Beside the linked nodes of the base class, m_places keeps a place
 * per node with its path part, kind, attributes and reading state; insertion and removal must keep
 * the two in step. SetExpanded starts the reading, also on behalf of GetFirstChild and
 * GetLastChild, and ListChildren then goes to the disk, the network or both. Paths are joined from
 * the names along the parent chain.
 */
#include "toolkit/models/CKvFileChooserTreeDataModel.h"

#include "framework/base/CKvFile.h"
#include "framework/base/PathText.h"
#include "framework/base/TextCopies.h"
#include "platform/base/WinError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/FileApi.h"
#include "toolkit/models/CKvFileChooserTreeDataItem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WCHAR kBackslash[] = u"\\";
constexpr DWORD kDriveStringsSize = 1024;
constexpr DWORD kVolumeLabelSize = 256;
constexpr std::size_t kNetworkBufferBytes = 16384;

bool IsDotName(std::u16string_view name)
{
    return name == u"." || name == u"..";
}

// On ERROR_MORE_DATA length has become the size needed, so one retry with a larger buffer follows.
// An empty answer means that no connection was found, as for a local drive.
std::u16string RemoteNameOf(const std::u16string& drive)
{
    std::vector<WCHAR> remote(MAX_PATH);
    DWORD length = static_cast<DWORD>(remote.size());
    DWORD result = WNetGetConnectionW(drive.c_str(), remote.data(), &length);
    if (result == ERROR_MORE_DATA) {
        remote.resize(length);
        result = WNetGetConnectionW(drive.c_str(), remote.data(), &length);
    }
    return result == NO_ERROR ? std::u16string(remote.data()) : std::u16string();
}

} // namespace

CKvFileChooserTreeDataModel::CKvFileChooserTreeDataModel(bool foldersOnly)
    : m_foldersOnly(foldersOnly)
{
    // Marking the root as listed keeps SetExpanded from reading it; its children are added here,
    // network before drives.
    m_places[GetRoot()].listed = true;
    ListNetwork(GetRoot(), nullptr);
    ListDrives();
}

// The leaf mode is ignored. Data of another type is deleted at once, since the caller has given it
// up, and the node gets none. The fresh place has no name and adds nothing to a path.
KvTreeNode CKvFileChooserTreeDataModel::InsertItem(
    KvTreeNode parent, KvTreeNode after, const WCHAR* text, CKvTreeDataItem* data, INT)
{
    if (data && !dynamic_cast<CKvFileChooserTreeDataItem*>(data)) {
        delete data;
        data = nullptr;
    }
    const KvTreeNode node
        = CKvBasicTreeDataModel::InsertItem(parent, after, text, data, kLeafWhenChildless);
    m_places[node] = Place {};
    return node;
}

void CKvFileChooserTreeDataModel::RemoveItem(KvTreeNode node)
{
    node = Normal(node);
    if (!PlaceOf(node))
        return;
    // Collected before the base class deletes the nodes, as their links are gone afterwards. The
    // list grows while it is walked, hence the index. The base GetFirstChild is used because this
    // class's own would read folders just to delete them.
    std::vector<KvTreeNode> gone {node};
    for (std::size_t index = 0; index < gone.size(); ++index) {
        for (KvTreeNode child = CKvBasicTreeDataModel::GetFirstChild(gone[index]); child;
             child = GetNextSibling(child))
            gone.push_back(child);
    }
    if (node == GetRoot())
        gone.erase(gone.begin()); // emptied, but it stays the root
    CKvBasicTreeDataModel::RemoveItem(node);
    // Erased last, so that places can still be looked up during the removal notification. From
    // here on PlaceOf no longer knows these handles, and calls with them are ignored.
    for (const KvTreeNode removed : gone)
        m_places.erase(removed);
}

// A collapsed node is told to stay collapsed, just to have SetExpanded read its children on first
// use. This may touch the disk or the network.
KvTreeNode CKvFileChooserTreeDataModel::GetFirstChild(KvTreeNode node)
{
    if (!IsExpanded(node))
        SetExpanded(node, false);
    return CKvBasicTreeDataModel::GetFirstChild(node);
}

KvTreeNode CKvFileChooserTreeDataModel::GetLastChild(KvTreeNode node)
{
    if (!IsExpanded(node))
        SetExpanded(node, false);
    return CKvBasicTreeDataModel::GetLastChild(node);
}

void CKvFileChooserTreeDataModel::SetExpanded(KvTreeNode node, bool expanded)
{
    Place* place = PlaceOf(node);
    if (!place)
        return;
    CKvBasicTreeDataModel::SetExpanded(node, expanded);
    if (place->listed)
        return;
    // Set before the reading, so that a nested call does not start it again. It stays set even
    // when nothing was found, until RefreshTreeNode clears it.
    place->listed = true;
    if (!CKvBasicTreeDataModel::GetFirstChild(node) && HasChildren(node))
        ListChildren(node);
}

// Answers as cheaply as the kind allows: network nodes say yes without being asked, and outside
// folders-only mode so does a folder, even an empty one. A node without the directory bit is
// checked on disk.
bool CKvFileChooserTreeDataModel::HasChildren(KvTreeNode node)
{
    node = Normal(node);
    Place* place = PlaceOf(node);
    if (!place)
        return false;
    if (node == GetRoot())
        return CKvBasicTreeDataModel::HasChildren(node);
    if (place->kind == Kind::Network)
        return true;
    // A drive counts as a folder without touching its medium, which may be missing or slow.
    if (GetParent(node) == GetRoot()) {
        place->attributes = FILE_ATTRIBUTE_DIRECTORY;
        return true;
    }
    if (!(place->attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const KvWideText path(GetItemPath(node, nullptr, 0, kBackslash));
        place->attributes = path && DirectoryExists(path.get()) ? FILE_ATTRIBUTE_DIRECTORY
                                                                : FILE_ATTRIBUTE_NORMAL;
        if (place->attributes == FILE_ATTRIBUTE_NORMAL)
            return false;
    }
    if (!m_foldersOnly)
        return true;
    // Trees ask for every painted row; the folder is read once.
    if (!place->hasChildren)
        place->hasChildren = FolderShowsSomething(node);
    return *place->hasChildren;
}

bool CKvFileChooserTreeDataModel::IsLeaf(KvTreeNode node)
{
    // Goes past the basic model's version, which would call a folder a leaf as long as its
    // children have not been read.
    return CKvTreeDataModel::IsLeaf(node);
}

void CKvFileChooserTreeDataModel::SetItemData(KvTreeNode node, CKvTreeDataItem* data)
{
    if (data && !dynamic_cast<CKvFileChooserTreeDataItem*>(data)) {
        delete data;
        data = nullptr;
    }
    if (PlaceOf(node))
        CKvBasicTreeDataModel::SetItemData(node, data);
}

// Without a buffer, size is ignored and the caller gets an allocated one to free. Otherwise size
// includes the terminator.
WCHAR* CKvFileChooserTreeDataModel::GetItemPath(
    KvTreeNode node, WCHAR* buffer, INT size, const WCHAR* separator)
{
    if (!separator)
        separator = kBackslash;
    if (!buffer) {
        size = GetItemPathLength(node, separator) + 1;
        buffer = KvAllocWide(static_cast<std::size_t>(size));
        if (!buffer)
            return nullptr;
    }
    if (size < 1)
        return buffer;
    std::vector<std::u16string_view> names;
    for (KvTreeNode at = Normal(node); at; at = GetParent(at)) {
        if (const Place* place = PlaceOf(at); place && place->name)
            names.push_back(WideView(place->name.get()));
    }
    const std::u16string_view between = WideView(separator);
    std::u16string_view written;
    INT length = 0;
    buffer[0] = 0;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        written = std::u16string_view(buffer, static_cast<std::size_t>(length));
        const bool needsSeparator = length > 0 && !written.ends_with(between);
        const INT partLength
            = static_cast<INT>((needsSeparator ? between.size() : 0) + name->size());
        // With "C:", "Users" and "a" the length runs 2, 8, 10. A buffer of 9 stops at "C:\Users",
        // so a path is cut between names, never within one.
        if (length + partLength >= size)
            break; // the next part no longer fits
        if (needsSeparator)
            std::copy(between.begin(), between.end(), buffer + length);
        std::copy(name->begin(), name->end(), buffer + length + partLength - name->size());
        length += partLength;
        buffer[length] = 0;
    }
    return buffer;
}

// An upper bound, not the exact length: a separator is counted for each name, so "C:\Users\a"
// gives 11 for its 10 characters.
INT CKvFileChooserTreeDataModel::GetItemPathLength(KvTreeNode node, const WCHAR* separator)
{
    const INT separatorLength = static_cast<INT>(WideLength(separator ? separator : kBackslash));
    INT length = 0;
    for (KvTreeNode at = Normal(node); at; at = GetParent(at)) {
        if (const Place* place = PlaceOf(at); place && place->name)
            length += static_cast<INT>(WideLength(place->name.get())) + separatorLength;
    }
    return length;
}

// Gives the path part, such as "C:", not the longer label that GetItemText returns for a drive.
// Listed network nodes have no such part and yield null.
const WCHAR* CKvFileChooserTreeDataModel::GetDisplayText(KvTreeNode node, WCHAR* buffer, INT length)
{
    const Place* place = PlaceOf(node);
    const WCHAR* name = place ? place->name.get() : nullptr;
    if (buffer) {
        if (length < 0)
            length = static_cast<INT>(WideLength(name));
        CopyWideBounded(buffer, name ? name : u"", length + 1);
    }
    return name;
}

INT CKvFileChooserTreeDataModel::GetDisplayTextLength(KvTreeNode node)
{
    const Place* place = PlaceOf(node);
    return place ? static_cast<INT>(WideLength(place->name.get())) : 0;
}

void CKvFileChooserTreeDataModel::SetItemText(KvTreeNode, const WCHAR*)
{
}

bool CKvFileChooserTreeDataModel::AreChildrenLoaded(KvTreeNode node)
{
    const Place* place = PlaceOf(node);
    return !place || place->listed; // no node of this model: nothing to load
}

void RefreshTreeNode(CKvFileChooserTreeDataModel* model, KvTreeNode node)
{
    if (!model)
        return;
    node = model->Normal(node);
    CKvFileChooserTreeDataModel::Place* place = model->PlaceOf(node);
    if (!place)
        return;
    // SetExpanded reads only a node that is not marked as listed and has no children, so both are
    // arranged first. place is used after the erasures, so m_places must keep the addresses of its
    // other entries.
    while (const KvTreeNode child = model->CKvBasicTreeDataModel::GetFirstChild(node))
        model->RemoveItem(child);
    place->hasChildren.reset();
    place->listed = false;
    model->SetExpanded(node, true);
}

KvTreeNode CKvFileChooserTreeDataModel::Normal(KvTreeNode node)
{
    return node == kTreeNodeRoot ? GetRoot() : node;
}

CKvFileChooserTreeDataModel::Place* CKvFileChooserTreeDataModel::PlaceOf(KvTreeNode node)
{
    const auto found = m_places.find(Normal(node));
    return found == m_places.end() ? nullptr : &found->second;
}

// label is what GetItemText returns; name is the part used in paths, null for the network nodes.
KvTreeNode CKvFileChooserTreeDataModel::Append(KvTreeNode parent, const WCHAR* label,
    const WCHAR* name, Kind kind, DWORD attributes, CKvTreeDataItem* data)
{
    const KvTreeNode node = InsertItem(parent, kTreeNodeLast, label, data, kNeverLeaf);
    Place& place = m_places[node];
    place.name.reset(DuplicateWide(name));
    place.kind = kind;
    place.attributes = attributes;
    return node;
}

void CKvFileChooserTreeDataModel::ListDrives()
{
    WCHAR roots[kDriveStringsSize] = {};
    // The result is a run of terminated strings closed by an empty one; a length of at least the
    // buffer size means that it did not fit.
    const DWORD length = GetLogicalDriveStringsW(kDriveStringsSize, roots);
    if (length == 0 || length >= kDriveStringsSize)
        return;
    for (const WCHAR* root = roots; *root; root += WideLength(root) + 1) {
        WCHAR volume[kVolumeLabelSize] = {};
        if (!GetVolumeInformationW(
                root, volume, kVolumeLabelSize, nullptr, nullptr, nullptr, nullptr, 0))
            volume[0] = 0;
        // Cut to "C:" because WNetGetConnectionW takes a device name without the backslash;
        // GetItemPath adds a separator again. A local "C:\" with the volume "Data" gets the label
        // "Data (C:)".
        std::u16string name(root);
        if (name.ends_with(u'\\'))
            name.pop_back();
        std::u16string label(volume);
        const std::u16string remote = RemoteNameOf(name);
        if (!remote.empty()) {
            const KvWideText doubled(DoubleBackslashes(remote.c_str()));
            label = WideView(doubled.get());
        }
        label += u" (" + name + u")";
        Append(GetRoot(), label.c_str(), name.c_str(), Kind::FileSystem, 0, nullptr);
    }
}

void CKvFileChooserTreeDataModel::ListNetwork(KvTreeNode node, const NETRESOURCEW* resource)
{
    if (resource && !(resource->dwUsage & RESOURCEUSAGE_CONTAINER))
        return;
    NETRESOURCEW container = resource ? *resource : NETRESOURCEW {};
    HANDLE enumeration = nullptr;
    if (WNetOpenEnumW(
            RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, resource ? &container : nullptr, &enumeration)
        != NO_ERROR)
        return;
    std::vector<NETRESOURCEW> entries(kNetworkBufferBytes / sizeof(NETRESOURCEW));
    for (;;) {
        // Both are in and out values, so they are set anew each round; 0xFFFFFFFF asks for as many
        // entries as fit.
        DWORD count = 0xFFFFFFFF;
        DWORD size = static_cast<DWORD>(entries.size() * sizeof(NETRESOURCEW));
        if (WNetEnumResourceW(enumeration, &count, entries.data(), &size) != NO_ERROR)
            break;
        // The texts of the entries lie in the buffer that the next round overwrites, so the data
        // item has to copy them.
        for (DWORD index = 0; index < count; ++index) {
            const NETRESOURCEW& entry = entries[index];
            if (entry.lpRemoteName && *entry.lpRemoteName)
                Append(node, entry.lpRemoteName, nullptr, Kind::Network, 0,
                    new CKvFileChooserTreeDataItem(entry));
        }
    }
    WNetCloseEnum(enumeration);
}

void CKvFileChooserTreeDataModel::ListChildren(KvTreeNode node)
{
    const Place* place = PlaceOf(node);
    if (place && place->name)
        ListFolder(node);
    if (const auto* item = dynamic_cast<const CKvFileChooserTreeDataItem*>(GetItemData(node))) {
        const NETRESOURCEW resource = item->Resource();
        ListNetwork(node, &resource);
    }
}

void CKvFileChooserTreeDataModel::ListFolder(KvTreeNode node)
{
    ForEachEntry(node, [&](const WIN32_FIND_DATAW& entry) {
        if (!m_foldersOnly || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            Append(node, entry.cFileName, entry.cFileName, Kind::FileSystem, entry.dwFileAttributes,
                nullptr);
        return true;
    });
}

bool CKvFileChooserTreeDataModel::FolderShowsSomething(KvTreeNode node)
{
    bool found = false;
    ForEachEntry(node, [&](const WIN32_FIND_DATAW& entry) {
        found = !m_foldersOnly || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        // False stops the walk at the first entry that would be listed.
        return !found;
    });
    return found;
}

template <class Visit> void CKvFileChooserTreeDataModel::ForEachEntry(KvTreeNode node, Visit visit)
{
    // The path is allocated to its full length: a bounded one would be cut at a parent folder.
    const KvWideText path(GetItemPath(node, nullptr, 0, kBackslash));
    if (!path)
        return;
    std::u16string pattern(WideView(path.get()));
    // Without the backslash, "C:*.*" would mean the drive's current folder instead of its root.
    if (!pattern.ends_with(u'\\'))
        pattern += u'\\';
    pattern += u"*.*";
    WIN32_FIND_DATAW entry {};
    const HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // continue goes to the loop condition, so the next entry is still fetched.
        if (IsDotName(entry.cFileName))
            continue;
        if (!visit(entry))
            break;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}
