#include "engine/search/FullTextIndex.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/FtxFormat.h"
#include "engine/files/LdContainer.h"
#include "engine/search/DictContext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// The fields of word B, worked out once a list: the widths share 26 bits, so every shift and
// mask stays within the word.
struct PairFields {
    constexpr explicit PairFields(const FtxWidths3& widths)
        : subIndexShift(widths.instance)
        , positionShift(widths.instance + widths.subIndex)
        , instanceMask((1u << widths.instance) - 1)
        , subIndexMask((1u << widths.subIndex) - 1)
        , positionMask((1u << widths.position) - 1)
    {
    }
    unsigned subIndexShift;
    unsigned positionShift;
    std::uint32_t instanceMask;
    std::uint32_t subIndexMask;
    std::uint32_t positionMask;
};

// The hit of the pair (a, b) of `entry`.
inline FtxHit MakeHit(std::uint32_t entry, std::uint32_t a, std::uint32_t b, const PairFields& fields)
{
    std::uint32_t part = (a >> kFtxPartShift) & kFtxPartMask;
    std::uint32_t subIndex = (b >> fields.subIndexShift) & fields.subIndexMask;
    if (part == 0) {
        part = subIndex;
        subIndex = 0;
    }
    FtxHit hit;
    hit.entry = entry;
    hit.instance = static_cast<std::int16_t>(b & fields.instanceMask);
    hit.position = static_cast<std::int16_t>((b >> fields.positionShift) & fields.positionMask);
    hit.part = static_cast<std::uint8_t>(part);
    hit.partClass = static_cast<std::uint8_t>((a >> kFtxClassShift) & kFtxClassMask);
    hit.subIndex = static_cast<std::uint8_t>(subIndex);
    hit.flags = static_cast<std::uint8_t>(((b >> kFtxFlagShift) & kFtxFlagMask)
        | ((a & kFtxOtherDirection) ? kFtxHitOtherDirection : 0));
    return hit;
}

// Decodes the pairs of a posting list (`word(i)` its i-th word, `count` words), stopping at a
// zero word A (then returns true) or the end. `wanted(entry)` tells before a hit is built
// whether its entry is wanted; each hit built goes to `take` with that answer, and a hit of an
// entry not wanted is built only while `needRefused()` says so. A pair whose word B `unwanted`
// tells of is not wanted either, whatever its entry. `other` tells whether the other
// direction's pairs have begun, from one piece of a list to the next.
template <typename Word, typename Wanted, typename Take, typename NeedRefused,
    typename Done = bool (*)(std::uint32_t, bool), typename Unwanted = bool (*)(std::uint32_t)>
bool DecodePairs(Word word, std::size_t count, const PairFields& fields,
    const FtxDecodeTarget& target, Wanted wanted, Take take, NeedRefused needRefused, bool& other,
    Done done = [](std::uint32_t, bool) { return false; },
    Unwanted unwanted = [](std::uint32_t) { return false; })
{
    const PairFields local = fields; // the hits stored cannot change a copy: kept in registers
    // The id bits and the number limit of the pairs' dictionary, for the run before the first
    // other-direction pair and for the run from it on (numbers at or above the limit are
    // dropped; a limit of 0 drops the run).
    const std::uint32_t ownBase = EntryIdMake(target.direction, target.slot, 0);
    const std::uint32_t otherBase = target.counterpartSlot >= 0
        ? EntryIdMake(1 - target.direction, target.counterpartSlot, 0)
        : 0;
    const std::uint32_t otherLimit = target.counterpartSlot >= 0 ? target.counterpartCount : 0;
    std::uint32_t base = other ? otherBase : ownBase;
    std::uint32_t limit = other ? otherLimit : target.entryCount;
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        const std::uint32_t a = word(i);
        if (a == 0)
            return true;
        if ((a & kFtxOtherDirection) && !other) {
            other = true;
            base = otherBase;
            limit = otherLimit;
        }
        const std::uint32_t number = a & kFtxEntryMask;
        if (number == 0 || number >= limit)
            continue;
        const std::uint32_t entry = base | (number & kEntryNumberMask);
        if (done(entry, other))
            return true;
        const bool isWanted = wanted(entry) && !unwanted(word(i + 1));
        if (!isWanted && !needRefused())
            continue;
        take(MakeHit(entry, a, word(i + 1), local), isWanted);
    }
    return false;
}

// Whether the context's kind (morphology or not) and part mask keep a hit, worked out from the
// context once a read (asked for every hit read: inline).
struct ContextKeeps {
    explicit ContextKeeps(const DictContext& context)
        : kinds((context.searchFlags & kSearchMorphology) ? 2 : 1)
        , partMask(context.partMask)
    {
    }
    [[gnu::always_inline]] bool operator()(const FtxHit& hit) const
    {
        const std::uint8_t kind = hit.flags & kFtxHitKindMask;
        if (kind != 0 && (kind & kinds) == 0)
            return false;
        return partMask == 0 || (partMask & (1u << FtxPartCategory(hit.part, hit.partClass))) != 0;
    }
    std::uint8_t kinds;
    std::uint32_t partMask;
};

// Posting lists are read a piece at a time into one buffer, so a long list costs no memory of
// its own: whole pairs a piece, and a few pieces' worth of system calls for the longest lists.
inline constexpr std::size_t kPostingPiece = 64 * 1024;
// A short piece, for a read that may need only a few pairs where it starts.
inline constexpr std::size_t kPostingGlance = 8 * 1024;
// A read of a list searches for the next pair it needs when that lies about this many pairs on
// or further (else it reads on).
inline constexpr std::size_t kReadOnPairs = kPostingPiece / 8 / 2;

// A piece and a zero word after the bytes read, so the last pair of a list of an odd number of
// words reads its missing second word as 0 without a test a word.
using PostingBuffer = std::array<std::uint8_t, kPostingPiece + 4>;

PostingBuffer& PostingPiece()
{
    static PostingBuffer piece;
    return piece;
}

// The hits of a run of pairs of a list read whole, built before they are appended to the hits.
inline constexpr std::size_t kHitChunk = 256;

std::array<FtxHit, kHitChunk>& HitChunk()
{
    static std::array<FtxHit, kHitChunk> chunk;
    return chunk;
}

std::uint32_t LoadWord(const std::uint8_t* at)
{
    return std::uint32_t {at[0]} | (std::uint32_t {at[1]} << 8) | (std::uint32_t {at[2]} << 16)
        | (std::uint32_t {at[3]} << 24);
}

// A run ends at a pair whose word A is 0 or starts the other direction (bit 31): as a signed
// word, one at most 0. Blocks of this many pairs are tested together, and the first block that
// holds such a word more finely.
inline constexpr std::size_t kRunEndBlock = 64;

std::size_t RunEndByPair(const std::uint8_t* piece, std::size_t from, std::size_t pairs)
{
    while (from < pairs && static_cast<std::int32_t>(LoadWord(piece + 8 * from)) > 0)
        ++from;
    return from;
}

