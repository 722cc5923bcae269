#pragma once
// Lists of EntryIds: an id holds the entry number in bits 0-22 (0x7FFFFF: the dictionary
// itself), bit 23 for a special entry, the slot in bits 24-30 and the direction in bit 31. Lists
// keep each id once and stop at their limit (256 for a word search, 992 for a list text).

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t kWordSearchIds = 256;
inline constexpr std::size_t kListTextIds = 992;
inline constexpr std::uint32_t kEntryNumberMask = 0x7FFFFF;
inline constexpr std::uint32_t kEntryDictionaryItself = 0x7FFFFF;
inline constexpr std::uint32_t kEntrySpecial = 0x800000;

inline std::uint32_t MakeEntryId(int direction, int slot, std::uint32_t number)
{
    return (number & kEntryNumberMask) | (static_cast<std::uint32_t>(slot & 0x7F) << 24)
        | (direction ? 0x80000000u : 0u);
}
inline int EntryDirection(std::uint32_t id)
{
    return static_cast<int>(id >> 31);
}
inline int EntrySlot(std::uint32_t id)
{
    return static_cast<int>((id >> 24) & 0x7F);
}
inline std::uint32_t EntryNumber(std::uint32_t id)
{
    return id & kEntryNumberMask;
}

// Appends `id` when it is not 0, not in the list yet and the list is below `limit`. True when
// it was appended.
bool IdListAppend(std::vector<std::uint32_t>& ids, std::uint32_t id, std::size_t limit);
// Appends every id of `more` as IdListAppend does.
void IdListMerge(
    std::vector<std::uint32_t>& ids, const std::vector<std::uint32_t>& more, std::size_t limit);
// Removes repeated ids from a zero-terminated list of `count` ids, keeping the first of each and
// the order; the list ends with 0. Returns the new count.
int DocDedupIds(std::uint32_t* ids, int count);
