/*
 * Holds the tree as nodes linked by plain pointers to parent, siblings and first and last child,
 * all below one owned root. Resolve turns handles into nodes; a null handle gets a neutral answer
 * or, as a parent, means the root. InsertItem and Unlink keep both link directions and the
 * parent's end pointers in step, and m_count follows the nodes added and deleted.
 */
#include "toolkit/models/CKvBasicTreeDataModel.h"

#include "framework/base/TextCopies.h"

CKvBasicTreeDataModel::CKvBasicTreeDataModel()
    : m_root(std::make_unique<Node>())
{
    m_root->expanded = true;
}

// The links own nothing, so deleting the root alone would leak its subtree.
CKvBasicTreeDataModel::~CKvBasicTreeDataModel()
{
    RemoveChildren(m_root.get());
}

// Apart from the three markers a handle is taken as an address unchecked, so it must be null or a
// live node of this model.
CKvBasicTreeDataModel::Node* CKvBasicTreeDataModel::Resolve(KvTreeNode node) const
{
    if (node == kTreeNodeRoot)
        return m_root.get();
    // The placement markers are never nodes.
    if (node == kTreeNodeFirst || node == kTreeNodeLast)
        return nullptr;
    return reinterpret_cast<Node*>(node);
}

KvTreeNode CKvBasicTreeDataModel::GetRoot()
{
    return Handle(m_root.get());
}

// The node takes over data and deletes it with itself, unless SetItemData has replaced it.
KvTreeNode CKvBasicTreeDataModel::InsertItem(
    KvTreeNode parent, KvTreeNode after, const WCHAR* text, CKvTreeDataItem* data, INT leafMode)
{
    Node* parentNode = parent ? Resolve(parent) : m_root.get();
    if (!parentNode)
        parentNode = m_root.get();
    auto* node = new Node;
    node->text.reset(DuplicateWide(text));
    node->data.reset(data);
    node->leafMode = leafMode;
    node->parent = parentNode;

    Node* previous = nullptr;
    if (after == kTreeNodeFirst) {
        previous = nullptr;
    } else if (after && after != kTreeNodeLast && Resolve(after)
        && Resolve(after)->parent == parentNode) {
        previous = Resolve(after);
    } else {
        previous = parentNode->lastChild;
    }
    // Inserting B behind A in A, C: previous is A, next is C, and both are pointed at B. Where a
    // neighbour is missing, the parent's firstChild or lastChild takes the node instead, so an
    // only child ends up as both.
    Node* next = previous ? previous->nextSibling : parentNode->firstChild;
    node->prevSibling = previous;
    node->nextSibling = next;
    (previous ? previous->nextSibling : parentNode->firstChild) = node;
    (next ? next->prevSibling : parentNode->lastChild) = node;
    ++m_count;
    return Handle(node);
}

// Deletes bottom up without notifying anyone. Unlink moves firstChild on to the next sibling,
// which is what lets the loop end.
void CKvBasicTreeDataModel::RemoveChildren(Node* node)
{
    while (Node* child = node->firstChild) {
        RemoveChildren(child);
        Unlink(child);
        delete child;
        --m_count;
    }
}

// Needs a node with a parent, so never the root. The node's own children stay attached; callers
// remove them first.
void CKvBasicTreeDataModel::Unlink(Node* node)
{
    Node* parent = node->parent;
    (node->prevSibling ? node->prevSibling->nextSibling : parent->firstChild) = node->nextSibling;
    (node->nextSibling ? node->nextSibling->prevSibling : parent->lastChild) = node->prevSibling;
    node->parent = node->prevSibling = node->nextSibling = nullptr;
}

void CKvBasicTreeDataModel::RemoveItem(KvTreeNode handle)
{
    Node* node = handle ? Resolve(handle) : nullptr;
    if (!node)
        return;
    if (node == m_root.get()) {
        NotifyEmptying();
        RemoveChildren(node);
        node->text.reset();
        node->data.reset();
        m_count = 0;
        return;
    }
    // Sent once for the whole subtree, while its links and texts can still be read.
    NotifyNodeRemoving(handle);
    RemoveChildren(node);
    Unlink(node);
    delete node;
    --m_count;
}

