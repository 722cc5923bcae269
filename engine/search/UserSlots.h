#pragma once
// The user dictionaries that the '+', '%' and '#' slots of a set hold, as the searches and the
// document layer use them: items and groups of a slot's dictionary, and saving them all.

#include <cstddef>
#include <cstdint>
#include <string>

struct DictionarySet;

// Bytes of engine text a user headword is read into, with its terminator.
inline constexpr std::size_t kUsrHeadwordTextSize = 1024;

// The item number of `word` (engine text) in the user dictionary of (direction, slot); 0 when
// the slot holds none or the word is not there.
std::uint32_t UsrSlotFindItem(DictionarySet& set, int direction, int slot, const char* word);
// The number of items of the slot's user dictionary (0: none).
std::uint32_t UsrSlotItemCount(DictionarySet& set, int direction, int slot);
// The headword of an item (engine text); empty for a deleted or missing item.
std::string UsrSlotHeadword(DictionarySet& set, int direction, int slot, std::uint32_t item);
// The lines of a relation group of a '#' slot; false when the group does not exist.
bool UsrSlotGroupText(
    DictionarySet& set, int direction, int slot, const char* group, std::u16string& lines);
// Stores a group's lines, appending the group when it does not exist; false when the slot holds
// no writable dictionary or the lines do not fit.
bool UsrSlotStoreGroup(
    DictionarySet& set, int direction, int slot, const char* group, const std::u16string& lines);
// Saves the changed user dictionaries of a set; false when one could not be saved.
bool UsrSaveSetDictionaries(DictionarySet& set);
