#pragma once
// Reading the full-text index of a slot (layout in engine/files/FtxFormat.h; the file itself in
// engine/files/FullTextFile.h): posting lists decoded into hits, the hits of a list of ids, their
// filtering by kind and part, and the slot of the other direction that the other-direction pairs
// name.

#include "engine/dict/EntryAccess.h"
#include "engine/files/FullTextFile.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

struct DictContext;
struct DictionarySet;

// Hit lists are arrays of these records; readers of other layers rely on the size.
static_assert(sizeof(FtxHit) == 12);

inline constexpr std::size_t kFtxListsPerRead = 64; // id lists give at most this many lists

// Where the decoded hits of one posting list belong.
struct FtxDecodeTarget {
    int direction = 0;
    int slot = 0;
    std::uint32_t entryCount = 0; // numbers at or above it are dropped
    int counterpartSlot = -1; // -1: the other direction's pairs are dropped
    std::uint32_t counterpartCount = 0;
};

// Decodes the pairs of `words` (stopping at a zero word A or the end) and appends the hits.
void FtxDecodePostings(std::span<const std::uint32_t> words, std::uint16_t postingWidths,
    const FtxDecodeTarget& target, std::vector<FtxHit>& out);

// The first of the pairs `from` .. `count` - 1 at `pairs` (words A and B, little-endian) whose
// word A is 0 or marks the other direction (bit 31): where a list's run ends. `count` when none
// is. Long runs are tested a block of pairs at a time, with the widest vectors the processor has
// unless `wide` is false.
std::size_t FtxRunEnd(
    const std::uint8_t* pairs, std::size_t from, std::size_t count, bool wide = true);

// The hits that the context's kind (morphology or not) and part mask keep, in place.
void FtxFilterHits(const DictContext& context, std::vector<FtxHit>& hits);

// The slot of the other direction that holds the reversed dictionary of (direction, slot);
// -1 when there is none.
int FtxCounterpartSlot(const DictionarySet& set, int direction, int slot);

// Where a hit stands: its entry, and in it its part instance (instance, part, sub-index and
// whether it lies in the second text of a pair) and its position.
struct FtxSpot {
    std::uint32_t entry = 0;
    std::uint64_t at = 0;
    auto operator<=>(const FtxSpot&) const = default;
};
inline FtxSpot FtxSpotOf(const FtxHit& hit, std::int16_t position)
{
    return {hit.entry,
        std::uint64_t {static_cast<std::uint16_t>(hit.instance)} << 40
            | std::uint64_t {hit.part} << 32 | std::uint64_t {hit.subIndex} << 24
            | std::uint64_t {static_cast<std::uint8_t>(hit.flags & kFtxHitSecondText)} << 16
            | static_cast<std::uint16_t>(position)};
}

// A set of spots, for telling at once whether a hit stands at one of them: open addressing over
// a table of a power of two slots, at most half of them taken (a spot of entry 0 marks a free
// slot; no hit stands in entry 0), beside a filter of eight bits a slot with a bit set for each
// entry and position that a spot names, which turns most hits away before they are built.
class FtxSpots {
public:
    // Empties the set, with room for `count` spots (more grow it).
    void Reset(std::size_t count);
    // Inline: a phrase adds a spot or more for each hit of the words it joins.
    void Add(const FtxSpot& spot)
    {
        if (spot.entry == 0)
            return;
        if (2 * (m_size + 1) > m_table.size())
            Rebuild(std::max<std::size_t>(16, 2 * m_table.size()));
        for (std::size_t slot = SlotOf(spot);; slot = (slot + 1) & m_slotMask) {
            FtxSpot& place = m_table[slot];
            if (place.entry == 0) {
                place = spot;
                ++m_size;
                const std::size_t bit = BitOf(spot.entry, static_cast<std::uint16_t>(spot.at));
                m_filter[bit / 64] |= std::uint64_t {1} << (bit % 64);
                return;
            }
            if (place == spot)
                return;
        }
    }
    bool Holds(const FtxSpot& spot) const
    {
        if (m_size == 0)
            return false;
        for (std::size_t slot = SlotOf(spot);; slot = (slot + 1) & m_slotMask) {
            if (m_table[slot] == spot)
                return spot.entry != 0;
            if (m_table[slot].entry == 0)
                return false;
        }
    }
    // False when no spot stands at `position` (its 16 bits) of `entry`.
    bool MayHold(std::uint32_t entry, std::uint16_t position) const
    {
        const std::size_t bit = BitOf(entry, position);
        return m_size != 0 && (m_filter[bit / 64] >> (bit % 64) & 1) != 0;
    }
    std::size_t Size() const { return m_size; }

private:
    void Rebuild(std::size_t slots);
    std::size_t SlotOf(const FtxSpot& spot) const
    {
        const std::uint64_t mixed
            = (spot.at ^ (std::uint64_t {spot.entry} << 29 | spot.entry)) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(mixed >> 20) & m_slotMask;
    }
    std::size_t BitOf(std::uint32_t entry, std::uint16_t position) const
    {
        const std::uint64_t mixed = (std::uint64_t {entry} << 16 | position) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(mixed >> 32) & m_bitMask;
    }
    std::vector<FtxSpot> m_table;
    std::vector<std::uint64_t> m_filter;
    std::size_t m_size = 0;
    // The table's slots less one and the filter's bits less one (both powers of two), kept.
    std::size_t m_slotMask = 0;
    std::size_t m_bitMask = 0;
};

// The hits of each id (at most 64 of them give lists), filtered, in id order: a headword id
// first gets its own headword hit. With `entries` (sorted entry ids) only the hits of those
// entries are returned; which lists count towards the 64 stays the same, and a list is read
// only as far as a wanted entry can stand in it (each of its two runs names its entries in
// ascending order), or not at all when neither run can hold one and the lists left could not
// reach the 64 even if it counted. With `spots` as well (of those entries) only the hits that
// stand at one of them are returned. With `last` instead of `entries`, only the hits of the
// entries up to it (ids compared whole, the order of a sorted hit list), each run read only as
// far as it can hold one. With `flags` (those a posting stores, such as kFtxHitHyphenFirst) only
// the hits that carry all of them are returned; which lists count stays the same. The hits are
// written into `storage`, emptied first: a list whose storage is there already.
std::vector<FtxHit> FtxReadHits(DictionarySet& set, const DictContext& context,
    std::span<const std::uint32_t> ids, const std::vector<std::uint32_t>* entries = nullptr,
    const FtxSpots* spots = nullptr, std::uint32_t last = UINT32_MAX, std::uint8_t flags = 0,
    std::vector<FtxHit> storage = {});

// The bytes of the posting lists of the ids: what reading their hits costs.
std::size_t FtxPostingBytes(DictionarySet& set, std::span<const std::uint32_t> ids);

// An upper bound of the hits FtxReadHits gives from the ids' lists (without entries) of the
// entries up to `last` (ids compared whole, the order of a sorted hit list): each list's runs
// name their entries in ascending order, so the pairs at or below `last` are found by halving
// rather than counted.
std::size_t FtxHitsUpToBound(
    DictionarySet& set, std::span<const std::uint32_t> ids, std::uint32_t last);
