/*
 * Allocates and copies terminated texts with malloc, and reads a null text as empty.
 */
#include "framework/base/KvAlloc.h"

#include <cstdint>
#include <cstring>
#include <string>

WCHAR* KvAllocWide(std::size_t count)
{
    // Without this check the byte count would wrap and a block far too small would be returned.
    if (count > SIZE_MAX / sizeof(WCHAR))
        return nullptr;
    // malloc(0) may return nullptr, which would look like a lack of memory, so a zero count still
    // gets one unit.
    return static_cast<WCHAR*>(std::malloc(count == 0 ? sizeof(WCHAR) : count * sizeof(WCHAR)));
}

char* KvAllocNarrow(std::size_t count)
{
    return static_cast<char*>(std::malloc(count == 0 ? 1 : count));
}

std::size_t WideLength(const WCHAR* text)
{
    return text ? std::char_traits<WCHAR>::length(text) : 0;
}

std::u16string_view WideView(const WCHAR* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

WCHAR* KvDuplicateWide(std::u16string_view text)
{
    if (text.size() == SIZE_MAX)
        return nullptr;
    WCHAR* copy = KvAllocWide(text.size() + 1);
    if (!copy)
        return nullptr;
    // An empty view may hold a null pointer, which memcpy must not receive even for zero bytes.
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
    copy[text.size()] = 0;
    return copy;
}

char* KvDuplicateNarrow(std::string_view text)
{
    if (text.size() == SIZE_MAX)
        return nullptr;
    char* copy = KvAllocNarrow(text.size() + 1);
    if (!copy)
        return nullptr;
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    return copy;
}
