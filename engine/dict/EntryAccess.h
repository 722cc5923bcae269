#pragma once
// Entry access by entry id: an EntryId names a slot of the open set and an entry of it (or the
// dictionary itself, or a group of full-text hits). This header decodes ids, fetches headwords
// and translation lists, and turns full-text hits into the ids of a result list.
//
// Ids come from histories, links, settings and other programs: a slot number above 31, a set
// that is not open, an empty slot or an entry number past the container's count all give an
// empty text and a zero count, never a read outside a table.

#include <cstddef>
#include <cstdint>

struct DictionarySet;
struct DictionarySlot;
struct UserDictionary;

inline constexpr std::uint32_t kEntryNumberMask = 0x7FFFFF;
inline constexpr std::uint32_t kEntryDictionaryItself = 0x7FFFFF;
inline constexpr std::uint32_t kEntrySpecial = 0x800000;
inline constexpr unsigned kEntrySlotShift = 24;
inline constexpr std::uint32_t kEntrySlotMask = 0x7F;
inline constexpr std::uint32_t kEntrySecondDirection = 0x80000000u;
inline constexpr std::uint32_t kEntrySpecialFieldMask = 0xFF;
inline constexpr unsigned kEntrySpecialGroupShift = 8;
inline constexpr std::uint32_t kEntrySpecialGroupMask = 0x7FFF;

inline constexpr std::size_t kEntryHeadwordSize = 256;
inline constexpr std::size_t kTranslationListReserve = 64;

inline constexpr int kHitGroupMax = 256;
inline constexpr int kHitGroupSize = 200;
inline constexpr std::uint32_t kHitFieldPlain = 0x100;
inline constexpr std::uint32_t kHitFieldExpanded = 0x200;
inline constexpr std::uint32_t kHitFieldPosition = 0x5100;

// Context flags.
inline constexpr std::uint8_t kContextMarkers = 0x1; // entry information markers in the output
inline constexpr std::uint8_t kContextDirectionMark = 0x2; // " ~" on ids of the other direction

// One occurrence of a full-text query's word (the result records of the full-text search).
struct FtxHit {
    std::uint32_t entry = 0; // EntryId; 0 ends a hit list
    std::int16_t instance = 0;
    std::int16_t position = 0;
    std::uint8_t part = 0; // the field number of the occurrence
    std::uint8_t partClass = 0;
    std::uint8_t subIndex = 0;
    std::uint8_t flags = 0;
};

// FtxHit::flags bit 3: the word lies in the second text of a translated pair (a "coll2", "samp2"
// or "idis2" item), which the entry display writes as a value of its own.
inline constexpr std::uint8_t kFtxHitSecondText = 0x8;

// The view of a slot ("vcorp") whose "aggr" layout lists the fields whose hits are grouped and
// shows the groups.
inline constexpr int kAggregatedView = 3;

struct HitGroup {
    std::uint16_t firstHit = 0;
    std::uint16_t latestHit = 0;
    std::uint16_t number = 0; // within its slot, from 1
    std::uint16_t count = 0;
};

struct LookupContext;

// A hit list worked out only when it is read: a lookup may leave its full-text part until an
// entry's marks or the whole list are asked for (the word search plugs one in).
class PendingHits {
public:
    // The hits of one entry, ended by an entry id of 0; valid until the next call.
    virtual const FtxHit* EntryHits(const LookupContext& context, std::uint32_t entry) const = 0;
    // Works the whole list out into the context's hits.
    virtual void Complete(LookupContext& context) const = 0;

protected:
    ~PendingHits() = default;
};

// The caller's lookup context (kept by the document layer).
struct LookupContext {
    int setIndex = -1;
    std::uint8_t flags = 0; // kContext...
    std::uint8_t direction = 0; // of the current query: 0 or 1
    std::uint32_t lastId = 0; // the id formatted last, unless the request said otherwise
    std::uint32_t groupMask = 0; // sub-items whose group mask shares no bit are left out; 0: all
    const FtxHit* hits = nullptr; // ended by an entry id of 0; null: no query
    std::size_t hitCapacity = 0; // records the list may hold at most
    HitGroup groups[kHitGroupMax];
    int groupCount = 0;
    const PendingHits* pendingHits = nullptr; // set while `hits` waits to be worked out
};