// Two pairs (four words) a vector; words B are tested too and ignored.
std::size_t RunEndNarrow(const std::uint8_t* piece, std::size_t from, std::size_t pairs)
{
    using Words4 = std::int32_t __attribute__((vector_size(16)));
    if constexpr (std::endian::native == std::endian::little) {
        while (from + kRunEndBlock <= pairs) {
            Words4 ends {};
#pragma GCC unroll 32
            for (std::size_t k = 0; k < kRunEndBlock; k += 2) {
                Words4 words;
                std::memcpy(&words, piece + 8 * (from + k), sizeof words);
                ends |= words < 1;
            }
            if ((ends[0] | ends[2]) != 0)
                break;
            from += kRunEndBlock;
        }
    }
    return RunEndByPair(piece, from, pairs);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pairs a vector: the smallest word of each lane is kept over a stretch of pairs, one
// operation a vector, and the stretch is tested once. A block that holds an end is then searched
// a group of four vectors at a time, and the group that holds it a vector at a time.
using Words8 = std::int32_t __attribute__((vector_size(32)));
using Words4x2 = long long __attribute__((vector_size(32)));

// Pairs tested together after a block that holds a run end.
inline constexpr std::size_t kRunEndGroup = 16;

[[gnu::target("avx2")]] inline Words8 LoadWords8(const std::uint8_t* at)
{
    Words8 words;
    std::memcpy(&words, at, sizeof words);
    return words;
}

// The smallest word of each lane over `count` pairs (a multiple of four) from `at`. Kept one
// vector: each further vector is one operation that reads it from memory (left to itself, the
// compiler regroups the operations into a tree of twice the loads).
template <std::size_t count>
[[gnu::target("avx2"), gnu::always_inline]] inline Words8 LeastOf(const std::uint8_t* at)
{
    Words8 least = LoadWords8(at);
#pragma GCC unroll 32
    for (std::size_t k = 4; k < count; k += 4) {
        const Words8 words = LoadWords8(at + 8 * k);
        least = words < least ? words : least;
        asm("" : "+x"(least));
    }
    return least;
}

// Whether a word A of the vector (the even lanes) is at most 0; its words B are left out.
[[gnu::target("avx2"), gnu::always_inline]] inline bool AnyEnd(const Words8& words)
{
    const Words8 ends = words < 1;
    return !__builtin_ia32_ptestz256(
        Words4x2(ends), Words4x2 {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
}

// Four bits for each word A of the vector that is at most 0; none for its words B.
[[gnu::target("avx2")]] inline std::uint32_t EndsOf(const Words8& words)
{
    using Bytes32 = char __attribute__((vector_size(32)));
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256(Bytes32(words < 1)))
        & 0x0F0F0F0Fu;
}

[[gnu::target("avx2")]] std::size_t RunEndWide(
    const std::uint8_t* piece, std::size_t from, std::size_t pairs)
{
    if (from >= pairs)
        return from;
    // Counted down rather than compared with the end: a block costs its loads and its test.
    for (std::size_t blocks = (pairs - from) / kRunEndBlock; blocks > 0; --blocks) {
        if (AnyEnd(LeastOf<kRunEndBlock>(piece + 8 * from)))
            break;
        from += kRunEndBlock;
    }
    for (std::size_t groups = (pairs - from) / kRunEndGroup; groups > 0; --groups) {
        if (AnyEnd(LeastOf<kRunEndGroup>(piece + 8 * from)))
            break;
        from += kRunEndGroup;
    }
    for (; from + 4 <= pairs; from += 4) {
        if (const std::uint32_t ends = EndsOf(LoadWords8(piece + 8 * from)); ends != 0)
            return from + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
    }
    return RunEndByPair(piece, from, pairs);
}
#endif

// What the reads of a posting list found out about its runs, for the lists read lately:
// finding a run's end is most of a filtered read of a long list, and the lists of common words
// are read by query after query. Keyed by the set's opening and the container's serial, so a
// list of a set closed since, or of a slot unloaded since, is never taken for another's.
struct RunEndKey {
    std::uint64_t opening = 0;
    std::uint64_t container = 0; // its serial
    std::uint32_t number = 0;
    bool operator==(const RunEndKey&) const = default;
};

// Pair indexes of one list; kUnknown where nothing is known.
struct RunMarks {
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    // The own run's end: its first pair whose word A is 0 or marks the other direction.
    std::size_t end = kUnknown;
    // The pairs before it carry neither (the own run goes on at least that far).
    std::size_t ownClean = kUnknown;
    // Beside a known end: the run after it ends here (its zero word A, or the list's pair count
    // when only the list's end ends it)...
    std::size_t second = kUnknown;
    // ... and the pairs after the end and before this one carry neither.
    std::size_t otherClean = kUnknown;
};

// The shortest list (in pairs) whose runs are kept.
inline constexpr std::size_t kRunEndsLeast = 1024;
// The shortest list (in pairs) whose run ends are looked for by probing (RunEndsByFall) before
// its pairs are tested one by one.
inline constexpr std::size_t kRunEndsProbed = 64;

class RunEnds {
public:
    RunMarks Find(const RunEndKey& key) const
    {
        const Slot* bucket = Bucket(key);
        if (bucket == nullptr)
            return {};
        for (std::size_t k = 0; k < kWays; ++k) {
            const Slot& slot = bucket[k];
            if (slot.key == key)
                return {Unpack(slot.end), Unpack(slot.ownClean), Unpack(slot.second),
                    Unpack(slot.otherClean)};
        }
        return {};
    }
    // Keeps the marks first in the list's bucket: the list kept longest ago gives way.
    void Keep(const RunEndKey& key, const RunMarks& marks)
    {
        Slot* bucket = Bucket(key);
        std::size_t k = 0;
        while (k + 1 < kWays && !(bucket[k].key == key))
            ++k;
        std::copy_backward(bucket, bucket + k, bucket + k + 1);
        const bool second = marks.end != RunMarks::kUnknown;
        bucket[0] = Slot {key, Pack(marks.end), Pack(marks.ownClean),
            second ? Pack(marks.second) : 0, second ? Pack(marks.otherClean) : 0};
    }

private:
    static constexpr std::size_t kSlots = 1024;
    // The indexes are kept one up, so that 0 (kUnknown + 1) is "not known" and a new bucket is
    // all zero. A list too long for 32 bits keeps nothing.
    static std::uint32_t Pack(std::size_t index)
    {
        return index < UINT32_MAX ? static_cast<std::uint32_t>(index + 1) : 0;
    }
    static std::size_t Unpack(std::uint32_t kept)
    {
        return kept == 0 ? RunMarks::kUnknown : std::size_t {kept} - 1;
    }
    struct Slot {
        RunEndKey key;
        std::uint32_t end = 0;
        std::uint32_t ownClean = 0;
        std::uint32_t second = 0;
        std::uint32_t otherClean = 0;
    };
    // Buckets of four slots.
    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kBuckets = kSlots / kWays;
    using Slots = std::array<Slot, kWays>;
    // The bucket a list hashes to, made (empty) when first kept.
    Slot* Bucket(const RunEndKey& key)
    {
        std::uint16_t& place = m_places[BucketIndex(key)];
        if (place == 0) {
            m_buckets.emplace_back();
            place = static_cast<std::uint16_t>(m_buckets.size());
        }
        return m_buckets[place - 1].data();
    }
    // Null where nothing hashed to the bucket was ever kept.
    const Slot* Bucket(const RunEndKey& key) const
    {
        const std::uint16_t place = m_places[BucketIndex(key)];
        return place == 0 ? nullptr : m_buckets[place - 1].data();
    }
    static std::size_t BucketIndex(const RunEndKey& key)
    {
        const std::uint64_t mixed
            = (std::uint64_t {key.number} << 32 ^ key.container) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(mixed >> 40) % kBuckets;
    }
    // The buckets lie side by side in the order they were first kept in, and m_places holds
    // each hashed bucket's place there, one up (0: none yet): the few lists a lookup keeps then
    // touch a page or two rather than one page of a bucket-wide table each.
    std::array<std::uint16_t, kBuckets> m_places {};
    std::vector<Slots> m_buckets;
};

// Made before the program runs (no guard on each use).
constinit RunEnds g_knownRunEnds;

RunEnds& KnownRunEnds()
{
    return g_knownRunEnds;
}

// Where the posting lists asked lately lie: a query's bounds ask a list's place before its read
// does (and the read of a long list asks it again for each piece), and each answer reads the
// container's offset slots. Keyed by the container's serial, which no other container takes.
class ListPlaces {
public:
    LdItemPlace Of(LdContainer& container, std::uint32_t number)
    {
        std::uint16_t& at = m_at[Index(container.serial, number)];
        if (at != 0) {
            const Place& kept = m_places[at - 1];
            if (kept.serial == container.serial && kept.number == number)
                return kept.place;
        }
        const LdItemPlace place = LdGetScatteredItemPlace(container, number);
        if (place.offset == 0) // a list that could not be read is asked again
            return place;
        if (at == 0)
            at = ++m_used;
        m_places[at - 1] = {container.serial, number, place};
        return place;
    }

private:
    struct Place {
        std::uint64_t serial = 0; // 0: free (serials start at 1)
        std::uint32_t number = 0;
        LdItemPlace place;
    };
    static constexpr std::size_t kPlaces = 1024;
    static_assert(kPlaces <= UINT16_MAX, "a place number fits its index");
    static std::size_t Index(std::uint64_t serial, std::uint32_t number)
    {
        const std::uint64_t mixed = (serial << 32 ^ number) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(mixed >> 54) % kPlaces;
    }
    // Each hashed index keeps its place's number in m_places, one up (0: none yet): places are
    // taken in the order first kept, so the few lists a lookup asks lie on a page or two rather
    // than a page each all over the table.
    std::array<std::uint16_t, kPlaces> m_at {};
    std::array<Place, kPlaces> m_places {};
    std::uint16_t m_used = 0;
};

constinit ListPlaces g_listPlaces;

LdItemPlace PostingListPlace(LdContainer& container, std::uint32_t number)
{
    return g_listPlaces.Of(container, number);
}

// A place in a sorted list of entry ids that searches go on from: posting lists mostly name
// their entries in ascending order, so each search goes on from where the one before stopped, by
// doubling steps, and searches the whole list only for an entry smaller than the one before.
struct WantedCursor {
    const std::uint32_t* list = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    // The index of the first id at or after `entry` (`size` when none is).
    std::size_t Seek(std::uint32_t entry)
    {
        if (at > 0 && list[at - 1] >= entry)
            at = 0;
        std::size_t step = 1;
        std::size_t high = at;
        while (high < size && list[high] < entry) {
            at = high + 1;
            high += step;
            step *= 2;
        }
        high = std::min(high, size);
        at = static_cast<std::size_t>(std::lower_bound(list + at, list + high, entry) - list);
        return at;
    }
};

// The entry ids of one dictionary: base | 1 .. base | count - 1.
struct Range {
    std::uint32_t base = 0;
    std::uint32_t count = 0;
    bool Holds(std::uint32_t entry) const
    {
        return entry > base && entry < base + count;
    }
};

// The last of the sorted entries that the range holds. (Inline: asked for each slot a read's
// ids move to, mostly of one entry or a few.)
[[gnu::always_inline]] inline std::optional<std::uint32_t> LastWithin(
    const std::vector<std::uint32_t>& entries, const Range& range)
{
    if (range.count == 0)
        return std::nullopt;
    const auto end = std::lower_bound(entries.begin(), entries.end(), range.base + range.count);
    if (end == entries.begin() || !range.Holds(*(end - 1)))
        return std::nullopt;
    return *(end - 1);
}

// The last entry of the range up to `last`.
std::optional<std::uint32_t> LastUpTo(const Range& range, std::uint32_t last)
{
    if (range.count <= 1 || last <= range.base)
        return std::nullopt;
    return std::min(last, range.base + (range.count - 1));
}

// Pairs of one posting list read at chosen places, a window of them at a time: the searches
// below probe a few places of a long list, mostly near each other.
class PairProbe {
public:
    PairProbe(LdContainer& container, std::uint32_t number, const LdItemPlace& place)
        : m_container(container)
        , m_number(number)
        , m_place(place)
    {
    }
    // The pairs read by the last read: [WindowFirst(), WindowEnd()).
    std::size_t WindowFirst() const { return m_first; }
    std::size_t WindowEnd() const { return m_first + m_count; }
    // The list's pairs (a last half pair counted), known once a pair was asked for.
    std::size_t Pairs() const { return (m_length / 4 + 1) / 2; }
    // Word A of pair `index`; 0 when it cannot be read.
    std::uint32_t A(std::size_t index)
    {
        if (index < m_first || index >= m_first + m_count) {
            m_first = index - index % kWindow;
            const std::size_t read = LdReadPlacedItemPart(m_number, m_container, m_place,
                8 * m_first, m_window.data(), 8 * kWindow, m_length);
            m_count = read / 8 + (read % 8 >= 4 ? 1 : 0);
            if (index >= m_first + m_count)
                return 0;
        }
        return LoadWord(m_window.data() + 8 * (index - m_first));
    }

private:
    static constexpr std::size_t kWindow = 256;
    LdContainer& m_container;
    std::uint32_t m_number;
    LdItemPlace m_place;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    std::size_t m_length = 0; // the list's bytes
    std::array<std::uint8_t, 8 * kWindow> m_window; // filled by each read: none unread is read
};

// The first pair of [from, end) whose word A ends the stretch (`ends`) or names an entry number
// of at least `wanted`, in a stretch of one run (ascending numbers up to its end); `end` when
// none, or where the list can no longer be read. The pair before `from` names `lowNumber` (below
// `wanted`), and every number of the run lies below `highNumber`. A long list names its entries
// about evenly, so the place is guessed from the numbers at the stretch's ends; the window read
// at the guess narrows the stretch to one side of it, or holds the pair. Every third guess
// halves the stretch instead, which bounds the reads where the numbers do not lie evenly. Where
// the numbers do not ascend (past an unknown run end), the place found is never before the first
// such pair.
template <typename Ends>
std::size_t FirstReaching(PairProbe& probe, std::size_t from, std::size_t end,
    std::uint32_t wanted, std::uint32_t lowNumber, std::uint32_t highNumber, Ends ends)
{
    const auto reached
        = [wanted, ends](std::uint32_t a) { return ends(a) || (a & kFtxEntryMask) >= wanted; };
    // The pairs before `low` do not reach `wanted`, the pair at `high` does (or ends the run).
    std::size_t low = from;
    std::size_t high = end;
    for (unsigned step = 0; low < high; ++step) {
        std::size_t guess = low + (high - low) / 2;
        if (step % 3 != 2 && highNumber > lowNumber) {
            const double share
                = static_cast<double>(wanted - lowNumber) / static_cast<double>(highNumber - lowNumber);
            guess = low
                + std::min(high - low - 1,
                    static_cast<std::size_t>(share * static_cast<double>(high - low)));
        }
        probe.A(guess);
        if (guess < probe.WindowFirst() || guess >= probe.WindowEnd()) {
            high = std::max(low, std::min(guess, probe.WindowEnd())); // no pair there
            continue;
        }
        const std::size_t first = std::max(low, probe.WindowFirst());
        const std::size_t last = std::min(high, probe.WindowEnd()) - 1;
        if (const std::uint32_t a = probe.A(last); !reached(a)) {
            low = last + 1;
            lowNumber = a & kFtxEntryMask;
            continue;
        }
        if (const std::uint32_t a = probe.A(first); reached(a)) {
            high = first;
            if (!ends(a))
                highNumber = a & kFtxEntryMask;
            continue;
        }
        // The window holds it: halving between `first` (not reached) and `last` (reached).
        std::size_t below = first;
        std::size_t above = last;
        while (above - below > 1) {
            const std::size_t middle = below + (above - below) / 2;
            if (reached(probe.A(middle)))
                above = middle;
            else
                below = middle;
        }
        return above;
    }
    return high;
}

// The run ends of a list (`a(k)` word A of its pair k, `pairs` pairs) found from a few of its
// pairs: the own run's end (its first pair whose word A is 0 or marks the other direction) and,
// when the list ends with its zero word (the index writer writes that one only), the other run's
// end there; nothing when the pairs looked at do not tell. Both runs name their entries in
// ascending order, so where of two pairs the later names a smaller number, the earlier lies in
// the own run and the later in the other: between them each own pair names at least the
// earlier's number and each other pair less, and the first that names less is found by halving.
// Such a fall is looked for between pairs spread ever closer over the list, up to `spread`
// spaces (the own run ends with high numbers, the other starts with low ones); the pair found
// must carry the mark. A list where none falls (it has no other run, or the other's numbers
// start above the own's last) has its pairs tested one by one.
struct FoundRunEnds {
    std::size_t own = RunMarks::kUnknown;
    std::size_t other = RunMarks::kUnknown;
};

// The most spaces between the pairs looked at (a power of two): in a list read whole, where a
// look is a load...
inline constexpr std::size_t kMostSpread = 64;
// ... and through a probe, where a look far from the one before is a read.
inline constexpr std::size_t kProbedSpread = 16;

template <typename WordA>
FoundRunEnds RunEndsByFall(WordA a, std::size_t pairs, std::size_t spread = kMostSpread)
{
    const auto number = [&a](std::size_t k) { return a(k) & kFtxEntryMask; };
    if (pairs < 4 || static_cast<std::int32_t>(a(0)) <= 0)
        return {};
    const bool closed = a(pairs - 1) == 0;
    const std::size_t last = closed ? pairs - 2 : pairs - 1; // the last pair that names an entry
    // The numbers at k * last / spread, every other one of them looked at first.
    const auto at = [last, spread](std::size_t k) { return k * last / spread; };
    std::array<std::uint32_t, kMostSpread + 1> numbers {};
    numbers[0] = number(0);
    numbers[spread] = number(last);
    for (std::size_t stride = spread; stride > 0; stride /= 2) {
        for (std::size_t k = stride; k < spread; k += 2 * stride)
            numbers[k] = number(at(k));
        for (std::size_t k = 0; k < spread; k += stride) {
            if (numbers[k + stride] >= numbers[k])
                continue;
            std::size_t low = at(k); // of the own run
            std::size_t high = at(k + stride); // of the other
            const std::uint32_t least = numbers[k];
            while (high - low > 1) {
                const std::size_t middle = low + (high - low) / 2;
                (number(middle) >= least ? low : high) = middle;
            }
            if (static_cast<std::int32_t>(a(high)) >= 0)
                return {};
            return {high, closed ? pairs - 1 : RunMarks::kUnknown};
        }
    }
    return {};
}

} // namespace

void FtxDecodePostings(std::span<const std::uint32_t> words, std::uint16_t postingWidths,
    const FtxDecodeTarget& target, std::vector<FtxHit>& out)
{
    bool other = false;
    DecodePairs([&words](std::size_t i) { return words[i]; }, words.size(),
        PairFields(FtxWidthsOf(postingWidths)), target,
        [](std::uint32_t) { return true; }, [&out](const FtxHit& hit, bool) { out.push_back(hit); },
        [] { return false; }, other);
}

void FtxFilterHits(const DictContext& context, std::vector<FtxHit>& hits)
{
    const ContextKeeps keeps(context);
    std::erase_if(hits, [&keeps](const FtxHit& hit) { return !keeps(hit); });
}

std::size_t FtxRunEnd(const std::uint8_t* pairs, std::size_t from, std::size_t count, bool wide)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide && __builtin_cpu_supports("avx2"))
        return RunEndWide(pairs, from, count);
