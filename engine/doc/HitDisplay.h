#pragma once
// The full-text hits of the document's entries: the hits of one dictionary in the context's hit
// list, the hits in its sub-items that name other entries, and the related entries of an entry
// (those whose collocations, examples or idioms mention its headword) formatted for display.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct FtxHit;
struct DictContext;

// The first hit of the dictionary (direction, slot) in a zero-terminated hit list; null when it
// has none.
const FtxHit* FtxFindSlotHits(const FtxHit* hits, int direction, int slot);

// The hits of the dictionary (direction, slot) that lie in a sub-item (instance above 3), have
// the part code `part` and name an entry other than `current`; at most `limit`.
std::vector<const FtxHit*> FtxCollectHits(const FtxHit* hits, int direction, int slot, int part,
    std::uint32_t current, std::size_t limit);

// The related entries of `id` from the context's hits (FtxFindRelations): with the view's item
// template 88, hits in sub-item names first; then second texts of collocations, examples and
// idioms (parts 7, 9, 11) in the id's direction and, with `otherDirection`, in the other; when
// none of those, their first texts (6, 8, 10). Each related entry once, formatted through its
// slot's current view with the sub-item that holds the hit marked. Returns the length written.
std::size_t EntrFormatRelations(
    DictContext& context, std::span<char16_t> out, std::uint32_t id, bool otherDirection);
