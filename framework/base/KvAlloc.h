#pragma once
// Texts and elements that the framework hands to its callers ("a new text, freed by the caller")
// are allocated with std::malloc and freed with KvFree, so that a list or map that owns elements
// of any kind (CKvPointerArray, CKvMapStringToString) can free them without knowing their type.

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

// Frees a text or element handed out by the framework; nullptr is allowed.
inline void KvFree(void* block)
{
    std::free(block);
}

// Room for count UTF-16 units, or nullptr when memory ran out or count overflows.
WCHAR* KvAllocWide(std::size_t count);
// Room for count bytes, or nullptr when memory ran out.
char* KvAllocNarrow(std::size_t count);

// Length of a terminated UTF-16 text; 0 for nullptr.
std::size_t WideLength(const WCHAR* text);
// A view of a terminated UTF-16 text; empty for nullptr.
std::u16string_view WideView(const WCHAR* text);
// A new terminated copy of the units of text, or nullptr when memory ran out.
WCHAR* KvDuplicateWide(std::u16string_view text);
// A new terminated copy of the bytes of text, or nullptr when memory ran out.
char* KvDuplicateNarrow(std::string_view text);

// Owning pointers for texts allocated as above.
struct KvFreeDeleter {
    void operator()(void* block) const { KvFree(block); }
};
using KvWideText = std::unique_ptr<WCHAR, KvFreeDeleter>;
using KvNarrowText = std::unique_ptr<char, KvFreeDeleter>;