#else
    (void)wide;
#endif
    return RunEndNarrow(pairs, from, count);
}

namespace {

// FtxCounterpartSlot worked out from the names.
int CounterpartSlotOf(const DictionarySet& set, int direction, int slot)
{
    const DictionarySlot* own = &set.slots[direction * kDictSlotsPerDirection + slot];
    if (!own->kind)
        return -1;
    const std::string_view name(own->name, strnlen(own->name, sizeof(own->name)));
    const std::size_t underscore = name.rfind('_');
    const std::size_t start = underscore == std::string_view::npos ? 0 : underscore + 1;
    const std::string_view codes = name.substr(start);
    std::array<char, sizeof(own->name) + 1> buffer {};
    std::size_t length = 0;
    const auto append = [&buffer, &length](std::string_view text) {
        text.copy(buffer.data() + length, text.size());
        length += text.size();
    };
    append(name.substr(0, start));
    if (codes.size() >= 5 && codes[2] == '-' && (codes.size() == 5 || codes[5] == '-')) {
        append(codes.substr(3, 2));
        append("-");
        append(codes.substr(0, 2));
        append(codes.substr(5));
    } else if (codes.size() >= 4 && codes.find('-') > 3) {
        append(codes.substr(2, 2));
        append(codes.substr(0, 2));
        append(codes.substr(4));
    } else {
        return -1;
    }
    // The reversed name is as long as the name: it fits the name field.
    for (int s = 0; s < kDictSlotsPerDirection; ++s) {
        const DictionarySlot* candidate = &set.slots[(1 - direction) * kDictSlotsPerDirection + s];
        if (candidate->kind && (length == sizeof(candidate->name) || candidate->name[length] == 0)
            && std::memcmp(candidate->name, buffer.data(), length) == 0)
            return s;
    }
    return -1;
}

// The answers for the slots of the set asked last, while its slots stay as they were: asked for
// every posting list read. A set that was not opened (no opening number) is never kept.
struct CounterpartAnswers {
    const DictionarySet* set = nullptr;
    std::uint64_t opening = 0;
    std::uint64_t slotChanges = 0;
    // By direction and slot: the answer plus 2 (0: not known yet).
    std::array<std::int8_t, 2 * kDictSlotsPerDirection> kept {};
};

constinit CounterpartAnswers g_counterparts;

} // namespace

