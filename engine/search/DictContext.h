#pragma once
// DictContext: the lookup context of one document, which the searches and lookups read and fill:
// the open set, the search flags and masks, the current direction and entry, the result rings.

#include "engine/dict/EntryAccess.h"
#include "engine/dict/HistoryRing.h"
#include "engine/search/FullTextIndex.h"
#include "engine/search/IdPairIndex.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Search flag word.
inline constexpr std::uint32_t kSearchBothDirections = 0x1;
inline constexpr std::uint32_t kSearchMorphology = 0x2;
inline constexpr std::uint32_t kSearchPhonetic = 0x4; // letter "P" of "OptFind"
inline constexpr std::uint32_t kSearchFullText = 0x8;
// Search options that admit the index terminals of one attribute bit (WordSearch.h).
inline constexpr std::uint32_t kSearchAdmitsMatched1 = 0x10;
inline constexpr std::uint32_t kSearchAdmitsExclusive = 0x20;
inline constexpr std::uint32_t kSearchAdmitsMatched2 = 0x40;
inline constexpr std::uint32_t kSearchVariantCapitals = 0x80; // variants admit capitals too
inline constexpr std::uint32_t kSearchTypedInput = 0x100;
inline constexpr std::uint32_t kSearchFullTextIndex = 0x200; // also the full-text word index

// Context flags.
inline constexpr std::uint32_t kContextOperatorsAllowed = 0x8;

inline constexpr int kResultLimit = 20000;

// DictContext::state after a lookup ran (0 before the first).
inline constexpr int kContextLookedUp = 2;

// Merge options: user-dictionary items and user relation groups merged into the word lists.
inline constexpr std::uint8_t kMergeUserItems = 0x1;
inline constexpr std::uint8_t kMergeUserGroups = 0x2;

// A plain lookup's full-text evaluation left until its hits are read (FtxDeferEvaluation): what
// the evaluation needs, taken as the lookup ran, and the hits of the entries the lookup found.
struct FtxDeferredQuery {
    const FtxHit* list = nullptr; // the `hits` it stands for; another pointer: nothing pending
    bool bothDirections = false;
    std::uint8_t direction = 0;
    std::uint32_t searchFlags = 0;
    std::uint32_t partMask = 0;
    std::uint32_t slotMask = 0;
    std::uint64_t setOpening = 0; // the set's opening the query ran on (DictionarySet::opening)
    std::vector<char> tokens; // ended by an empty token
    std::vector<std::uint32_t> entries; // sorted: the entries whose hits `hits` holds already
    std::vector<FtxHit> entryHits; // the hits of the entry asked for last
    // The whole list could pass the capacity: another entry's hits are read from the whole list
    // (`whole`, ended by a zero entry, once it was worked out).
    bool capacityBound = false;
    // The current direction's hits, when they were worked out whole (empty while they are not):
    // those of a capacity-bound list, or of a list with no hit in that direction among the
    // entries found.
    std::vector<FtxHit> first;
    std::vector<FtxHit> whole;
};

// The posting lists of a token list's words in one direction, by token (nothing for a token that
// is no word): looked up once for all the evaluations of a query there.
struct FtxWordLists {
    std::vector<std::vector<std::uint32_t>> ids;
    std::vector<std::size_t> bytes; // FtxPostingBytes of the ids
};

// Lists the full-text evaluation fills anew for every query (engine/search/FullTextQuery.cpp),
// kept emptied between queries while their storage stays small, so that it is not made again.
struct FtxWorkLists {
    FtxWordLists words[2]; // a lookup's word lists in its current direction and the other
    std::vector<std::uint32_t> shared;
    std::vector<std::uint32_t> entries;
    std::vector<std::uint8_t> named;
    std::vector<std::pair<std::size_t, std::size_t>> order;
    std::vector<std::optional<std::vector<FtxHit>>> readAhead;
    FtxSpots spots;
    std::vector<std::vector<FtxHit>> hitLists; // spare hit lists, emptied, and their storage
};

// The tables of a word search's last query, emptied (engine/search/WordSearch.cpp): the next
// query of the context fills them without making them again. A copy of a context starts without.
struct QueryTables;
class KeptQueryTables {
public:
    KeptQueryTables();
    KeptQueryTables(const KeptQueryTables&);
    KeptQueryTables& operator=(const KeptQueryTables&);
    ~KeptQueryTables();
    std::unique_ptr<QueryTables> tables;
};

// The set index, the current direction, the marker flags and the full-text hits are those of the
// entry access's lookup context, so the context is handed to entry access as it is.
struct DictContext : LookupContext {
    std::uint32_t searchFlags = 0;
    std::uint32_t contextFlags = 0;
    std::uint32_t partMask = 0; // full-text part categories, 0: all
    std::uint32_t slotMask = 0; // headword-search slots, 0: all
    std::uint32_t fullTextBits = 0;
    std::uint16_t searchKindsField = 7;
    int resultLimit = kResultLimit;
    bool hadOperators = false; // the last query held operators
    int fullTextError = 0; // why the last full-text query found nothing (kFtxError...)
    std::vector<FtxHit> ownedHits; // the full-text hit list, when the context holds its own
    int hitCount = 0; // entries with full-text hits of the last search (at least 1 while pending)
    FtxDeferredQuery deferred;
    FtxWorkLists ftxWork;
    std::uint32_t currentEntry = 0;
    bool browsing = false; // a browse of the flagged dictionary runs
    std::uint32_t browseSearchFlags = 0; // the search flags when it started
    int state = 0;
    std::u16string searchText; // the text of the last lookup
    std::vector<std::uint32_t> results; // ids of the last lookup
    HistoryRing rings[2];
    std::uint8_t mergeOptions = 0; // kMerge...
    // Per direction, sorted: (entry id, id of a user item or group that holds it) pairs.
    IdPairIndex merged[2];
    KeptQueryTables queryTables;
};
