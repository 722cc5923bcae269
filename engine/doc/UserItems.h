#pragma once
// The document's operations over the items of its user dictionaries: the slots of kind '+' (user
// words) and '#' (user relation groups) in the context's current direction. Entry ids of user
// items are item numbers with the slot and direction bits (engine/dict/EntryAccess.h). Every
// operation answers 0, false or nothing when the set, slot, dictionary or item is missing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct DictContext;
struct ResultList;

inline constexpr std::size_t kUsrListedItemsMax = 32768;

// The headword of the user item `id` as UTF-16 into `out` (terminated, cut to fit). Returns its
// length; empty for an id that names no item.
std::size_t UsrGetHeadwordText(DictContext& context, std::uint32_t id, std::span<char16_t> out);

// Saves each user dictionary of slot kind `kind` in the current direction that has changes, then
// lists the ids of its items not marked deleted (at most 32,768). Returns the count.
std::size_t UsrListAllItems(DictContext& context, char kind, std::vector<std::uint32_t>& ids);

// Appends an item with an empty headword to the first user dictionary of kind `kind` in the
// current direction; its id, or 0 when there is none or it is read-only.
std::uint32_t UsrAddItem(DictContext& context, char kind);

// Stores the texts of item `id` (field letters, the field texts each ended by a zero, lines of
// extra texts) and, when `headword` is not empty, renames it. No letters and no lines delete it.
// False when the item is missing, its dictionary read-only or the texts do not fit.
bool UsrSetItemText(DictContext& context, std::uint32_t id, std::u16string_view headword,
    const char* letters, const std::u16string& fieldTexts, const std::u16string& lines);

// The texts of item `id` as the item editor shows them (UsrGetItemText): the letters of its fields,
// the field texts (one per letter, each ended by a zero) and its extra texts as lines (at most
// kUsrItemLinesSize characters). Each output may be null. False for an id that names no item.
bool UsrGetItemTexts(DictContext& context, std::uint32_t id, std::string* letters,
    std::u16string* fieldTexts, std::u16string* lines);

// Marks item `id` deleted (counted as one change).
bool UsrMarkDeleted(std::uint32_t id, DictContext& context);

// For each user dictionary of kind `kind` in the current direction: with `save`, writes its
// changes; without it, reads it again from its file, dropping the changes. After saving, the
// current direction's merged index is rebuilt when merging is on. False when a dictionary could
// not be saved (its file is left as it was and its changes are kept).
bool UsrSaveOrReload(DictContext& context, char kind, bool save);

// The file names (engine text) of the user dictionaries of kind `kind` in the current direction
// that are read-only: their file exists but did not open or validate, so their changes are
// refused and they are never saved over.
std::vector<std::string> UsrReadOnlyFiles(DictContext& context, char kind);

// The user's relation groups of '#' slot `slot` in the current direction as flat items (name and
// id, level 0), "$Default" and "$History" left out. Returns the number of items added to `list`.
int DocListUserGroups(DictContext& context, int slot, ResultList& list);

// The tree of user items that the item lists show, as a flat list. The node list is `ids` (ended
// by 0): user items of '+' or '#' slots of the context's set. Their nesting is the user
// dictionary's own: an item's sub-items are its extra texts, each as the item editor shows it
// ("text", or "text = value"). Every item goes to `list` at `level` (its headword, its id, the
// flag word's level bits; kListGroupTitle when it has sub-items), followed by its sub-items one
// level deeper (their texts, the item's id). The texts are also written NUL-separated into
// `buffer`; the list stops before the first text that would leave fewer than
// kItemTreeBufferReserve characters of the buffer free. Ids that name no live item are passed
// over. Returns the end of the texts written in `buffer` (the place after the last NUL).
inline constexpr std::size_t kItemTreeBufferReserve = 32;
std::size_t DocListItemTree(DictContext& context, const std::uint32_t* ids, ResultList& list,
    int level, std::span<char16_t> buffer);

// Rebuilds the merged index of `direction`: with kMergeUserGroups, the entries that the lines of
// every live group of a '#' slot resolve to, each paired with the group's id; with
// kMergeUserItems, the entries of the words of every live '+' item whose headword holds a blank
// or "-", each paired with the item's id.
void UsrBuildMergedIndex(DictContext& context, int direction);

// Merge options from option letters: kMergeUserItems with "o", kMergeUserGroups with "u"; both
// directions' merged indexes are rebuilt.
void UsrSetMergeOptions(DictContext& context, std::string_view letters);
