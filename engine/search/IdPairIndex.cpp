/*
 * Keeps the pairs in one flat vector that is filled first, then sorted, then searched by halving.
 * Adding leaves the vector unsorted, so a sort must come between the last add and the next find.
 * The key comparison agrees with the sort order because both look at the id first.
 */
#include "engine/search/IdPairIndex.h"

#include <algorithm>

void IdPairIndexAdd(IdPairIndex& index, const std::uint32_t* ids, std::uint32_t value)
{
    for (const std::uint32_t* id = ids; id && *id; ++id)
        index.pairs.push_back({*id, value});
}

int IdPairCompare(const IdPair& a, const IdPair& b)
{
    if (a.id != b.id)
        return a.id < b.id ? -1 : 1;
    if (a.value != b.value)
        return a.value < b.value ? -1 : 1;
    return 0;
}

int IdPairKeyCompare(std::uint32_t key, const IdPair& pair)
{
    return key < pair.id ? -1 : (key > pair.id ? 1 : 0);
}

void IdPairIndexSort(IdPairIndex& index)
{
    std::sort(index.pairs.begin(), index.pairs.end(),
        [](const IdPair& a, const IdPair& b) { return IdPairCompare(a, b) < 0; });
}

std::size_t IdPairIndexFind(
    const IdPairIndex& index, std::uint32_t id, std::span<std::uint32_t> out)
{
    // The first pair with the id, so that every value of it is found.
    auto pair = std::lower_bound(
        index.pairs.begin(), index.pairs.end(), id, [](const IdPair& candidate, std::uint32_t key) {
            return IdPairKeyCompare(key, candidate) > 0;
        });
    std::size_t found = 0;
    for (; pair != index.pairs.end() && IdPairKeyCompare(id, *pair) == 0; ++pair, ++found) {
        // Counting goes on when `out` is full: 5 pairs and room for 3 write 3 values and return 5.
        if (found < out.size())
            out[found] = pair->value;
    }
    return found;
}
