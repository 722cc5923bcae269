#pragma once
// The lessons of the vocabulary teacher: the user's own entry lists of the open set (the named
// groups of its user-relations slots, '#'), and the words of chosen lessons as a flat list.
//
// A dictionary-data slot ('*') keeps no lists of its own that the engine could read, so only the
// user's groups are lessons; "$Default" and "$History" never are.

#include <cstdint>

struct DictContext;
struct ResultList;

// The most words DocListEntryTexts lists.
inline constexpr int kLessonWordsMax = 32768;

// Appends the lessons of every slot of `direction` (0 or 1) in slot order: each live group of a
// '#' slot (its name, its id, level 0), the reserved groups left out; '*' and other slots add
// none. Returns the number of items added.
int DocListSubDictionaryItems(DictContext& context, int direction, ResultList& list);

// Replaces `list` by the lessons of the context's direction and returns the teacher's option mask
// (the letters of "OptTeac" over "RCA"; unknown letters ignored).
std::uint32_t DocListSubDictionaries(DictContext& context, ResultList& list);

// Replaces `list` by the words of the lessons in `ids` (read up to its first 0): for a group, the
// entries its lines name, each with its headword; for any other entry, the items of its related
// groups (group titles left out). A word already listed is not listed again; ids that name
// nothing add nothing. At most kLessonWordsMax words. Returns the count.
int DocListEntryTexts(DictContext& context, const std::uint32_t* ids, ResultList& list);