int FtxCounterpartSlot(const DictionarySet& set, int direction, int slot)
{
    if (direction < 0 || direction > 1 || slot < 0 || slot >= kDictSlotsPerDirection)
        return -1;
    if (set.opening == 0)
        return CounterpartSlotOf(set, direction, slot);
    CounterpartAnswers& answers = g_counterparts;
    if (answers.set != &set || answers.opening != set.opening
        || answers.slotChanges != set.slotChanges) {
        answers.set = &set;
        answers.opening = set.opening;
        answers.slotChanges = set.slotChanges;
        answers.kept.fill(0);
    }
    std::int8_t& kept = answers.kept[direction * kDictSlotsPerDirection + slot];
    if (kept == 0)
        kept = static_cast<std::int8_t>(CounterpartSlotOf(set, direction, slot) + 2);
    return kept - 2;
}

void FtxSpots::Reset(std::size_t count)
{
    m_size = 0; // nothing to keep
    Rebuild(std::bit_ceil(std::max<std::size_t>(16, 2 * count)));
}

// A table of `slots` slots holding the spots held now.
void FtxSpots::Rebuild(std::size_t slots)
{
    std::vector<FtxSpot> old;
    if (m_size != 0)
        old.swap(m_table);
    if (m_table.size() == slots)
        std::fill(m_table.begin(), m_table.end(), FtxSpot {});
    else
        m_table.assign(slots, FtxSpot {});
    m_filter.assign(slots / 8, 0); // eight bits a slot
    m_slotMask = slots - 1;
    m_bitMask = 8 * slots - 1;
    m_size = 0;
    for (const FtxSpot& kept : old) {
        if (kept.entry != 0)
            Add(kept);
    }
}

