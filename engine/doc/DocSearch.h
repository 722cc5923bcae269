#pragma once
// The document's lookups: preparing the text of each kind of input and running its search, the
// search kinds that widen a lookup when it finds little, and the lookup of a typed word with its
// record in the recent words.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct DictContext;
struct DocOptions;

inline constexpr std::size_t kSearchKindsIds = 128;
inline constexpr std::size_t kSearchKindsWordMax = 4096;

// Search-kinds bits.
inline constexpr std::uint32_t kKindBaseForms = 0x1;
inline constexpr std::uint32_t kKindSimilar = 0x2;
inline constexpr std::uint32_t kKindKeypad = 0x4;
inline constexpr std::uint32_t kKindKeypadSecond = 0x8;
inline constexpr std::uint32_t kKindFirstLetter = 0x10;
inline constexpr std::uint32_t kKindRetryOtherDirection = 0x80;

// Input modes of a lookup.
inline constexpr int kInputTyped = 0; // 0-2: typed input
inline constexpr int kInputWordAt = 3; // the word at a position
inline constexpr int kInputWordAtWidened = 4; // the word at a position, with its neighbours
inline constexpr int kInputPasted = 5;
inline constexpr int kInputPastedOtherWay = 6; // pasted, in the other direction
inline constexpr int kInputCurrentText = 7;

// Widens the results by the kinds of `kinds` (base forms 1, keypad 4, similar words 2, keypad
// second form 8, same first letter 16, in that order) up to `capacity` ids, repeated ids
// removed. Returns the number of ids.
int DocSearchKinds(DictContext& context, std::u16string_view word, std::uint32_t kinds,
    std::vector<std::uint32_t>& ids, std::size_t capacity);
// DocSearchKinds over the context's search text into its results; when nothing is found and the
// set has two languages, in the other direction too (the direction stays there only when that
// finds something).
int DocSearchBothDirections(DictContext& context, std::uint32_t kinds);
// Prepares the search text of the input mode and runs its search into the context's results.
int DocPrepareSearch(DocOptions& options, int mode, std::u16string_view text, std::size_t position);
// Looks a word up in the open set, widening a lookup that finds nothing; a typed word that was
// found is recorded in the user's recent words ("$History"). Returns the number of results and
// the direction in `direction` (0 without a set).
int DocLookupWord(
    DocOptions& options, std::u16string_view word, std::size_t position, int mode, int* direction);
// True when the results hold ids of both directions.
bool DocResultsMixDirections(const DictContext& context);
