#pragma once
// The document's extra list: the entries of the first flagged dictionary of the set (header flag
// 0x08), browsed from its first entry, as flat list items.

#include <cstddef>

struct DictContext;
struct ResultList;

// At most this many entries go into the list.
inline constexpr std::size_t kEntryListMax = 20000;

// On: starts a browse of the first flagged dictionary (as DocPosInfo 54) and fills `list` with
// its entries from its first one (headword, id, level 0), at most kEntryListMax. Off: ends the
// browse (as DocPosInfo 55) and empties `list`. Returns the number of items; 0 without a set or
// a flagged dictionary.
int DocFillEntryList(DictContext& context, bool on, ResultList& list);
