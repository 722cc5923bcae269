#pragma once
// Full-text queries: the evaluation of a token list (engine/search/QueryText.h) over the hit
// lists of the full-text indexes, the operators that combine them, the sorting of the result
// into the context, and the searches the application runs: a query with part restrictions, and
// the entries that mention the entry shown.

#include "engine/dict/EntryAccess.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct DictContext;
struct DictionarySet;

// Why a query found nothing (DictContext::fullTextError).
inline constexpr int kFtxErrorNone = 0;
inline constexpr int kFtxErrorParentheses = 1; // "(" and ")" do not pair
inline constexpr int kFtxErrorPartName = 2; // "@" without a word or ")" before, or a name after
inline constexpr int kFtxErrorEmptyGroup = 3; // "( )"
inline constexpr int kFtxErrorNoWord = 4; // no word left to search

// Hits a context holds when its document gave it no capacity.
inline constexpr std::size_t kFtxDefaultHitCapacity = 77268;
inline constexpr int kFtxDefaultDistance = 4;
inline constexpr std::size_t kFtxIdsPerWord = 256;

// Option bits of FtxSearch (the letters "BMPF" of the search option).
inline constexpr unsigned kFtxOptionBothDirections = 0x1;
inline constexpr unsigned kFtxSearchFlagsAdded = 0x108;

// Sort options: 1 also by part, instance and sub-index; 2 direction 1 first.
inline constexpr unsigned kFtxSortParts = 0x1;
inline constexpr unsigned kFtxSortDirectionOne = 0x2;

struct FtxPartName {
    const char* name;
    int category;
};
extern const std::array<FtxPartName, 22> FtxPartNames;
// The category of a part name; 0 when the name is not in the table.
int FtxPartNameCategory(std::string_view name);

bool FtxCompareHits(const FtxHit& a, const FtxHit& b, unsigned options);

using FtxHits = std::vector<FtxHit>;
// Sorts [begin, end) like std::stable_sort with FtxCompareHits and `options`, in linear time
// when the range is made of a few runs that are in order already (as hit lists are).
void FtxStableSortHits(FtxHits::iterator begin, FtxHits::iterator end, unsigned options);
// Keeps, in place and in their order, the hits whose entries the sorted `entries` hold; and
// appends those of `hits` to `out`. The hits may come in any order; in entry order (or in a few
// runs of it) each is tried by a step along `entries`. Hits known to be in entry order (entry
// ids ascending) are searched for entry by entry instead, passing those of other entries by.
void FtxKeepHitsOf(
    FtxHits& hits, std::span<const std::uint32_t> entries, bool inEntryOrder = false);
void FtxAppendHitsOf(
    std::span<const FtxHit> hits, std::span<const std::uint32_t> entries, FtxHits& out);
// The operators. Inputs are sorted by entry id; each writes, entry by entry, the qualifying left
// hits and then the qualifying right hits, each once, into `storage` (emptied first: a list whose
// storage is there already).
FtxHits FtxHitsBoth(
    const FtxHits& left, const FtxHits& right, bool samePartInstance, FtxHits storage = {});
FtxHits FtxHitsExcept(const FtxHits& left, const FtxHits& right, FtxHits storage = {});
FtxHits FtxHitsUnion(const FtxHits& left, const FtxHits& right, FtxHits storage = {});
FtxHits FtxHitsNear(const FtxHits& left, const FtxHits& right, int distance, bool eitherOrder,
    bool hyphenated, FtxHits storage = {});
// One operator of "+-&|N_$" applied to two lists.
FtxHits FtxCombine(
    const FtxHits& left, const FtxHits& right, char op, int distance, FtxHits storage = {});

// Evaluates a token list in the context's direction (and the other when `bothDirections`),
// keeping the hits in the context, cut to its capacity and ended by a zero entry id. Switches
// the context's direction when only the other found hits. Returns the number of hits; 0 with
// the context's error set for a malformed query.
int FtxEvaluate(
    DictionarySet& set, bool bothDirections, DictContext& context, std::span<const char> tokens);

// A plain lookup's evaluation left until its hits are read: when the query's hits cannot exceed
// the context's capacity and the context's direction has hits (among the entries `found`, the
// lookup's ids, or elsewhere), the context keeps only the entries found's hits and works the
// rest out when they are asked for (LookupEntryHits for one entry's marks, LookupCompleteHits or
// FtxCompleteHits for the list), exactly as FtxEvaluate and FtxSortHits would have made them.
// The direction, whether there are hits and the marks of the entries found are known at once;
// `hitCount` counts the entries found that hold hits (at least 1) until the list is completed.
// A query whose list cannot be left pending (no hit in the context's direction, or a list the
// capacity cuts before the entries found are sure of their marks) is evaluated whole here, as
// FtxEvaluate and FtxSortHits make it. Returns the number of hits kept (at least 1 while they
// are pending), or -1 when the query must be evaluated by the caller (nothing changed then).
int FtxDeferEvaluation(DictionarySet& set, bool bothDirections, DictContext& context,
    std::span<const char> tokens, std::span<const std::uint32_t> found);
// The context's whole hit list and count, when it was left pending.
void FtxCompleteHits(DictContext& context);

// Sorts the context's hits (its direction first) and counts their distinct entries, which it
// stores in the context and in `count` when given. Returns that count.
int FtxSortHits(DictContext& context, int* count = nullptr);

// Writes "&" when something precedes, the text (in parentheses when it holds "+", " ", "&" or
// "|"), "@" and the part name, always within [out, end) and terminated; a text that does not
// fit is cut, and nothing is written when not even the frame fits. Returns the new end.
char* FtxAppendRestriction(
    char* out, char* end, std::u16string_view text, const char* partName, bool preceded);

// The full-text search of a query with a morphology and a style restriction: 1 when it found
// hits, else 0 (also for a malformed query, whose error the context keeps). With `found` (the
// entries a lookup of the query found) the hit list may be left pending as FtxDeferEvaluation
// leaves it: whether there are hits is known at once, the list is worked out by FtxCompleteHits.
int FtxSearch(DictContext& context, unsigned options, std::u16string_view query,
    std::u16string_view morphology, std::u16string_view style,
    std::span<const std::uint32_t> found = {});

// The hits of an entry's own posting list (the entries that mention its headword) as the
// context's hit list: 2 when there are any, 1 otherwise or when full text is off.
int FtxFindRelations(DictContext& context, std::uint32_t id);
