#pragma once
// A list of pointers, indexed from 0. With the owns-elements flag the list frees its elements
// (KvFree) when it is cleared or destroyed. Enumeration: HasMoreElements is count > index + 1;
// NextElement moves the index on and gives it with the element at it.

#include "framework/base/CKvEnumeration.h"

#include <vector>

class CKvPointerArray : public CKvEnumeration {
public:
    explicit CKvPointerArray(bool ownsElements = false);
    ~CKvPointerArray() override;
    CKvPointerArray(const CKvPointerArray&) = delete;
    CKvPointerArray& operator=(const CKvPointerArray&) = delete;

    bool HasMoreElements() override;
    using CKvEnumeration::NextElement;
    void NextElement(INT* index, void** value) override;
    // Puts the enumeration before the first element again.
    CKvEnumeration* Reset() override;

    virtual INT GetCount() const;
    // InsertAt(element, -1).
    virtual INT Add(void* element);
    // Index -1 (or any negative index) appends and returns the new element's index; 0 puts it
    // first and returns 0; a larger index puts it after the element at index - 1 (or at the end
    // when the list is shorter) and returns the index of the element it was put after. Into an
    // empty list any index puts it first and returns 0. -1 when memory ran out.
    virtual INT InsertAt(void* element, INT index);
    // Unlinks the element at index (not freed): 0 for index 0, index - 1 for a larger index, -1
    // when there is no element there.
    virtual INT RemoveAt(INT index);
    // Unlinks the first occurrence of element and returns its index; -1 when absent.
    virtual INT Remove(void* element);
    // Removes everything, freeing each element too when freeElements is set.
    virtual void RemoveAll(bool freeElements);
    virtual INT IndexOf(const void* element) const;
    // Index of the first element whose UTF-16 (or narrow) text equals text exactly; -1 when none.
    virtual INT IndexOfText(const WCHAR* text) const;
    virtual INT IndexOfTextNarrow(const char* text) const;
    // With strict, nullptr outside 0..count-1; without, an index past the end gives the last
    // element and a negative one the first. nullptr for an empty list.
    virtual void* GetAt(INT index, bool strict) const;

    bool OwnsElements() const { return m_ownsElements; }
    void SetOwnsElements(bool owns) { m_ownsElements = owns; }

private:
    std::vector<void*> m_elements;
    INT m_enumIndex = -1;
    bool m_ownsElements;
};
