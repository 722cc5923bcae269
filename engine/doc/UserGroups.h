#pragma once
// Words recorded in the user's relation groups: the recent words of "$History" and the groups the
// application names. A group is an item of a user-relations slot ('#') whose lines each end with
// "\r\n"; a line is a word, optionally followed by "<" and the short name of its dictionary.

#include <string>
#include <string_view>

struct DictContext;

inline constexpr char kHistoryGroup[] = "$History";
inline constexpr char kDefaultGroup[] = "$Default";
inline constexpr int kGroupLinesKept = 50;
inline constexpr std::size_t kGroupLineMax = 140; // bytes of engine text with "\r\n"
inline constexpr std::size_t kGroupWordMax = 126;

// True when both texts are equal up to and including their first line feed (or their end).
bool UsrLineEquals(std::u16string_view line, std::u16string_view other);

// The group's lines with `line` (ended by "\r\n") appended: unchanged when a line equals it,
// else the oldest lines dropped so that at most 50 remain before it.
std::u16string UsrGroupWithLine(std::u16string_view lines, std::u16string_view line);

// The mode of UsrAddWord that records in the context's direction.
inline constexpr int kModeContextDirection = 3;
// The mode of UsrAddWord that records in the direction opposite to the current entry's.
inline constexpr int kModeOppositeOfEntry = 1;

// Records `word` (UTF-16; empty: the current entry's headword, followed with `withDictionary` by
// "<" and its dictionary's short name) in the group `group` of the first user-relations slot of
// the direction (kModeContextDirection: the context's direction; other modes: the mode XOR the
// current entry's direction). A trailing homograph mark "^1".."^9" is removed and the line is cut
// so that its end always fits. Returns true when the group was stored.
bool UsrAddWord(const char* group, DictContext& context, int mode, std::u16string_view word,
    bool withDictionary = false);
