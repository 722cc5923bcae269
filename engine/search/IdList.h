#pragma once
// Lists of EntryIds (engine/dict/EntryAccess.h): each id is kept once and a list stops at its
// limit (256 for a word search, 992 for a list text).

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t kWordSearchIds = 256;
inline constexpr std::size_t kListTextIds = 992;
// Appends `id` when it is not 0, not in the list yet and the list is below `limit`. True when
// it was appended.
bool IdListAppend(std::vector<std::uint32_t>& ids, std::uint32_t id, std::size_t limit);
// Appends every id of `more` as IdListAppend does.
void IdListMerge(
    std::vector<std::uint32_t>& ids, const std::vector<std::uint32_t>& more, std::size_t limit);
// Removes repeated ids from a zero-terminated list of `count` ids, keeping the first of each and
// the order; the list ends with 0. Returns the new count.
int DocDedupIds(std::uint32_t* ids, int count);
