#pragma once
// The reference count that every component object of ours keeps: one atomic count over all the
// interfaces the object implements (a member declared here overrides AddRef and Release of every
// interface base at once), and the object deletes itself when the last reference goes.
//
//     class Finder final : public RefCounted<ULONG, 1, Finder, IDispatch> {
//         friend RefCounted;      // Release deletes through the private destructor
//         ~Finder() = default;
//     };
//
// `kFirst` is the count a new object starts with: 1 where its creator hands the first reference
// on through QueryInterface and then releases its own, 0 where the caller's first AddRef counts.

#include <atomic>

template <class Count, Count kFirst, class Derived, class... Interfaces>
class RefCounted : public Interfaces... {
public:
    Count AddRef() override { return ++m_references; }
    Count Release() override
    {
        const Count left = --m_references;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

protected:
    RefCounted() = default;
    ~RefCounted() = default;

private:
    std::atomic<Count> m_references {kFirst};
};
