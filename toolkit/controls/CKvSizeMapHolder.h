#pragma once
// A leaf of the size map: one value with its size. The holder owns the value.

#include "toolkit/controls/CKvSizeMapBase.h"

#include <memory>

template <class Key, class Value> class CKvSizeMapHolder final : public CKvSizeMapBase<Key, Value> {
public:
    using Base = CKvSizeMapBase<Key, Value>;

    CKvSizeMapHolder(Value value, Key size)
        : m_value(value)
    {
        this->m_size = size;
    }
    ~CKvSizeMapHolder() override { std::default_delete<std::remove_pointer_t<Value>>()(m_value); }

    Value GetValue() const { return m_value; }
    // The caller runs UpdateUpward afterwards so the ancestors' sums follow.
    void SetSize(Key size) { this->m_size = size; }

    Value* GetAt(int ordinal) override { return ordinal == 0 ? &m_value : nullptr; }
    int GetCapacity() const override { return 1; }
    typename Base::Holder* GetFirstLeaf() override { return this; }
    typename Base::Holder* GetLastLeaf() override { return this; }
    typename Base::Holder* InsertValueAfter(Value value, Key size, Base*) override
    {
        return InsertBeside(value, size, true);
    }
    typename Base::Holder* InsertValueBefore(Value value, Key size, Base*) override
    {
        return InsertBeside(value, size, false);
    }
    void Dump(std::ostream& out, int) const override
    {
        out << "holder[" << this->m_size << "](" << static_cast<const void*>(m_value) << ")"
            << static_cast<const void*>(this) << std::endl;
    }

    // A new holder for `value`, handed to `place` (which links it into a node). When `place`
    // throws, the holder is freed but the value stays the caller's.
    template <class Place> static CKvSizeMapHolder* CreatePlaced(Value value, Key size, Place place)
    {
        std::unique_ptr<CKvSizeMapHolder> holder(new CKvSizeMapHolder(value, size));
        try {
            place(holder.get());
        } catch (...) {
            holder->m_value = nullptr;
            throw;
        }
        return holder.release();
    }

private:
    typename Base::Holder* FindWithin(Key& remainder, Key key, unsigned significant) override
    {
        remainder = key;
        return Base::KeyLiesInside(key, this->m_size, significant) ? this : nullptr;
    }

    CKvSizeMapHolder* InsertBeside(Value value, Key size, bool after)
    {
        Base* parent = this->m_parent;
        if (!parent)
            return nullptr;
        return CreatePlaced(value, size, [&](Base* holder) {
            if (after)
                parent->InsertAfter(holder, this);
            else
                parent->InsertBefore(holder, this);
        });
    }

    Value m_value;
};
