#pragma once
// Copies of UTF-16 text: new copies (allocated as KvAlloc.h says, freed by the caller with
// KvFree), bounded copies into a caller's buffer, and a copy stored in a string map.

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstring>
#include <string_view>

class CKvMapStringToPtr;

WCHAR* DuplicateWide(const WCHAR* text); // nullptr for nullptr
WCHAR* DuplicateWideInto(const WCHAR* text, WCHAR** out); // also stored through out
// Copies the whole source when it is shorter than size, else size - 1 units; always terminated;
// nothing for size 0 or less.
void CopyWideBounded(WCHAR* destination, const WCHAR* source, INT size);

// CopyWideBounded for a source of known length, in units of either width.
template <typename Char>
void CopyBounded(Char* destination, std::basic_string_view<Char> source, INT size)
{
    if (!destination || size <= 0)
        return;
    const std::size_t count = source.size() < static_cast<std::size_t>(size)
        ? source.size()
        : static_cast<std::size_t>(size) - 1;
    if (count > 0)
        std::memcpy(destination, source.data(), count * sizeof(Char));
    destination[count] = 0;
}

// Stores a copy of value (nullptr stays nullptr) under key, freeing the value stored before.
void SetMapString(CKvMapStringToPtr* map, const WCHAR* key, const WCHAR* value);