namespace {

// What the lists of one slot share while the set's slots stay as they are: the slot, the
// decoder's target, the entries of its two runs (its own dictionary's, then its counterpart's).
struct SlotSetUp {
    DictionarySlot* slot = nullptr; // null: the slot has no full-text index
    FtxDecodeTarget target {-1, -1};
    Range own;
    Range theirs;
    PairFields fields {FtxWidths3 {}};
};

SlotSetUp MakeSlotSetUp(DictionarySet& set, int direction, int slotNumber)
{
    SlotSetUp made;
    made.target.direction = direction;
    made.target.slot = slotNumber;
    DictionarySlot* slot = set.Slot(direction, slotNumber);
    if (!slot || !slot->fullText)
        return made;
    made.slot = slot;
    made.target.entryCount = slot->entryCount;
    made.target.counterpartSlot = FtxCounterpartSlot(set, direction, slotNumber);
    if (const DictionarySlot* counterpart = made.target.counterpartSlot >= 0
            ? set.Slot(1 - direction, made.target.counterpartSlot)
            : nullptr)
        made.target.counterpartCount = counterpart->entryCount;
    made.own = {EntryIdMake(direction, slotNumber, 0), made.target.entryCount};
    made.theirs = {made.target.counterpartSlot >= 0
            ? EntryIdMake(1 - direction, made.target.counterpartSlot, 0)
            : 0,
        made.target.counterpartSlot >= 0 ? made.target.counterpartCount : 0};
    made.fields = PairFields(FtxWidthsOf(slot->fullText->postingWidths));
    return made;
}

// The set-ups of the slots of the set asked last, while its slots stay as they were: each read
// of posting lists begins with one, and asks again as its ids move from slot to slot. Each slot
// has its place, so the answer is where it is kept, valid until the next one is asked for (a
// copy would cost more than finding it). A set that was not opened (no opening number) is never
// kept.
class KeptSetUps {
public:
    const SlotSetUp& Of(DictionarySet& set, int direction, int slotNumber)
    {
        if (set.opening == 0) {
            m_unkept = MakeSlotSetUp(set, direction, slotNumber);
            return m_unkept;
        }
        if (m_set != &set || m_opening != set.opening || m_slotChanges != set.slotChanges) {
            m_set = &set;
            m_opening = set.opening;
            m_slotChanges = set.slotChanges;
            ++m_generation;
        }
        Kept& kept
            = m_kept[static_cast<std::size_t>(direction * kDictSlotsPerDirection + slotNumber)];
        if (kept.generation != m_generation) {
            kept.setUp = MakeSlotSetUp(set, direction, slotNumber);
            kept.generation = m_generation;
        }
        return kept.setUp;
    }

private:
    struct Kept {
        SlotSetUp setUp;
        std::uint64_t generation = 0; // made for the set of this generation (0: never)
    };
    const DictionarySet* m_set = nullptr;
    std::uint64_t m_opening = 0;
    std::uint64_t m_slotChanges = 0;
    std::uint64_t m_generation = 0;
    std::array<Kept, 2 * kDictSlotsPerDirection> m_kept {};
    SlotSetUp m_unkept;
};

constinit KeptSetUps g_keptSetUps;

// What the reads of the lists of one slot share: its set-up and the last wanted entry of each
// of its runs.
struct SlotLists {
    // Makes it the slot's (kept when it is the slot already); false when the slot has no
    // full-text index.
    bool Of(DictionarySet& set, int direction, int slotNumber,
        const std::vector<std::uint32_t>* entries, std::uint32_t last)
    {
        if (setUp && direction == setUp->target.direction && slotNumber == setUp->target.slot)
            return setUp->slot != nullptr;
        setUp = &g_keptSetUps.Of(set, direction, slotNumber);
        if (!setUp->slot)
            return false;
        lastOwn = entries ? LastWithin(*entries, setUp->own) : LastUpTo(setUp->own, last);
        lastTheirs
            = entries ? LastWithin(*entries, setUp->theirs) : LastUpTo(setUp->theirs, last);
        // Without entries or a bound every entry is wanted.
        mayHold = (!entries && last == UINT32_MAX) || lastOwn || lastTheirs;
        return true;
    }
    const SlotSetUp* setUp = nullptr; // none yet
    std::optional<std::uint32_t> lastOwn;
    std::optional<std::uint32_t> lastTheirs;
    bool mayHold = true; // a run holds a wanted entry
};

} // namespace

