#pragma once
// Opening and closing the document's dictionary set, and the set specifications of the "Dict"
// rows.

#include "engine/dict/SetSpec.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct DocOptions;

// Builds the folder lists, opens the engine's set list when no set was open, completes the
// "Dict" rows with the sets found on disk (appended after the user's own, at most 64), opens the
// active set and resets the lookup context. A set that does not open leaves no set in the context
// and gives false. `extraData` and `extraSound` are zero-separated folder lists ended by an empty
// name (may be null).
bool DocOpenDictionaries(DocOptions& options, const char* extraData, const char* extraSound);
// Closes the open set; closing the last one closes the engine's set list. False when a changed
// user dictionary could not be saved (its file is left as it was).
bool DocCloseDictionaries(DocOptions& options);

// A user dictionary of the open set whose changes could not be saved to its own file.
struct DocUnsavedUserFile {
    std::u16string file; // the dictionary's own file, left as it was
    std::u16string copy; // the new file that holds the changes; empty when none could be written
};

// Saves the changed user dictionaries of the open set. Each one that cannot be saved is written
// whole into a new file in the first of `keepFolders` (folders ending in a separator) that takes
// it, named after its own file with " (unsaved)" and a number when that name is taken. Returns the
// dictionaries that could not be saved; the set stays open and their changes stay in memory.
std::vector<DocUnsavedUserFile> DocSaveUserDictionaries(
    DocOptions& options, std::span<const std::u16string> keepFolders);
// The folders for such copies, in order: "Pandrik/" in the user's documents folder (the "Personal"
// shell folder of the registry) when one is named, then the temporary folder; each ends in a
// separator.
std::vector<std::u16string> DocKeepFolders();

// A "Dict" row that does not parse: its number and its text as stored.
struct DictUnreadableRow {
    int row = 0;
    std::string text;
};

// Parses the "Dict" rows 0 .. count - 1, stopping at the first that does not parse, and looks up
// each set's files in the data folders.
std::vector<std::unique_ptr<SetSpec>> DictLoadSets(int count);
// The same, going on past a row that does not parse: such a row gives no set and is handed back
// in `unreadable` (in row order), so that an editor of the sets can write it back unchanged.
std::vector<std::unique_ptr<SetSpec>> DictLoadSets(
    int count, std::vector<DictUnreadableRow>& unreadable);
// Writes the sets into rows 0 .. n - 1 and empties the later rows. A set whose text does not fit
// keeps its row's old value, so no row of the list is left empty.
void DictSaveSets(std::span<const std::unique_ptr<SetSpec>> sets);
// The name of set `index` (the "Dict" row up to its first unescaped ":") as UTF-16, at most 255
// characters; empty when the row is empty or does not parse.
void DictGetSetName(int index, std::span<char16_t> out);
// The part of a set name that is shown to the user: a name made from a set description holds a
// short form of the language pair after a "|" ("English - German|EN-DE"), which the stored name
// keeps and the user interface leaves out.
std::u16string_view DictSetDisplayName(std::u16string_view name);