// The hits to mark in one entry: its own while the list is pending, else the whole list.
inline const FtxHit* LookupEntryHits(const LookupContext& context, std::uint32_t entry)
{
    return context.pendingHits ? context.pendingHits->EntryHits(context, entry) : context.hits;
}

// The whole hit list, worked out now when it was left pending.
inline void LookupCompleteHits(LookupContext& context)
{
    if (context.pendingHits)
        context.pendingHits->Complete(context);
}

struct EntryIdParts {
    int direction = 0;
    int slot = 0; // 0-127 as stored; only 0-31 name a slot
    std::uint32_t number = 0;
    bool special = false;
};

// Both are inline: the full-text reader makes an id for every pair of a posting list.
inline EntryIdParts EntryIdDecode(std::uint32_t id)
{
    EntryIdParts parts;
    parts.direction = (id & kEntrySecondDirection) ? 1 : 0;
    parts.slot = static_cast<int>((id >> kEntrySlotShift) & kEntrySlotMask);
    parts.number = id & kEntryNumberMask;
    parts.special = (id & kEntrySpecial) != 0;
    return parts;
}

inline std::uint32_t EntryIdMake(int direction, int slot, std::uint32_t number)
{
    return (direction ? kEntrySecondDirection : 0)
        | ((static_cast<std::uint32_t>(slot) & kEntrySlotMask) << kEntrySlotShift)
        | (number & kEntryNumberMask);
}

// The slot an id names, null when the id, the set or the slot does not hold one.
DictionarySlot* EntryIdSlot(DictionarySet* set, std::uint32_t id);
// True when the slot holds a readable entry of that number (an open container, in range).
bool EntryIdInRange(const DictionarySlot& slot, std::uint32_t number);
// The user dictionary of a '+' or '#' slot when item `number` is one of its live items (in
// range, not deleted); null otherwise.
const UserDictionary* EntryIdUserItem(const DictionarySlot& slot, std::uint32_t number);

// The headword of an id in engine text, at most `size` bytes with the terminator; empty for
// special ids and ids that name nothing. The dictionary itself gives its title's name for the
// engine's user-interface language; a user item ('+' or '#' slot) its headword as stored.
// `dropMarkers` also drops the homograph marks of a dictionary's headword.
void GetEntryHeadword(
    int setIndex, std::uint32_t id, char* buffer, std::size_t size, bool dropMarkers);

// Removes display codes in place: code 2 and 'H' becomes '^' (dropped with `dropMarkers`); any
// other code 2 skips its letter and a following '.'; code 5 is dropped; '*' is dropped with
// `dropMarkers`.
void EntrCleanHeadword(char* text, bool dropMarkers);

// The headword as UTF-16 into `buffer` (`size` characters with the terminator): a special id
// shows its group label "a - b"; with the context's direction mark, ids of the other direction
// get " ~". The dictionary itself or a null buffer leave the buffer unchanged. Returns the
// slot's tag (0 when the id names no slot).
std::uint32_t EntrGetHeadwordText(
    LookupContext& context, std::uint32_t id, char16_t* buffer, std::size_t size);

// The translation words of an entry (of a user item in a '+' slot: its lines that begin with
// '=', without the '='), each once, NUL-separated in `buffer` (`size` characters);
// `count` receives their number. With `maxWords` > 0 the list stops after that many words. The
// list stops growing when fewer than 64 characters of room remain.
void EntrGetTranslationList(LookupContext& context, std::uint32_t id, char16_t* buffer,
    std::size_t size, int* count, int maxWords = 0);

// True when `text` equals one of the entry's translation words.
bool EntrHasTranslation(LookupContext& context, std::uint32_t id, const char16_t* text);

// The letter of a full-text field number (1-11, 18, 19), 0 when it has none. With a slot, the
// letter counts only when the slot's view 3 aggregates that field ("aggr").
int FtxFieldCode(int fieldNumber, const DictionarySlot* slot = nullptr);

// Copies the context's hits into `ids` and `fields` (each `capacity` values, the last kept for
// the closing 0). Without `positions`, every hit in a field without a letter, one id each.
// With positions (pairs of a hit index and an id, ended by a negative index), each id followed
// by the hits of that hit's field, hits of aggregated fields gathered into groups of 200 (one
// special id a group; at most 256 groups, later hits are written singly). Returns the number
// of ids written.
int FtxCopyHits(LookupContext& context, const std::int32_t* positions, std::uint32_t* ids,
    std::uint32_t* fields, std::size_t capacity);