std::vector<FtxHit> FtxReadHits(DictionarySet& set, const DictContext& context,
    std::span<const std::uint32_t> ids, const std::vector<std::uint32_t>* entries,
    const FtxSpots* spots, std::uint32_t last, std::uint8_t flags, std::vector<FtxHit> storage)
{
    if (entries)
        last = UINT32_MAX; // the entries tell alone
    const bool bounded = last != UINT32_MAX;
    const ContextKeeps keeps(context);
    // All hits of every list.
    const bool whole = !entries && !bounded && !spots;
    const auto atSpot = [spots](const FtxHit& hit) {
        return !spots || spots->Holds(FtxSpotOf(hit, hit.position));
    };
    const std::uint32_t* list = entries ? entries->data() : nullptr;
    const std::size_t size = entries ? entries->size() : 0;
    WantedCursor cursor {list, size};
    const auto wanted = [entries, list, size, &cursor, last](std::uint32_t entry) {
        if (!entries)
            return entry <= last;
        // Most pairs of a long list fall between two wanted entries: two comparisons.
        const std::size_t at = cursor.at;
        if ((at == size || entry < list[at]) && (at == 0 || list[at - 1] < entry))
            return false;
        const std::size_t found = cursor.Seek(entry);
        return found < size && list[found] == entry;
    };
    // A hit that lacks one of the flags asked for is not returned: the reads of whole lists leave
    // it unbuilt once the list counts, the others drop it at the end.
    const auto lacks = [flags](const FtxHit& hit) { return (hit.flags & flags) != flags; };
    std::vector<FtxHit> hits = std::move(storage);
    hits.clear();
    // Room for every list read whole at once, so its hits are not copied list by list: a hit a
    // pair, a list's last half pair and its headword's.
    if (whole && flags == 0)
        hits.reserve(FtxPostingBytes(set, ids) / 8 + 2 * ids.size());
    std::size_t lists = 0;
    // A word's lists mostly lie in one slot: what its lists share is worked out once a run.
    SlotLists shared;
    // The lists that count or may count: those read that counted and those passed unread.
    std::size_t mayCount = 0;
    for (std::size_t index = 0; index < ids.size(); ++index) {
        const std::uint32_t id = ids[index];
        if (lists == kFtxListsPerRead)
            break;
        const EntryIdParts parts = EntryIdDecode(id);
        if (parts.special || parts.slot >= kDictSlotsPerDirection || parts.number == 0)
            continue;
        if (!shared.Of(set, parts.direction, parts.slot, entries, last))
            continue;
        // A list of a slot whose runs hold no wanted entry gives no hit; it is read only to tell
        // whether it counts towards the limit, which matters only while the lists not yet read
        // could reach it (taking every list passed unread as one that counts).
        if (!shared.mayHold && mayCount + (ids.size() - index) <= kFtxListsPerRead) {
            ++mayCount;
            continue;
        }
        DictionarySlot* slot = shared.setUp->slot;
        const FtxDecodeTarget& target = shared.setUp->target;
        const Range& own = shared.setUp->own;
        const Range& theirs = shared.setUp->theirs;
        const std::optional<std::uint32_t>& lastOwn = shared.lastOwn;
        const std::optional<std::uint32_t>& lastTheirs = shared.lastTheirs;
        // A list counts towards the limit when the context keeps any of its hits, whether or
        // not their entries are wanted: the entries only spare building hits nobody needs.
        const std::size_t before = hits.size();
        bool counts = false;
        const auto take = [&](const FtxHit& hit, bool isWanted) __attribute__((always_inline)) {
            // Once the list counts, only the hits that are returned need the context's test.
            if (counts) {
                if (isWanted && atSpot(hit) && keeps(hit))
                    hits.push_back(hit);
                return;
            }
            if (!keeps(hit))
                return;
            counts = true;
            if (isWanted && atSpot(hit))
                hits.push_back(hit);
        };
        if (parts.number < slot->entryCount) {
            FtxHit head;
            head.entry = id;
            head.part = kFtxPartHeadword;
            take(head, wanted(id) && !lacks(head));
        }
        // With wanted entries, each run of the list (its own dictionary's entries, then the
        // counterpart's) names them in ascending order, as the index writer writes them: once
        // the list counts and no wanted entry can follow, the rest is not read.
        const auto done = [&](std::uint32_t entry, bool inOther) {
            if ((!entries && !bounded) || !counts)
                return false;
            return inOther ? !lastTheirs || entry > *lastTheirs
                           : (!lastOwn || entry > *lastOwn) && !lastTheirs;
        };
        // The pairs piece by piece; the decoder's state (past the first other-direction pair)
        // goes on from piece to piece.
        PostingBuffer& piece = PostingPiece();
        bool other = false;
        const PairFields& fields = shared.setUp->fields;
        const auto pairA = [&piece](std::size_t k) { return LoadWord(piece.data() + 8 * k); };
        // The first `pairs` pairs of the piece with wanted entries; true when the list ended.
        // Once the list counts, only pairs of wanted entries give hits: the pairs up to the next
        // zero word or first other-direction pair are one run in ascending entry order, so
        // each wanted entry's pairs are found by doubling steps and halving, not pair by pair.
        // The other pairs (the list's start, a run's first pair, its end) go through the
        // decoder one at a time.
        const RunEndKey runKey {set.opening, slot->fullText->serial, parts.number};
        constexpr std::size_t kUnknown = RunMarks::kUnknown;
        const RunMarks kept = entries ? KnownRunEnds().Find(runKey) : RunMarks {};
        // The own run's end; the end of the run after it, when known to be the list's end.
        std::size_t known = kept.end;
        std::size_t knownSecond = kept.second;
        std::size_t firstEnd = kUnknown; // the first run end, once passed
        // How far the pairs of the run read now are known to carry neither a zero word A nor
        // the direction mark: from the list's start for the own run (`ownChecked`), from the
        // pair after the first run end for the other (`checked`; a list that holds another
        // mark keeps being searched for it).
        std::size_t ownChecked = kept.ownClean == kUnknown ? 0 : kept.ownClean;
        std::size_t checked = kUnknown;
        // Pair `index` of the list, whose word A is `a`, is known.
        const auto passed = [&](std::size_t index, std::uint32_t a) {
            std::size_t& clean = other ? checked : ownChecked;
            if (clean != index)
                return;
            if (static_cast<std::int32_t>(a) > 0) {
                clean = index + 1;
                return;
            }
            if (!other) {
                known = index;
                return;
            }
            checked = kUnknown;
            if (a == 0 && knownSecond == kUnknown && firstEnd == known)
                knownSecond = index;
        };
        // The first wanted entry at or after `entry`, from where the search before stopped
        // within a run (from the start again for the other run).
        WantedCursor runCursor {list, size};
        bool cursorOther = false;
        const auto nextWanted = [&](std::uint32_t entry) {
            if (cursorOther != other) {
                cursorOther = other;
                runCursor.at = 0;
            }
            return list + runCursor.Seek(entry);
        };
        const auto decodeWanted = [&](std::size_t pairs, std::size_t from) {
            std::size_t i = 0;
            while (i < pairs) {
                if (!counts || static_cast<std::int32_t>(pairA(i)) <= 0) {
                    const std::uint8_t* at = piece.data() + 8 * i;
                    const bool wasOther = other;
                    const std::size_t index = from / 8 + i;
                    passed(index, pairA(i));
                    if (DecodePairs([at](std::size_t w) { return LoadWord(at + 4 * w); }, 2,
                            fields, target, wanted, take,
                            [&counts] { return !counts; }, other, done))
                        return true;
                    if (other && !wasOther) {
                        firstEnd = index;
                        checked = index + 1;
                        if (index == kept.end && kept.otherClean != kUnknown)
                            checked = std::max(checked, kept.otherClean);
                    }
                    ++i;
                    continue;
                }
                // Before the first run end every pair is of the own run: a known end spares
                // testing them.
                const std::size_t at = from / 8; // the piece's first pair in the list
                std::size_t end = kUnknown;
                // True while the pairs were tested only up to `end`, short of the piece's end.
                bool open = false;
                // Tests the pairs from `start` on, below `limit` (or further, as far as they
                // are known to go on): `end` becomes the first that ends the run, or the limit.
                // The pairs known to go on are not tested again.
                const auto testRun = [&](std::size_t start, std::size_t limit) {
                    std::size_t& clean = other ? checked : ownChecked;
                    const bool joined = clean != kUnknown && clean >= at + start;
                    std::size_t from = start;
                    if (joined) {
                        limit = std::min(pairs, std::max(limit, clean - at));
                        from = std::min(limit, clean - at);
                    }
                    end = FtxRunEnd(piece.data(), from, limit);
                    open = end == limit && limit < pairs;
                    if (joined) {
                        clean = std::max(clean, at + end);
                        if (end < limit)
                            passed(at + end, pairA(end));
                    }
                    if (!other && known == kUnknown && end < limit)
                        known = at + end;
                };
                // Where no wanted entry lies in the counterpart's run, the own run is tested
                // only as far as its wanted pairs lie, a stretch at a time; else it is passed
                // through anyway.
                std::size_t stretch = other || !lastTheirs ? 256 : pairs;
                if (!other && known != kUnknown && known >= at + i + 1) {
                    end = std::min(known - at, pairs);
                } else if (other && firstEnd == known && knownSecond != kUnknown
                    && knownSecond >= at + i + 1) {
                    end = std::min(knownSecond - at, pairs);
                } else {
                    std::size_t& clean = other ? checked : ownChecked;
                    if (clean == at + i)
                        clean = at + i + 1;
                    testRun(i + 1, std::min(pairs, i + 1 + stretch));
                }
                const Range& range = other ? theirs : own;
                while (i < end) {
                    const std::uint32_t number = pairA(i) & kFtxEntryMask;
                    const std::uint32_t* next
                        = number < range.count ? nextWanted(range.base | number) : list + size;
                    if (next == list + size || !range.Holds(*next)) {
                        if (other || !lastTheirs)
                            return true; // no wanted entry can follow
                        i = end;
                        break;
                    }
                    const std::uint32_t wantedNumber = *next & kEntryNumberMask;
                    std::size_t low = i;
                    std::size_t high = i;
                    for (std::size_t step = 1;;) {
                        while (high < end && (pairA(high) & kFtxEntryMask) < wantedNumber) {
                            low = high + 1;
                            high += step;
                            step *= 2;
                        }
                        if (high < end || !open)
                            break;
                        stretch *= 2;
                        testRun(end, std::min(pairs, std::max(high + 1, end + stretch)));
                    }
                    high = std::min(high, end);
                    while (low < high) {
                        const std::size_t middle = low + (high - low) / 2;
                        if ((pairA(middle) & kFtxEntryMask) < wantedNumber)
                            low = middle + 1;
                        else
                            high = middle;
                    }
                    // The list counts already: a hit away from the spots is dropped here, most
                    // of them by their position before they are built.
                    const std::uint32_t entry = range.base | wantedNumber;
                    for (i = low; i < end && (pairA(i) & kFtxEntryMask) == wantedNumber; ++i) {
                        const std::uint32_t b = LoadWord(piece.data() + 8 * i + 4);
                        if (spots
                            && !spots->MayHold(entry,
                                static_cast<std::uint16_t>(
                                    (b >> fields.positionShift) & fields.positionMask)))
                            continue;
                        const FtxHit hit = MakeHit(entry, pairA(i), b, fields);
                        if (atSpot(hit) && keeps(hit))
                            hits.push_back(hit);
                    }
                }
            }
            return false;
        };
        // Once the list counts and the end of the run read now is known, the pieces that hold
        // no pair of a wanted entry are not read: where the next wanted entry lies a good way on,
        // its first pair is searched for in the run (FirstReaching: its numbers ascend up to its
        // known end), and the read goes on from there. Past the own run's wanted entries it goes
        // on from the first pair of the other run. A read after such a search takes a short
        // piece (wanted entries lie far apart in a common word's list), and so does the first
        // read of a long list whose own run's end is known.
        std::size_t length = 0;
        const LdItemPlace place = PostingListPlace(*slot->fullText, parts.number);
        std::uint32_t lastNumber = 0; // of the last pair read
        PairProbe probe(*slot->fullText, parts.number, place);
        // The run ends not known yet are looked for (RunEndsByFall) rather than the pairs tested
        // one by one up to them: in a list of several pieces through the probe (a few short
        // reads), in a list of one piece once it is read.
        const auto probeRunEnds = [&](auto a, std::size_t pairs, std::size_t spread) {
            const FoundRunEnds found = RunEndsByFall(a, pairs, spread);
            if (found.own == kUnknown)
                return;
            known = found.own;
            ownChecked = known;
            knownSecond = found.other;
        };
        bool probed = !entries || known != kUnknown || place.length / 8 < kRunEndsProbed;
        if (!probed && place.length > kPostingPiece) {
            probed = true;
            probe.A(0); // tells the list's length
            probeRunEnds(
                [&probe](std::size_t k) { return probe.A(k); }, probe.Pairs(), kProbedSpread);
        }
        // The pair to read on from (`at` or further); kUnknown when no wanted pair follows.
        // The other run goes on to the list's end unless a zero word ends it first, which the
        // search tells as well.
        const auto readOnFrom = [&](std::size_t at) {
            const std::size_t runEnd = !other ? known
                : firstEnd == known && knownSecond != kUnknown ? knownSecond
                                                                 : (length / 4 + 1) / 2;
            if (runEnd == kUnknown || at >= runEnd)
                return at;
            const Range& range = other ? theirs : own;
            const auto next
                = std::lower_bound(entries->begin(), entries->end(), range.base | lastNumber);
            if (next == entries->end() || !range.Holds(*next))
                return other || !lastTheirs ? kUnknown : runEnd;
            const std::uint32_t wantedNumber = *next & kEntryNumberMask;
            if (wantedNumber <= lastNumber || range.count <= wantedNumber)
                return at;
            // Where the entries lie evenly, the wanted one is expected about here: near, a read
            // costs less than the search.
            const double share = static_cast<double>(wantedNumber - lastNumber)
                / static_cast<double>(range.count - lastNumber);
            if (share * static_cast<double>(runEnd - at) < kReadOnPairs)
                return at;
            return FirstReaching(probe, at, runEnd, wantedNumber, lastNumber, range.count,
                [](std::uint32_t a) { return static_cast<std::int32_t>(a) <= 0; });
        };
        bool glance = entries && known != kUnknown && place.length > kPostingPiece;
        for (std::size_t from = 0;;) {
            if (entries && counts && from > 0) {
                const std::size_t next = readOnFrom(from / 8);
                if (next == kUnknown)
                    break;
                glance = next != from / 8;
                from = 8 * next;
            }
            const std::size_t read = LdReadPlacedItemPart(parts.number, *slot->fullText, place,
                from, piece.data(), glance ? kPostingGlance : kPostingPiece, length);
            glance = false;
            const std::size_t words = read / 4;
            std::fill_n(piece.data() + 4 * words, 4, std::uint8_t {0});
            if (words == 0)
                break;
            if (from == 0 && whole && flags == 0)
                hits.reserve(hits.size() + length / 8 + 1); // a hit a pair, and the headword's
            // A list of an odd number of words ends with a pair whose second word is 0.
            const bool last = from + read >= length;
            const std::size_t pairs = last ? (words + 1) / 2 : words / 2;
            if (!probed && from == 0 && last) {
                probed = true;
                probeRunEnds(pairA, pairs, kMostSpread);
            }
            const auto word = [&piece](std::size_t i) { return LoadWord(piece.data() + 4 * i); };
            // Every hit of a whole list is wanted: the list counts once the context keeps one.
            // The hits are built in a chunk of their own and appended a chunk at a time: a
            // push_back would load the list's end again after each hit's byte fields. With flags
            // (`flagged` true) a hit is built for the test of whether the list counts until it
            // does, and kept when it carries the flags as well (as `take` keeps it); after that a
            // pair without them is passed by unbuilt.
            const auto decodeWhole = [&](auto flagged) {
                const std::size_t start = hits.size();
                bool ended = false;
                for (std::size_t done = 0; !ended && done < pairs; done += kHitChunk) {
                    const std::uint8_t* at = piece.data() + 8 * done;
                    FtxHit* const chunk = HitChunk().data();
                    FtxHit* out = chunk;
                    const auto words = [at](std::size_t i) { return LoadWord(at + 4 * i); };
                    const std::size_t count = 2 * std::min(kHitChunk, pairs - done);
                    const auto all = [](std::uint32_t) { return true; };
                    if constexpr (decltype(flagged)::value) {
                        ended = DecodePairs(
                            words, count, fields, target, all,
                            [&out, &keeps, &counts](const FtxHit& hit, bool isWanted) {
                                const bool kept = keeps(hit);
                                counts = counts || kept;
                                *out = hit;
                                out += kept && isWanted ? 1 : 0;
                            },
                            [&counts] { return !counts; }, other,
                            [](std::uint32_t, bool) { return false; },
                            [flags](std::uint32_t b) {
                                return ((b >> kFtxFlagShift) & flags) != flags;
                            });
                    } else {
                        ended = DecodePairs(
                            words, count, fields, target, all,
                            [&out, &keeps](const FtxHit& hit, bool) {
                                *out = hit;
                                out += keeps(hit) ? 1 : 0;
                            },
                            [] { return false; }, other);
                    }
                    hits.insert(hits.end(), chunk, out);
                }
                counts = counts || hits.size() > start;
                return ended;
            };
            const bool ended = entries ? decodeWanted(pairs, from)
                : whole && flags != 0  ? decodeWhole(std::true_type {})
                : whole                ? decodeWhole(std::false_type {})
                                       : DecodePairs(
                                           word, 2 * pairs, fields, target, wanted, take,
                                           [&counts] { return !counts; }, other, done);
            if (pairs > 0)
                lastNumber = pairA(pairs - 1) & kFtxEntryMask;
            from += 8 * pairs;
            // The list's end ends the run after the first run end when nothing did before.
            if (last && !ended && checked == from / 8 && knownSecond == kUnknown
                && firstEnd == known)
                knownSecond = from / 8;
            if (ended || last)
                break;
        }
        // Only long lists are kept: a short one costs little to test again, and the table stays
        // free for the lists of the common words.
        if (entries && length / 8 >= kRunEndsLeast) {
            RunMarks marks;
            marks.end = known;
            marks.ownClean = known != kUnknown ? known : ownChecked;
            if (known != kUnknown && firstEnd == known) {
                marks.second = knownSecond;
                marks.otherClean = checked;
            } else if (known == kept.end) {
                marks.second = kept.second;
                marks.otherClean = kept.otherClean;
            }
            KnownRunEnds().Keep(runKey, marks);
        }
        if (!counts) {
            hits.resize(before);
            continue;
        }
        ++lists;
        ++mayCount;
    }
    if (flags != 0 && !whole)
        std::erase_if(hits, lacks);
    return hits;
}

