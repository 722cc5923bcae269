#pragma once
// The document's current entry: its result tree, the history of entries shown, the relation
// options, and the query/command switch over an entry id.

#include <cstdint>

struct DictContext;
struct DocOptions;

inline constexpr unsigned kUpdateResultTree = 1;
inline constexpr unsigned kUpdateHistory = 2;
inline constexpr unsigned kUpdateCurrent = 4;

// Flag 1: with a relation pattern, rebuilds the result tree of `id` (without an id, clears it)
// and reports true. Flag 4: remembers the id as the current entry unless it stands for no entry.
// Flag 2: adds a real id (not 0, not special) to the history of entries shown.
bool DocUpdateResults(DocOptions& options, unsigned flags, std::uint32_t id);

// Sets the relations mask and rebuilds the pattern and the current entry's result tree; false
// when the mask is unchanged.
bool OptSetRels(DocOptions& options, std::uint32_t mask);

// Queries and commands over an entry id (the current entry when `argument` is 0): 1 the current
// entry, 2/4 whether a previous/next entry exists (by entry number in a dictionary, whose entries
// follow its headword list from entry 1; by item number in a user dictionary), 3/5 the current
// entry moves there (returns its id, 0 when there is none), 7 whether the id stands for no entry, 8
// the slot's kind, 9 a user item's flags (low 14 bits) or the u32 value of a dictionary entry's
// first part, 10 whether the item is live, 33/34/35 the direction (read, set, flip), 36/37 the
// slot's display byte (read; set to the argument, in the current entry's slot), 38 the views of the
// slot that are defined, 39 whether a part of the entry has a first (bit 0) or a second (bit 1) id
// list, 49 whether the dictionary is flagged (header flag 0x08; user slots always), 50 whether the
// id is special, 51 whether the user has relation groups of their own, 54 a browse of the first
// flagged dictionary starts (its entry 1 becomes current, searching both directions pauses; returns
// that id), 55 the browse ends. 0 without an open set, for special ids below 49, and for other
// codes.
std::int32_t DocPosInfo(DictContext& context, int code, std::uint32_t argument);
