/*
 * Finds, inserts and removes the values of an ordered sequence through a tree whose nodes cache
 * the summed size and the leaf count of their children. Searches by key or ordinal go down,
 * comparing against running sums; offset and ordinal queries go up through the parents, adding
 * what lies before. Insertions end in InsertAt, which allocates spare nodes first, then splits
 * full nodes and refreshes the sums up to the root. Range removal empties slots, then packs the
 * child array and recomputes. The searches rely on the cached sums, so a size changed below must
 * be followed by UpdateUpward.
 */
#pragma once
// An interior node of the size map with at most FanOut children, filled from the front. The root
// is a node that never changes identity: when it fills, the tree grows one level below it.
// Removal never merges nodes, but a node emptied by a removal is deleted, so every node below the
// root holds at least one leaf.

#include "toolkit/controls/CKvSizeMapBase.h"
#include "toolkit/controls/CKvSizeMapHolder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

// Parent and child are linked both ways: the slot in the node and m_parent in the child. Code that
// relinks an element has to change both, because walks down use the slots while offsets,
// neighbours and sum updates use m_parent.
template <class Key, class Value, int FanOut>
class CKvSizeMapNode final : public CKvSizeMapBase<Key, Value> {
    static_assert(FanOut >= 3, "a split must leave both halves non-empty");

public:
    using Base = CKvSizeMapBase<Key, Value>;
    using Holder = CKvSizeMapHolder<Key, Value>;

    CKvSizeMapNode() = default;
    ~CKvSizeMapNode() override;

    Key UpdateSize() override;
    int GetLeafCount() const override { return m_leafCount; }
    Key GetOffsetOf(Key start, const Base* child, const Base* stop) const override;
    int GetOrdinalOf(int start, const Base* child, const Base* stop) const override;
    Value* GetAt(int ordinal) override;
    int GetCapacity() const override { return FanOut; }
    Holder* GetNextLeaf(const Base* child) override;
    Holder* GetPrevLeaf(const Base* child) override;
    Holder* GetFirstLeaf() override;
    Holder* GetLastLeaf() override;
    // A null `ref` inserts at the start for InsertAfter and at the end for InsertBefore; a `ref`
    // that is not a child appends. When allocating the nodes a split needs fails (an exception),
    // nothing has changed and the caller keeps `item`.
    void InsertAfter(Base* item, Base* ref) override;
    void InsertBefore(Base* item, Base* ref) override;
    Holder* InsertValueAfter(Value value, Key size, Base* ref) override;
    Holder* InsertValueBefore(Value value, Key size, Base* ref) override;
    int RemoveChild(Base* child) override;
    void Dump(std::ostream& out, int indent) const override;

    // Places a new holder after the one containing `key`; after the last leaf when none contains
    // it; as the first child of an empty map.
    Holder* InsertValueAt(Key key, Key size, Value value);
    // Deletes the leaves with ordinals first to last - 1, with their values; the range is
    // clipped to the leaves there are.
    void RemoveRange(int first, int last);

    int GetChildCount() const;
    // Null for an index out of range as well as for an empty slot.
    Base* GetChild(int index) const
    {
        return index >= 0 && index < FanOut ? m_children[index] : nullptr;
    }

private:
    Holder* FindWithin(Key& remainder, Key key, unsigned significant) override;

    using SpareNodes = std::vector<std::unique_ptr<CKvSizeMapNode>>;

    int IndexOf(const Base* child) const;
    CKvSizeMapNode* ParentNode() const { return static_cast<CKvSizeMapNode*>(this->m_parent); }
    int NodesNeededToInsert() const;
    void InsertAt(Base* item, int position);
    void InsertAt(Base* item, int position, SpareNodes& spare);
    // Moves `count` children starting at `from` to the end of `target`'s children.
    void MoveChildren(int from, int count, CKvSizeMapNode& target);
    void CloseGaps();
    void RemoveLeaves(int first, int last);
    void DeleteChild(int index);

    // Owned children in sequence order. The loops stop at the first null slot, so a gap would hide
    // the children behind it; splits and range removal open gaps for a moment and close them
    // before the sums are taken.
    std::array<Base*, FanOut> m_children {};
    // Leaves in the whole subtree as of the last UpdateSize, not the number of children.
    int m_leafCount = 0;
};

// Deletes the whole subtree, values included. The base destructor runs after this and takes the
// node itself out of its parent, if it still has one.
template <class Key, class Value, int FanOut> CKvSizeMapNode<Key, Value, FanOut>::~CKvSizeMapNode()
{
    for (int index = 0; index < FanOut; ++index) {
        if (m_children[index])
            DeleteChild(index);
    }
}

