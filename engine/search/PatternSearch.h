#pragma once
// Wildcard and anagram search: the headwords of every enabled dictionary slot ('*') and user
// dictionary ('+') of a direction that match a pattern ("*", "?", "[set]", "|" as in
// engine/text/Wildcard.h) or are made of the same letters as the query.
//
// Every search is bounded: at most kPatternResultMax ids in all, each slot's search stops at its
// capacity, patterns are cut at kPatternTextMax bytes, and the matcher's work is linear in the
// pattern's stars times the headword's length. A dictionary's headwords are read once for the
// container's life (its headword cache).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct LdContainer;
struct UserDictionary;

// PatternFlags: bits 0-4 come from the option letters "BCSUV"; the caller adds 0x100 or 0x200.
inline constexpr std::uint32_t kPatternBothDirections = 0x1; // B: the other direction too
inline constexpr std::uint32_t kPatternExact = 0x2; // C: no folding of case and accents
inline constexpr std::uint32_t kPatternNoSeparators = 0x4; // S: "-" and " " removed
inline constexpr std::uint32_t kPatternLetterSets = 0x8; // U: anagrams by distinct letters
inline constexpr std::uint32_t kPatternHeadingMode = 0x10; // V: headwords read in mode 2
inline constexpr std::uint32_t kPatternWildcard = 0x100;
inline constexpr std::uint32_t kPatternAnagram = 0x200;
inline constexpr char kPatternOptionLetters[] = "BCSUV";

inline constexpr std::size_t kPatternResultMax = 128; // ids of a whole search, with the 0
inline constexpr std::size_t kPatternTextMax = 254; // bytes of engine text of a pattern
inline constexpr std::size_t kPatternNormalizedMax = 256; // with the terminator

// The slots a search covers: the set, its current direction, the context's search flags (bit 0
// allows the second direction) and the slot mask (bit per slot; 0: all slots).
struct PatternSearchScope {
    int setIndex = -1;
    int direction = 0;
    std::uint32_t searchFlags = 0;
    std::uint32_t slotMask = 0;
};

// Searches the direction of the scope, then the other one when flag 0x1 asks for it or nothing
// was found and the context allows it (its search flag bit 0, the set's languages differ). Writes
// EntryIds (slot and direction in the top byte) into `out`, which holds kPatternResultMax ids,
// ended by 0. Returns the number of ids.
int WildAnagSearch(const PatternSearchScope& scope, std::u16string_view pattern, std::uint32_t* out,
    std::uint32_t flags);

// The entry numbers of one dictionary container that match, at most capacity - 1, ended by 0.
// Returns their number.
int PatternSearchIndex(LdContainer& container, const char* pattern, std::uint32_t flags,
    std::uint32_t* out, std::size_t capacity);

// The numbers of the live items of a user dictionary that match, at most capacity - 1, ended by
// 0, in item order. Returns their number.
int PatternSearchUser(const UserDictionary& dictionary, const char* pattern, std::uint32_t flags,
    std::uint32_t* out, std::size_t capacity);

// The text (cut at kPatternNormalizedMax - 1 bytes) folded to small letters without accents
// unless kPatternExact, without "-" and " " with kPatternNoSeparators; a candidate headword also
// loses one trailing "*" and a trailing three-byte format code (0x02 and two bytes).
std::string PatternNormalize(std::uint32_t flags, std::string_view text, bool candidate);

// The anagram key: the characters sorted (escapes whole); with kPatternLetterSets each run of
// equal characters kept once.
std::string SortLetters(std::string_view word, std::uint32_t flags);

// The first letter that counts of a word: leading "-", " " and "'" skipped, an accent escape's
// letter or an accented letter's base letter, folded. 0 for a word without one.
char FirstLetterKey(std::string_view word);
