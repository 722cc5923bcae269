#pragma once
// The neighbours of a word in a dictionary's headword index: the headwords that begin like it,
// and those near it with the same first letter. Every scan stops at the slot's last entry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DictContext;

inline constexpr std::size_t kPrefixNeighboursMax = 20;
inline constexpr int kPrefixMissesMax = 3;
inline constexpr int kFirstLetterPositions = 10;

// The form in which beginnings are compared: base letters (accents dropped), small letters,
// without hyphens and blanks.
std::u16string PrefixFold(const char* text);

// From one place before the word's nearest headword on: the ids of the headwords that begin
// like the word (folded), at most 20, until three in a row do not. Returns how many were added.
int PrefixNeighbours(DictContext& context, int direction, int slot, const char* word,
    std::vector<std::uint32_t>& out);

// PrefixNeighbours in the first loaded slot of the current direction that the slot mask allows;
// when that finds nothing, of the word without its accents.
int NearListByPrefix(
    DictContext& context, std::u16string_view word, std::vector<std::uint32_t>& out);

// Of up to 10 headwords from the word's nearest place (one before it when that is not the
// first), those with the word's first letter (folded) are appended up to `limit`. Returns how
// many were added.
int FirstLetterNeighbours(DictContext& context, int direction, int slot, const char* word,
    std::vector<std::uint32_t>& out, std::size_t limit);

// The id of the headword at the word's nearest place in the slot's index: the first headword
// under the deepest place the word reaches, the first of a later first letter when no headword
// has its first letter, the last headword for a word past all of them. 0 when the slot holds no
// data or no headword.
std::uint32_t NearestHeadword(DictContext& context, int direction, int slot, const char* word);