// Adds up the sizes and counts the children have stored, without descending. After a change deeper
// down, nodes must therefore be updated from the bottom up, as UpdateUpward does.
template <class Key, class Value, int FanOut> Key CKvSizeMapNode<Key, Value, FanOut>::UpdateSize()
{
    Key size {};
    int leafCount = 0;
    for (const Base* child : m_children) {
        if (!child)
            break;
        size = size + child->GetSize();
        leafCount += child->GetLeafCount();
    }
    this->m_size = size;
    m_leafCount = leafCount;
    return size;
}

// Adds the sizes of the children in front of `child`, then lets the parent do the same for this
// node. With child sizes 3, 4 and 2, the third begins 7 past this node's start. When `stop` is
// this node, its own children still count but its siblings do not. A `child` not found here, null
// included, adds the size of all children.
template <class Key, class Value, int FanOut>
Key CKvSizeMapNode<Key, Value, FanOut>::GetOffsetOf(
    Key start, const Base* child, const Base* stop) const
{
    for (int index = 0; index < FanOut && m_children[index] && m_children[index] != child; ++index)
        start = start + m_children[index]->GetSize();
    if (!this->m_parent || this == stop)
        return start;
    return this->m_parent->GetOffsetOf(start, this, stop);
}

// The same climb as GetOffsetOf, counting leaves in place of sizes.
template <class Key, class Value, int FanOut>
int CKvSizeMapNode<Key, Value, FanOut>::GetOrdinalOf(
    int start, const Base* child, const Base* stop) const
{
    for (int index = 0; index < FanOut && m_children[index] && m_children[index] != child; ++index)
        start += m_children[index]->GetLeafCount();
    if (!this->m_parent || this == stop)
        return start;
    return this->m_parent->GetOrdinalOf(start, this, stop);
}

template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder* CKvSizeMapNode<Key, Value, FanOut>::FindWithin(
    Key& remainder, Key key, unsigned significant)
{
    if (!Base::KeyLiesInside(key, this->m_size, significant))
        return nullptr;
    // End of the children already passed, relative to this node's start.
    Key before {};
    for (Base* child : m_children) {
        if (!child)
            break;
        // An empty child would take the zero key although real rows follow it.
        if (child->GetLeafCount() == 0)
            continue;
        // With child sizes 3 and 4, key 5 is not below 3 but is below 7, so the second child is
        // searched with 2. Key 3 also goes to the second child, with 0. Components that are not
        // significant are subtracted too and may turn negative in the remainder.
        const Key end = before + child->GetSize();
        if (Base::KeyLiesInside(key, end, significant))
            return child->FindWithin(remainder, key - before, significant);
        before = end;
    }
    return nullptr;
}

// Skips whole subtrees by their leaf counts: with counts 3 and 5, ordinal 4 becomes ordinal 1 of
// the second child.
template <class Key, class Value, int FanOut>
Value* CKvSizeMapNode<Key, Value, FanOut>::GetAt(int ordinal)
{
    if (ordinal < 0 || ordinal >= m_leafCount)
        return nullptr;
    for (Base* child : m_children) {
        if (!child)
            break;
        if (ordinal < child->GetLeafCount())
            return child->GetAt(ordinal);
        ordinal -= child->GetLeafCount();
    }
    return nullptr;
}

// The first leaf after `child` in this node or, failing that, after this node in its parent, up to
// the root. A `child` that is not found here skips this node's other children and continues in the
// parent.
template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder*
CKvSizeMapNode<Key, Value, FanOut>::GetNextLeaf(const Base* child)
{
    const int index = IndexOf(child);
    for (int next = index + 1; index < FanOut && next < FanOut && m_children[next]; ++next) {
        if (Holder* leaf = m_children[next]->GetFirstLeaf())
            return leaf;
    }
    return this->m_parent ? this->m_parent->GetNextLeaf(this) : nullptr;
}

template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder*
CKvSizeMapNode<Key, Value, FanOut>::GetPrevLeaf(const Base* child)
{
    const int index = IndexOf(child);
    // The test of `index` matters here: for an element that is not a child it is FanOut, and the
    // loop would otherwise start at the last slot.
    for (int previous = index - 1; index < FanOut && previous >= 0; --previous) {
        if (Holder* leaf = m_children[previous]->GetLastLeaf())
            return leaf;
    }
    return this->m_parent ? this->m_parent->GetPrevLeaf(this) : nullptr;
}

template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder*
CKvSizeMapNode<Key, Value, FanOut>::GetFirstLeaf()
{
    for (Base* child : m_children) {
        if (!child)
            break;
        if (Holder* leaf = child->GetFirstLeaf())
            return leaf;
    }
    return nullptr;
}

// An empty node answers null, so the search moves on to the child before it.
template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder*
CKvSizeMapNode<Key, Value, FanOut>::GetLastLeaf()
{
    for (int index = GetChildCount() - 1; index >= 0; --index) {
        if (Holder* leaf = m_children[index]->GetLastLeaf())
            return leaf;
    }
    return nullptr;
}

