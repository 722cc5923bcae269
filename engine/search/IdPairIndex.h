#pragma once
// IdPairIndex: a growing array of (entry id, value) pairs that the document layer sorts with
// IdPairCompare and then searches by id, to find every value kept for an entry.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct IdPair {
    std::uint32_t id = 0;
    std::uint32_t value = 0;
};

struct IdPairIndex {
    std::vector<IdPair> pairs;
};

// Appends one pair (id, value) for each id of the zero-terminated list `ids` (null: none).
void IdPairIndexAdd(IdPairIndex& index, const std::uint32_t* ids, std::uint32_t value);

// Orders pairs by id, then by value; IdPairKeyCompare compares a pair's id with a key.
int IdPairCompare(const IdPair& a, const IdPair& b);
int IdPairKeyCompare(std::uint32_t key, const IdPair& pair);

// Sorts the index with IdPairCompare.
void IdPairIndexSort(IdPairIndex& index);

// In a sorted index: writes the values of the pairs with `id` into `out` (as many as fit) and
// returns the number of pairs with that id; 0 when there is none.
std::size_t IdPairIndexFind(
    const IdPairIndex& index, std::uint32_t id, std::span<std::uint32_t> out);
