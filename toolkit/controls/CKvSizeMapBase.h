#pragma once
// The size map: an ordered sequence of values, each with a size of several components (for the
// multi-line edit: characters, wrapped lines and pixels of one row), kept in a tree whose nodes
// hold the component-wise sums of their subtrees. A cumulative position, in any one component,
// or an ordinal finds its value in one walk from the root, and a size change recomputes one path.
//
// CKvSizeMapBase is every element of the tree, CKvSizeMapNode an interior node and
// CKvSizeMapHolder a leaf holding one value. Key needs a zero default value, component-wise + and
// -, kComponentCount, Component(index) and <<. Value is an owning pointer: a holder deletes its
// value. Children are owned by their node through raw pointers because each element also keeps
// its parent, and deleting an element that still has a parent takes it out of that parent.

#include <ostream>

template <class Key, class Value> class CKvSizeMapHolder;

template <class Key, class Value> class CKvSizeMapBase {
public:
    using Holder = CKvSizeMapHolder<Key, Value>;

    CKvSizeMapBase() = default;
    CKvSizeMapBase(const CKvSizeMapBase&) = delete;
    CKvSizeMapBase& operator=(const CKvSizeMapBase&) = delete;
    virtual ~CKvSizeMapBase();

    // Recomputes the stored size (and leaf count) from the children and returns the size.
    virtual Key UpdateSize() { return m_size; }
    virtual int GetLeafCount() const { return 1; }
    // `start` plus the cumulative position at which `child` begins, walking up to `stop` (or the
    // root when `stop` is null).
    virtual Key GetOffsetOf(
        Key start, const CKvSizeMapBase* child, const CKvSizeMapBase* stop) const;
    virtual int GetOrdinalOf(
        int start, const CKvSizeMapBase* child, const CKvSizeMapBase* stop) const;
    // This element's ordinal below `stop` (or the root), plus `start`.
    int GetOrdinal(const CKvSizeMapBase* stop, int start) const;
    bool Lookup(Key key, Value& value, Key& remainder);
    // The holder whose extent contains `key`, with the key relative to that holder's start in
    // `remainder`; null when no holder contains it or a component is negative.
    Holder* FindByKey(Key& remainder, Key key);
    // The value field of the leaf with that ordinal, or null.
    virtual Value* GetAt(int ordinal) = 0;
    virtual int GetCapacity() const { return 0; }
    virtual Holder* GetNextLeaf(const CKvSizeMapBase*) { return nullptr; }
    virtual Holder* GetPrevLeaf(const CKvSizeMapBase*) { return nullptr; }
    virtual Holder* GetFirstLeaf() = 0;
    virtual Holder* GetLastLeaf() = 0;
    // Takes ownership of `item` and places it beside `ref` (a node: among its children, a null
    // `ref` meaning the end or the start; any other element: beside itself in its parent). An
    // element without a parent has nowhere to place it and deletes it.
    virtual void InsertAfter(CKvSizeMapBase* item, CKvSizeMapBase* ref);
    virtual void InsertBefore(CKvSizeMapBase* item, CKvSizeMapBase* ref);
    // A new holder for `value` placed as above; it owns the value. Null, and the value not
    // taken, when there is nowhere to place it.
    virtual Holder* InsertValueAfter(Value value, Key size, CKvSizeMapBase* ref) = 0;
    virtual Holder* InsertValueBefore(Value value, Key size, CKvSizeMapBase* ref) = 0;
    // Takes `child` out of the children; returns the index it had, or the capacity when it is
    // not a child. Sizes are left for the caller to recompute.
    virtual int RemoveChild(CKvSizeMapBase*) { return GetCapacity(); }
    virtual void Dump(std::ostream& out, int indent) const = 0;

    // UpdateSize on `element` and on each of its ancestors.
    static void UpdateUpward(CKvSizeMapBase* element);

    CKvSizeMapBase* GetParent() const { return m_parent; }
    Key GetSize() const { return m_size; }

protected:
    template <class, class, int> friend class CKvSizeMapNode;

    // The components a lookup selects by: the positive ones of the key it started with. They
    // stay the ones that count while the key is made relative on the way down, so a key that
    // falls exactly on a child's start is not taken for the zero key, and a row whose size is 0
    // in that component never contains it, wherever the tree placed the row.
    static unsigned SignificantComponents(const Key& key);
    // A key lies inside an extent when one of its significant components is below the
    // extent's; the zero key lies inside every extent, so it finds the first row.
    static bool KeyLiesInside(const Key& key, const Key& extent, unsigned significant);
    virtual Holder* FindWithin(Key& remainder, Key key, unsigned significant) = 0;

    CKvSizeMapBase* m_parent = nullptr;
    Key m_size {};
};

