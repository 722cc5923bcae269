/*
 * Keeps id lists free of duplicates in first-seen order by linear search; 0 is never stored as an
 * id.
 */
#include "engine/search/IdList.h"

#include <algorithm>

bool IdListAppend(std::vector<std::uint32_t>& ids, std::uint32_t id, std::size_t limit)
{
    if (id == 0 || ids.size() >= limit || std::find(ids.begin(), ids.end(), id) != ids.end())
        return false;
    ids.push_back(id);
    return true;
}

void IdListMerge(
    std::vector<std::uint32_t>& ids, const std::vector<std::uint32_t>& more, std::size_t limit)
{
    for (const std::uint32_t id : more)
        IdListAppend(ids, id, limit);
}

int DocDedupIds(std::uint32_t* ids, int count)
{
    if (!ids || count <= 0)
        return 0;
    int kept = 0;
    // Compacts in place: 5, 3, 5, 0 becomes 5, 3, 0 and gives 2.
    for (int i = 0; i < count && ids[i] != 0; ++i) {
        if (std::find(ids, ids + kept, ids[i]) == ids + kept)
            ids[kept++] = ids[i];
    }
    // Without duplicates or a zero this writes ids[count], so the array needs count + 1 elements.
    ids[kept] = 0;
    return kept;
}