namespace {

// The slot whose full-text index holds the entry `id`'s posting list, with the id's parts; null
// for a special id, one outside the slots, or a slot without a full-text index. Inline: asked
// for every list of every word a lookup looks up, and a call passes the parts through memory.
[[gnu::always_inline]] inline DictionarySlot* FullTextSlotOf(
    DictionarySet& set, std::uint32_t id, EntryIdParts& parts)
{
    parts = EntryIdDecode(id);
    if (parts.special || parts.slot >= kDictSlotsPerDirection || parts.number == 0)
        return nullptr;
    // The direction (0 or 1) and the slot are in range: the set's slot is at hand.
    DictionarySlot* slot = &set.slots[parts.direction * kDictSlotsPerDirection + parts.slot];
    return slot->fullText ? slot : nullptr;
}

} // namespace

std::size_t FtxPostingBytes(
    DictionarySet& set, std::span<const std::uint32_t> ids)
{
    std::size_t total = 0;
    for (const std::uint32_t id : ids) {
        EntryIdParts parts;
        DictionarySlot* slot = FullTextSlotOf(set, id, parts);
        if (!slot)
            continue;
        const LdItemPlace place = PostingListPlace(*slot->fullText, parts.number);
        if (place.offset != 0)
            total += place.length;
    }
    return total;
}