// A null `ref` gives index -1 and so position 0; an unknown one gives FanOut, which is turned into
// the end.
template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::InsertAfter(Base* item, Base* ref)
{
    const int index = ref ? IndexOf(ref) : -1;
    InsertAt(item, index == FanOut ? GetChildCount() : index + 1);
}

template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::InsertBefore(Base* item, Base* ref)
{
    const int index = ref ? IndexOf(ref) : FanOut;
    InsertAt(item, index == FanOut ? GetChildCount() : index);
}

// CreatePlaced gives the holder up to the tree once it is linked. If InsertAfter throws, the
// holder has no parent yet, so freeing it leaves the tree alone.
template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder*
CKvSizeMapNode<Key, Value, FanOut>::InsertValueAfter(Value value, Key size, Base* ref)
{
    return Holder::CreatePlaced(value, size, [&](Base* holder) { InsertAfter(holder, ref); });
}

template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder*
CKvSizeMapNode<Key, Value, FanOut>::InsertValueBefore(Value value, Key size, Base* ref)
{
    return Holder::CreatePlaced(value, size, [&](Base* holder) { InsertBefore(holder, ref); });
}

// Shifts the later children one slot left to keep the array packed. It does not delete `child` or
// clear its m_parent.
template <class Key, class Value, int FanOut>
int CKvSizeMapNode<Key, Value, FanOut>::RemoveChild(Base* child)
{
    const int index = IndexOf(child);
    if (index == FanOut)
        return FanOut;
    std::copy(m_children.begin() + index + 1, m_children.end(), m_children.begin() + index);
    m_children[FanOut - 1] = nullptr;
    return index;
}

// Prints each slot, empty ones as NULL. The parent writes the indent before a child's first line,
// so a node indents only its children and its closing line.
template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::Dump(std::ostream& out, int indent) const
{
    out << "node[" << m_leafCount << "," << this->m_size << "](" << std::endl;
    for (const Base* child : m_children) {
        out << std::string(indent + 2, ' ');
        if (child)
            child->Dump(out, indent + 2);
        else
            out << "NULL";
    }
    out << std::string(indent, ' ') << ")" << static_cast<const void*>(this) << std::endl;
}

// The zero key finds the first leaf, so the new value becomes the second; a negative key finds
// none and appends.
template <class Key, class Value, int FanOut>
typename CKvSizeMapNode<Key, Value, FanOut>::Holder*
CKvSizeMapNode<Key, Value, FanOut>::InsertValueAt(Key key, Key size, Value value)
{
    Key remainder {};
    if (Holder* found = this->FindByKey(remainder, key))
        return found->InsertValueAfter(value, size, nullptr);
    if (Holder* last = GetLastLeaf())
        return last->InsertValueAfter(value, size, nullptr);
    return InsertValueBefore(value, size, nullptr);
}

template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::RemoveRange(int first, int last)
{
    RemoveLeaves(std::max(first, 0), std::min(last, m_leafCount));
    // RemoveLeaves has updated this node and those below; the ancestors' sums still include the
    // removed leaves. This node stays even when it is left empty.
    Base::UpdateUpward(this->m_parent);
}

// The first null slot is the count; in a full node the search ends at FanOut, which is right as
// well.
template <class Key, class Value, int FanOut>
int CKvSizeMapNode<Key, Value, FanOut>::GetChildCount() const
{
    return IndexOf(nullptr);
}

template <class Key, class Value, int FanOut>
int CKvSizeMapNode<Key, Value, FanOut>::IndexOf(const Base* child) const
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    return static_cast<int>(found - m_children.begin());
}

// Counts one new node for each full node from here up, and two when the root is full too. A full
// node directly under a full root needs 3; a node with a free slot needs 0.
template <class Key, class Value, int FanOut>
int CKvSizeMapNode<Key, Value, FanOut>::NodesNeededToInsert() const
{
    int needed = 0;
    for (const CKvSizeMapNode* node = this; node->GetChildCount() == FanOut;
         node = node->ParentNode()) {
        if (!node->m_parent)
            return needed + 2; // the root keeps its identity and takes two new children
        ++needed;
    }
    return needed;
}

template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::InsertAt(Base* item, int position)
{
    // Every node a cascade of splits needs exists before anything is relinked.
    SpareNodes spare(NodesNeededToInsert());
    for (auto& node : spare)
        node = std::make_unique<CKvSizeMapNode>();
    InsertAt(item, position, spare);
}

