#pragma once
// The word histories of the search combo boxes, kept in the settings table as engine text joined
// by ";" (newest first), the tree items that carry a localised label, and the user folder
// "DirUsr".
//
// Every length of a history word is measured in bytes of engine text, on save as on load, so a
// word that the engine writes with escapes is kept across a start exactly when it was saved.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvTreeNode.h"

#include <string>
#include <vector>

class CKvComboBox;
class CKvTree;

// At most this many words in a history combo box, newest at index 0.
inline constexpr INT kHistoryMaxItems = 33;
// A history word is shorter than this many bytes of engine text (and characters of UTF-16).
inline constexpr INT kHistoryWordLimit = 100;
// A loaded word keeps at most this many characters.
inline constexpr INT kHistoryLoadedCharsMax = 255;
// The stored value and its terminator fit this many bytes (the settings table keeps 511).
inline constexpr INT kHistoryValueSize = 512;
// The value of a top-level label item's data.
inline constexpr INT kRootItemValue = -1;

// Empties the combo box's list and its text, then appends the words of the setting (name, index):
// each part of the ";"-joined value shorter than 100 bytes, converted to UTF-16 (at most 255
// characters), in order, at most 33 of them.
void LoadHistoryCombo(const char* settingName, INT index, CKvComboBox* combo);

// The texts of the list's items, in order, replacing what items held; returns the list's item
// count (0 without a combo box or list).
INT CollectComboItems(std::vector<std::u16string>& items, CKvComboBox* combo);

// Joins, in list order, every item without ";" whose engine text is shorter than 100 bytes,
// separated by ";", as long as the value stays within 511 bytes, and stores it in the setting
// (name, index). A word that does not fit ends the value: it is cut after the last whole word.
void SaveHistoryCombo(const char* settingName, CKvComboBox* combo, INT index);

// Puts the word at the top of the list: nothing for no word, an empty one, or one of 100
// characters or more; a word already in the list moves up from its place; otherwise, with 32 or
// more words, the word at index 32 goes. The list so holds at most 33 words without repeats.
void AddToHistoryCombo(const WCHAR* word, CKvComboBox* combo);

// A last top-level item labelled with language string stringNumber (data: id 0, value -1);
// nullptr without a tree.
KvTreeNode InsertRootTreeItem(CKvTree* tree, INT stringNumber);
// A last child of parent labelled with language string stringNumber (data: id 0, the value);
// nullptr without a tree.
KvTreeNode InsertChildTreeItem(CKvTree* tree, KvTreeNode parent, INT stringNumber, INT value);

// The name a user's relation group is listed under: the localised name of the reserved groups
// "$History" (the words looked up) and "$Default" (the words added by the shortcut), the stored
// name of any other.
std::u16string ShownGroupName(const std::u16string& stored);

// The user's documents folder (the registry's "Personal" shell folder) followed by "Pandrik/";
// empty when there is no such folder.
std::u16string PersonalProgramFolder();

// Only when the setting "DirUsr" is empty: the user's documents folder (the registry's
// "Personal" shell folder) followed by "Pandrik/", made when it is missing; when there is no such
// folder or it cannot be made, "<DirBin>user/", made when missing. The result is stored as
// "DirUsr". When neither folder can be made, a message box says so (the value is stored all the
// same, so the user can see and change it). Returns false only then.
bool initUserDir();
