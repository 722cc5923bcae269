#pragma once
// The base of the shared values that the colour and font caches hand out. The count tells how
// many holders took the value; reaching zero deletes nothing, as the cache owns the value until
// it is destroyed at exit.

#include "platform/base/WinTypes.h"

class CKvCacheAble {
public:
    CKvCacheAble() = default;
    virtual ~CKvCacheAble() = default;
    CKvCacheAble(const CKvCacheAble&) = delete;
    CKvCacheAble& operator=(const CKvCacheAble&) = delete;

    void AddRef() { ++m_references; }
    void Release() { --m_references; }
    INT GetReferenceCount() const { return m_references; }

private:
    INT m_references = 1; // the cache's own
};