template <class Key, class Value> CKvSizeMapBase<Key, Value>::~CKvSizeMapBase()
{
    if (!m_parent)
        return;
    CKvSizeMapBase* parent = m_parent;
    m_parent = nullptr;
    parent->RemoveChild(this);
    UpdateUpward(parent);
}

template <class Key, class Value>
Key CKvSizeMapBase<Key, Value>::GetOffsetOf(
    Key start, const CKvSizeMapBase*, const CKvSizeMapBase* stop) const
{
    if (!m_parent || this == stop)
        return start;
    return m_parent->GetOffsetOf(start, this, stop);
}

template <class Key, class Value>
int CKvSizeMapBase<Key, Value>::GetOrdinalOf(
    int start, const CKvSizeMapBase*, const CKvSizeMapBase* stop) const
{
    if (!m_parent || this == stop)
        return start;
    return m_parent->GetOrdinalOf(start, this, stop);
}

template <class Key, class Value>
int CKvSizeMapBase<Key, Value>::GetOrdinal(const CKvSizeMapBase* stop, int start) const
{
    if (!m_parent || this == stop)
        return start;
    return m_parent->GetOrdinalOf(start, this, stop);
}

template <class Key, class Value>
typename CKvSizeMapBase<Key, Value>::Holder* CKvSizeMapBase<Key, Value>::FindByKey(
    Key& remainder, Key key)
{
    for (int component = 0; component < Key::kComponentCount; ++component) {
        if (key.Component(component) < 0)
            return nullptr;
    }
    return FindWithin(remainder, key, SignificantComponents(key));
}

template <class Key, class Value>
bool CKvSizeMapBase<Key, Value>::Lookup(Key key, Value& value, Key& remainder)
{
    Key offset {};
    Holder* holder = FindByKey(offset, key);
    if (!holder)
        return false;
    value = holder->GetValue();
    remainder = offset;
    return true;
}

template <class Key, class Value>
void CKvSizeMapBase<Key, Value>::InsertAfter(CKvSizeMapBase* item, CKvSizeMapBase*)
{
    if (!m_parent) {
        delete item;
        return;
    }
    m_parent->InsertAfter(item, this);
}

template <class Key, class Value>
void CKvSizeMapBase<Key, Value>::InsertBefore(CKvSizeMapBase* item, CKvSizeMapBase*)
{
    if (!m_parent) {
        delete item;
        return;
    }
    m_parent->InsertBefore(item, this);
}

template <class Key, class Value>
void CKvSizeMapBase<Key, Value>::UpdateUpward(CKvSizeMapBase* element)
{
    for (; element; element = element->m_parent)
        element->UpdateSize();
}

template <class Key, class Value>
unsigned CKvSizeMapBase<Key, Value>::SignificantComponents(const Key& key)
{
    unsigned significant = 0;
    for (int component = 0; component < Key::kComponentCount; ++component) {
        if (key.Component(component) > 0)
            significant |= 1u << component;
    }
    return significant;
}

template <class Key, class Value>
bool CKvSizeMapBase<Key, Value>::KeyLiesInside(
    const Key& key, const Key& extent, unsigned significant)
{
    if (significant == 0)
        return true;
    for (int component = 0; component < Key::kComponentCount; ++component) {
        if ((significant & (1u << component))
            && key.Component(component) < extent.Component(component))
            return true;
    }
    return false;
}
