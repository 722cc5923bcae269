// Counted strings: one block holding the 4-byte byte length, the text and a NUL, allocated with
// the task allocator; the BSTR points just past the length.

#include "platform/com/Automation.h"

#include "platform/com/Com.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// The largest byte length a prefix can state and a block can hold with its NUL.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - kPrefix - 2;

BSTR AllocateBytes(const void* source, std::size_t byteLength)
{
    if (byteLength > kMaxBytes)
        return nullptr; // refused, never wrapped
    // With byteLength at most kMaxBytes this sum is at most 4294967295, so it cannot wrap even
    // where std::size_t has 32 bits. For two characters byteLength is 4 and the block takes 4 + 4
    // + 2 = 10 bytes.
    auto* block = static_cast<std::uint8_t*>(CoTaskMemAlloc(kPrefix + byteLength + 2));
    if (!block)
        return nullptr;
    const auto length = static_cast<std::uint32_t>(byteLength);
    std::memcpy(block, &length, kPrefix);
    if (source)
        std::memcpy(block + kPrefix, source, byteLength);
    else
        std::memset(block + kPrefix, 0, byteLength);
    // Two single-byte stores, because SysAllocStringByteLen may pass an odd length and so put the
    // NUL at an odd address.
    block[kPrefix + byteLength] = 0;
    block[kPrefix + byteLength + 1] = 0;
    return reinterpret_cast<BSTR>(block + kPrefix);
}

std::uint32_t ByteLength(BSTR text)
{
    std::uint32_t length = 0;
    // Reads just before the text, so `text` must be non-null and point past a prefix written by
    // AllocateBytes.
    std::memcpy(&length, reinterpret_cast<const std::uint8_t*>(text) - kPrefix, kPrefix);
    return length;
}

} // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    std::size_t length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, UINT(std::min<std::size_t>(length, 0xFFFFFFFFu)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // Tested before the multiplication, which could wrap a 32-bit std::size_t and so pass the
    // check in AllocateBytes.
    if (std::size_t(length) > kMaxBytes / sizeof(OLECHAR))
        return nullptr;
    return AllocateBytes(text, std::size_t(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length)
{
    return AllocateBytes(bytes, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (!target)
        return FALSE;
    // Copied before the old string is freed, so `text` may point into *target and a failed
    // allocation leaves *target as it was. A null `text` is no failure: *target becomes null.
    const BSTR copy = SysAllocString(text);
    if (text && !copy)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (!target)
        return FALSE;
    const BSTR copy = SysAllocStringLen(text, length);
    // A null `text` gives a zero-filled string of `length` characters, so unlike in
    // SysReAllocString a null copy here means failure.
    if (!copy)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

UINT SysStringLen(BSTR text)
{
    return text ? ByteLength(text) / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR text)
{
    return text ? ByteLength(text) : 0;
}

void SysFreeString(BSTR text)
{
    if (text)
        CoTaskMemFree(reinterpret_cast<std::uint8_t*>(text) - kPrefix);
}