// Allocates nothing, so a split cannot stop halfway. `position` is between 0 and the child count
// and refers to the children before any split.
template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::InsertAt(Base* item, int position, SpareNodes& spare)
{
    const int count = GetChildCount();
    if (count < FanOut) {
        // Copies from the back because the ranges overlap; a forward copy would overwrite children
        // not yet moved.
        std::copy_backward(m_children.begin() + position, m_children.begin() + count,
            m_children.begin() + count + 1);
        m_children[position] = item;
        item->m_parent = this;
        Base::UpdateUpward(this);
        return;
    }
    // Appending keeps the left part full but one, so filling a map row by row wastes little.
    const int split = position > FanOut - 2 ? FanOut - 1 : FanOut / 2;
    auto takeSpare = [&spare] {
        CKvSizeMapNode* node = spare.back().release();
        spare.pop_back();
        return node;
    };
    if (this->m_parent) {
        // The new node takes the front part and this node keeps the rest, so `left` goes in just
        // before this node.
        CKvSizeMapNode* left = takeSpare();
        MoveChildren(0, split, *left);
        // The front slots are null now, and UpdateSize would stop at the first one and report an
        // empty node.
        CloseGaps();
        left->UpdateSize();
        UpdateSize();
        CKvSizeMapNode* parent = ParentNode();
        // Both halves have their sums by now, since this call adds them up in the parent. The
        // parent may split as well and move this node under another one; m_parent follows, so the
        // insertion below still updates the right ancestors.
        parent->InsertAt(left, parent->IndexOf(this), spare);
        // With FanOut 8, position 6 splits at 4 and lands at 2 in this node; position 8 splits at
        // 7 and lands at 1. Either half has a free slot, so no further split follows.
        if (position < split)
            left->InsertAt(item, position, spare);
        else
            InsertAt(item, position - split, spare);
        return;
    }
    // The root has no parent to take a sibling, so its children move down into two new nodes. Its
    // own sums are refreshed when the insertion below updates upward.
    CKvSizeMapNode* left = takeSpare();
    CKvSizeMapNode* right = takeSpare();
    MoveChildren(0, split, *left);
    MoveChildren(split, FanOut - split, *right);
    m_children.fill(nullptr);
    m_children[0] = left;
    m_children[1] = right;
    left->m_parent = this;
    right->m_parent = this;
    left->UpdateSize();
    right->UpdateSize();
    if (position < split)
        left->InsertAt(item, position, spare);
    else
        right->InsertAt(item, position - split, spare);
}

// Leaves null slots behind and updates no sums; the caller closes the gaps and recomputes both
// nodes.
template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::MoveChildren(int from, int count, CKvSizeMapNode& target)
{
    int to = target.GetChildCount();
    for (int index = from; index < from + count; ++index) {
        target.m_children[to++] = m_children[index];
        m_children[index]->m_parent = &target;
        m_children[index] = nullptr;
    }
}

// Must keep the order of the children, which is the order of the sequence: null, null, C, D
// becomes C, D, null, null.
template <class Key, class Value, int FanOut> void CKvSizeMapNode<Key, Value, FanOut>::CloseGaps()
{
    std::stable_partition(
        m_children.begin(), m_children.end(), [](const Base* child) { return child != nullptr; });
}

// Ordinals count from this node's first leaf. Removing 2 to 6 from children with 3, 2 and 4 leaves
// cuts the last leaf of the first, deletes the second whole and cuts the first leaf of the third.
template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::RemoveLeaves(int first, int last)
{
    if (first >= last)
        return;
    int childStart = 0;
    const int count = GetChildCount();
    // Deleted children leave null slots until the loop ends, so `index` and `count` stay valid,
    // and the child bounds keep referring to the ordinals before the removal.
    for (int index = 0; index < count; ++index) {
        Base* child = m_children[index];
        const int childEnd = childStart + child->GetLeafCount();
        const int from = std::max(first, childStart);
        const int to = std::min(last, childEnd);
        if (from < to) {
            if (from == childStart && to == childEnd) {
                DeleteChild(index);
            } else {
                // Only a node holds more than one leaf, so only a node is cut partly.
                auto* node = static_cast<CKvSizeMapNode*>(child);
                node->RemoveLeaves(from - childStart, to - childStart);
                if (node->m_leafCount == 0)
                    DeleteChild(index);
            }
        }
        childStart = childEnd;
    }
    // Packing comes first, because UpdateSize stops at the first null slot.
    CloseGaps();
    UpdateSize();
}

// Leaves a null slot and old sums behind. With m_parent cleared, the child's destructor also skips
// its upward update, so the caller recomputes once for all deletions.
template <class Key, class Value, int FanOut>
void CKvSizeMapNode<Key, Value, FanOut>::DeleteChild(int index)
{
    // Detached first, so the child's destructor does not shift this array under the caller.
    Base* child = m_children[index];
    m_children[index] = nullptr;
    child->m_parent = nullptr;
    delete child;
}