bool CKvBasicTreeDataModel::RemoveAll()
{
    RemoveItem(GetRoot());
    ResetRoot();
    return true;
}

// Emptying through RemoveItem leaves the root's expanded state and leaf mode alone; RemoveAll
// restores them here.
void CKvBasicTreeDataModel::ResetRoot()
{
    m_root->expanded = true;
    m_root->leafMode = kLeafWhenChildless;
    m_count = 0;
}

KvTreeNode CKvBasicTreeDataModel::GetPrevSibling(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node ? Handle(node->prevSibling) : nullptr;
}

KvTreeNode CKvBasicTreeDataModel::GetNextSibling(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node ? Handle(node->nextSibling) : nullptr;
}

KvTreeNode CKvBasicTreeDataModel::GetParent(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node ? Handle(node->parent) : nullptr;
}

KvTreeNode CKvBasicTreeDataModel::GetFirstChild(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node ? Handle(node->firstChild) : nullptr;
}

KvTreeNode CKvBasicTreeDataModel::GetLastChild(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node ? Handle(node->lastChild) : nullptr;
}

// Counts the steps up to the root: a child of a top-level node has two nodes above it, so its
// level is 2.
INT CKvBasicTreeDataModel::GetLevel(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    if (!node)
        return -1;
    INT level = 0;
    for (node = node->parent; node; node = node->parent)
        ++level;
    return level;
}

INT CKvBasicTreeDataModel::GetCount()
{
    return m_count;
}

void CKvBasicTreeDataModel::SetExpanded(KvTreeNode handle, bool expanded)
{
    if (Node* node = Resolve(handle))
        node->expanded = expanded;
}

bool CKvBasicTreeDataModel::IsExpanded(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node && node->expanded;
}

bool CKvBasicTreeDataModel::HasChildren(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node && node->firstChild;
}

// An explicit leaf mode wins over the links, so a kNeverLeaf node may have no children and a
// kAlwaysLeaf one may have some.
bool CKvBasicTreeDataModel::IsLeaf(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    if (!node)
        return false;
    if (node->leafMode == kNeverLeaf)
        return false;
    if (node->leafMode == kAlwaysLeaf)
        return true;
    return !node->firstChild;
}

CKvTreeDataItem* CKvBasicTreeDataModel::GetItemData(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node ? node->data.get() : nullptr;
}

void CKvBasicTreeDataModel::SetItemData(KvTreeNode handle, CKvTreeDataItem* data)
{
    Node* node = Resolve(handle);
    if (!node)
        return;
    // The previous object stays its owner's, as the interface promises.
    static_cast<void>(node->data.release());
    node->data.reset(data);
}

const WCHAR* CKvBasicTreeDataModel::GetItemText(KvTreeNode handle, WCHAR* buffer, INT length)
{
    const Node* node = Resolve(handle);
    const WCHAR* text = node ? node->text.get() : nullptr;
    if (buffer) {
        // A negative length means the whole text. One is added for the terminator, so the buffer
        // must hold length + 1 characters.
        if (length < 0)
            length = static_cast<INT>(WideLength(text));
        CopyWideBounded(buffer, text ? text : u"", length + 1);
    }
    return text;
}

INT CKvBasicTreeDataModel::GetItemTextLength(KvTreeNode handle)
{
    const Node* node = Resolve(handle);
    return node ? static_cast<INT>(WideLength(node->text.get())) : 0;
}

CKvTreeDataItem* CKvBasicTreeDataModel::GetItemObject(KvTreeNode handle)
{
    return GetItemData(handle);
}

void CKvBasicTreeDataModel::SetItemText(KvTreeNode handle, const WCHAR* text)
{
    if (Node* node = Resolve(handle))
        node->text.reset(DuplicateWide(text));
}
