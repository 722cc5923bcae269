/*
 * Keeps untyped pointers in a vector and hands them out by index, by search or through one
 * built-in enumeration. The enumeration position belongs to the list itself, so two loops over the
 * same list disturb each other. Inserting and removing leave that position alone.
 */
#include "framework/base/CKvPointerArray.h"

#include "framework/base/KvAlloc.h"

#include <cstring>
#include <new>
#include <string_view>

CKvPointerArray::CKvPointerArray(bool ownsElements)
    : m_ownsElements(ownsElements)
{
}

CKvPointerArray::~CKvPointerArray()
{
    RemoveAll(m_ownsElements);
}

bool CKvPointerArray::HasMoreElements()
{
    // m_enumIndex is the element given last, so -1 with one element gives 1 > 0.
    return GetCount() > m_enumIndex + 1;
}

void CKvPointerArray::NextElement(INT* index, void** value)
{
    ++m_enumIndex;
    if (index)
        *index = m_enumIndex;
    // Strict, so a step past the end gives nullptr instead of the last element again.
    if (value)
        *value = GetAt(m_enumIndex, true);
}

CKvEnumeration* CKvPointerArray::Reset()
{
    m_enumIndex = -1;
    return this;
}

INT CKvPointerArray::GetCount() const
{
    return static_cast<INT>(m_elements.size());
}

INT CKvPointerArray::Add(void* element)
{
    return InsertAt(element, -1);
}

INT CKvPointerArray::InsertAt(void* element, INT index)
{
    const INT count = GetCount();
    INT position; // where the element goes
    INT result;
    if (count == 0) {
        position = 0;
        result = 0;
    } else if (index < 0) {
        position = count;
        result = count;
    } else if (index == 0) {
        position = 0;
        result = 0;
    } else {
        // With three elements, index 2 gives after 1, position 2 and result 1; index 9 is cut to
        // after 2, position 3 and result 2. The result is thus one less than the new element's own
        // index.
        const INT after = index - 1 < count ? index - 1 : count - 1;
        position = after + 1;
        result = after;
    }
    try {
        m_elements.insert(m_elements.begin() + position, element);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return result;
}

INT CKvPointerArray::RemoveAt(INT index)
{
    if (index < 0 || index >= GetCount())
        return -1;
    m_elements.erase(m_elements.begin() + index);
    return index == 0 ? 0 : index - 1;
}

INT CKvPointerArray::Remove(void* element)
{
    const INT index = IndexOf(element);
    if (index >= 0)
        m_elements.erase(m_elements.begin() + index);
    return index;
}

void CKvPointerArray::RemoveAll(bool freeElements)
{
    // The argument alone decides; m_ownsElements counts only when the destructor passes it.
    if (freeElements) {
        for (void* element : m_elements)
            KvFree(element);
    }
    // The enumeration index stays, so call Reset before enumerating a refilled list.
    m_elements.clear();
}

INT CKvPointerArray::IndexOf(const void* element) const
{
    for (std::size_t index = 0; index < m_elements.size(); ++index) {
        if (m_elements[index] == element)
            return static_cast<INT>(index);
    }
    return -1;
}

INT CKvPointerArray::IndexOfText(const WCHAR* text) const
{
    if (!text)
        return -1;
    const std::u16string_view wanted(text);
    for (std::size_t index = 0; index < m_elements.size(); ++index) {
        // The list must hold terminated UTF-16 texts here; null elements are skipped.
        const auto* element = static_cast<const WCHAR*>(m_elements[index]);
        if (element && wanted == element)
            return static_cast<INT>(index);
    }
    return -1;
}

INT CKvPointerArray::IndexOfTextNarrow(const char* text) const
{
    if (!text)
        return -1;
    for (std::size_t index = 0; index < m_elements.size(); ++index) {
        const auto* element = static_cast<const char*>(m_elements[index]);
        if (element && std::strcmp(element, text) == 0)
            return static_cast<INT>(index);
    }
    return -1;
}

void* CKvPointerArray::GetAt(INT index, bool strict) const
{
    if (m_elements.empty())
        return nullptr;
    if (index < 0 || index >= GetCount()) {
        if (strict)
            return nullptr;
        return index < 0 ? m_elements.front() : m_elements.back();
    }
    return m_elements[static_cast<std::size_t>(index)];
}