namespace {

// The pair index of a list's first pair whose word A is 0 or marks the other direction;
// unknown when the list ends first.
std::size_t OwnRunEnd(LdContainer& container, std::uint32_t number)
{
    PostingBuffer& piece = PostingPiece();
    std::size_t length = 0;
    const LdItemPlace place = PostingListPlace(container, number);
    for (std::size_t from = 0;;) {
        const std::size_t read = LdReadPlacedItemPart(
            number, container, place, from, piece.data(), kPostingPiece, length);
        const std::size_t words = read / 4;
        std::fill_n(piece.data() + 4 * words, 4, std::uint8_t {0});
        if (words == 0)
            return RunMarks::kUnknown;
        const bool last = from + read >= length;
        const std::size_t pairs = last ? (words + 1) / 2 : words / 2;
        const std::size_t end = FtxRunEnd(piece.data(), 0, pairs);
        if (end < pairs)
            return from / 8 + end;
        from += 8 * pairs;
        if (last)
            return RunMarks::kUnknown;
    }
}

} // namespace

std::size_t FtxHitsUpToBound(
    DictionarySet& set, std::span<const std::uint32_t> ids, std::uint32_t last)
{
    std::size_t total = 0;
    for (const std::uint32_t id : ids) {
        EntryIdParts parts;
        DictionarySlot* slot = FullTextSlotOf(set, id, parts);
        if (!slot)
            continue;
        if (parts.number < slot->entryCount && id <= last)
            ++total; // the headword's own hit
        const LdItemPlace place = PostingListPlace(*slot->fullText, parts.number);
        const std::uint32_t length = place.length;
        if (place.offset == 0 || length == 0)
            continue;
        // A kind byte may lead the item: a pair more than the bytes hold never counts short.
        const std::size_t pairs = length / 8 + 1;
        const Range own {EntryIdMake(parts.direction, parts.slot, 0), slot->entryCount};
        const int counterpartSlot = FtxCounterpartSlot(set, parts.direction, parts.slot);
        const DictionarySlot* counterpart
            = counterpartSlot >= 0 ? set.Slot(1 - parts.direction, counterpartSlot) : nullptr;
        const Range theirs {counterpart ? EntryIdMake(1 - parts.direction, counterpartSlot, 0) : 0,
            counterpart ? counterpart->entryCount : 0};
        // Of each run: none of its entries up to `last`, all of them, or some.
        const auto none
            = [last](const Range& range) { return range.count <= 1 || last <= range.base; };
        const auto all = [last, none](const Range& range) {
            return none(range) || range.base + (range.count - 1) <= last;
        };
        const bool ownNone = none(own);
        const bool theirsNone = none(theirs);
        if (ownNone && theirsNone)
            continue;
        if (all(own) && all(theirs)) {
            total += pairs;
            continue;
        }
        PairProbe probe(*slot->fullText, parts.number, place);
        if (!all(own)) {
            // Up to the own run's first pair past `last`: its end (a zero word or the first
            // other-direction pair) or a larger number; the other run holds none or all.
            const std::size_t end = FirstReaching(probe, 0, pairs, last - own.base + 1, 0,
                own.count, [](std::uint32_t a) { return static_cast<std::int32_t>(a) <= 0; });
            total += all(theirs) && !theirsNone ? pairs : end;
            continue;
        }
        // The other run holds some. It begins where the own run ends, which halving cannot
        // find (the other run's numbers start low again): the reads' record of run ends tells
        // it, or the own run is scanned.
        const RunEndKey runKey {set.opening, slot->fullText->serial, parts.number};
        RunMarks marks = KnownRunEnds().Find(runKey);
        std::size_t start = marks.end;
        if (start == RunMarks::kUnknown) {
            start = OwnRunEnd(*slot->fullText, parts.number);
            if (start != RunMarks::kUnknown) {
                marks = RunMarks {};
                marks.end = start;
                marks.ownClean = start;
                KnownRunEnds().Keep(runKey, marks);
            }
        }
        if (start == RunMarks::kUnknown || start >= pairs || probe.A(start) == 0)
            continue; // no other run: the list ends with the own run
        // The other run's first pair carries the direction mark; its numbers ascend from it.
        const std::uint32_t number = last - theirs.base;
        const std::uint32_t startNumber = probe.A(start) & kFtxEntryMask;
        const std::size_t end = startNumber > number
            ? start
            : FirstReaching(probe, start + 1, pairs, number + 1, startNumber, theirs.count,
                [](std::uint32_t a) { return a == 0; });
        total += (ownNone ? 0 : start) + (end - start);
    }
    return total;
}
