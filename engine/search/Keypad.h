#pragma once
// The phone-keypad search: a word typed one key letter per character ("a" for a, b or c) turned
// into every letter combination its keys allow, reporting those the direction's morphology
// accepts through the morphology context's output callback.

#include <cstddef>
#include <cstdint>
#include <vector>

struct DictContext;
struct MorphContext;

inline constexpr std::size_t kKeypadWordMax = 40; // characters; longer key words are refused
inline constexpr int kKeypadExpansionsMax = 4001; // tested, and generated, at most
inline constexpr unsigned kKeypadAccents = 0x10; // the language's accented letters
inline constexpr unsigned kKeypadGroups = 0x20; // the letter groups of the keys

// Reports each accepted expansion of `keyWord` (engine text). Returns the number of expansions
// generated; 0 for a missing or too long key word or a direction without morphology.
int KeypadSearch(MorphContext& context, const char* keyWord, unsigned flags);

// The ids of the accepted expansions of `keyWord` in the slots of the context's direction, over
// that direction's morphology (none without one), appended up to `capacity`.
void KeypadFindIds(DictContext& context, const char* keyWord, unsigned flags,
    std::vector<std::uint32_t>& ids, std::size_t capacity);
