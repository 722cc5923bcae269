#pragma once
// The user's own data beside the installed dictionaries: the user dictionary panel "UsrDict"
// (the list "UDList", the edit "UDEdit" and the fields' edits) and the user theme panel "UsrThm"
// (the list "ThmList" and the edit "ThmEdit"). The actions open a panel, add, delete and save
// items, and add a word to the user thesaurus; the storage is the document's and the engine's.
//
// The components are looked up on a panel's first opening and kept in a record the application
// holds (PdkUserPanelsState); the actions work on the record installed with SetUserPanelsRecord
// and do nothing without one.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"
#include "toolkit/lists/CKvListListener.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CKvBaseEdit;
class CKvCheckBox;
class CKvFrame;
class CKvListExt;

// The components of one panel, looked up once.
struct PdkUserPanel {
    CKvFrame* frame = nullptr;
    CKvListExt* list = nullptr;
    CKvBaseEdit* edit = nullptr;
    bool prepared = false; // the limits, listeners and model were given once
    // A user file of the kind exists but is damaged: the engine keeps it read-only, so the panel
    // offers no add, edit or delete (set at each opening).
    bool readOnly = false;
};

// The texts of a user dictionary item as the panel shows them: the letters of its fields, the
// field texts (one per letter, each ended by a zero) and its extra texts as lines.
struct PdkUserItemTexts {
    std::string letters;
    std::u16string fields;
    std::u16string lines;
    bool operator==(const PdkUserItemTexts&) const = default;
};

// Follows the user dictionary list's selection: the item left is stored from the edits, the
// item chosen shown in them.
class PdkUserItemListener : public CKvListListener {
public:
    void ListSelectionChanged(CKvListExt* list, INT index, INT oldIndex) override;
};

struct PdkUserPanelsState {
    PdkUserPanel dictionary; // "UsrDict"
    PdkUserPanel themes; // "UsrThm"
    // The field edits of the user dictionary panel, in the order of kUserFieldEdits.
    std::array<CKvBaseEdit*, 6> fields {};
    CKvCheckBox* advancedHide = nullptr; // "UsrAdvHide"
    // The user dictionary item the edits show (0: none) and its texts as they were shown, so an
    // item the user did not change is not written back.
    std::uint32_t shownItem = 0;
    PdkUserItemTexts shownTexts;
    // The edits' texts right after the item was shown: the six fields, then "UDEdit".
    std::array<std::u16string, 7> shownEdits;
    // The theme item whose lines "ThmEdit" shows (0: none), so a save writes the edit's text to
    // that item only, never over another theme's lines.
    std::uint32_t shownTheme = 0;
    PdkUserItemListener itemListener;
    // The damaged files the user was told about in this run (each is named once).
    std::vector<std::string> toldReadOnly;
};

namespace pdkactions {

// The kinds of user data, as the actions' "typ" gives them.
inline constexpr INT kUserDictionaryKind = 43; // '+'
inline constexpr INT kUserThemeKind = 35; // '#'
// The text limits of the main edits and of the field edits.
inline constexpr INT kUserMainEditLimit = 2048;
inline constexpr INT kUserFieldEditLimit = 512;
inline constexpr const char16_t* kUserFieldEdits[6] = {u"UsrMorfEdit", u"UsrFormEdit",
    u"UsrPronEdit", u"UsrStylEdit", u"UsrVariEdit", u"UsrInfoEdit"};
// The item field each of them edits (the letters of the user dictionary's fixed fields): the
// morphology, the form, the pronunciation, the style, the variant and the information.
inline constexpr char kUserFieldEditLetters[6] = {'m', 'f', 'p', 's', 'v', 'i'};

// The record the actions use (the application's); nullptr uninstalls.
void SetUserPanelsRecord(PdkUserPanelsState* state);
PdkUserPanelsState* UserPanelsRecord();

// "ShowUsrDict", "ShowUsrThm": no parameters.
WCHAR* ShowUsrDict(CKvMapStringToPtr* params, void* context);
WCHAR* ShowUsrThm(CKvMapStringToPtr* params, void* context);
// "NewUsrThm": "typ" (int, 43).
WCHAR* NewUsrThm(CKvMapStringToPtr* params, void* context);
// "DoneUsrThm": "typ" (int, 43), "cod" (int, 2).
WCHAR* DoneUsrThm(CKvMapStringToPtr* params, void* context);
// "DelUsrThm": "typ" (int, 43).
WCHAR* DelUsrThm(CKvMapStringToPtr* params, void* context);
// "AddUsrThm": "entryWnd" (component name), "dictInfo" (int, 0).
WCHAR* AddUsrThm(CKvMapStringToPtr* params, void* context);

// The panel of a kind (nullptr for any other kind or without a record).
PdkUserPanel* UserPanelOf(INT kind);

// The message shown when the user data of a kind could not be saved.
inline constexpr const char16_t* kUserSaveFailedText
    = u"The user data could not be saved; the items stay in the list.";
// The message naming a damaged user file that is kept read-only (the file's name follows the
// first part, the second part ends it).
inline constexpr const char16_t* kUserReadOnlyText
    = u"The user file \"";
inline constexpr const char16_t* kUserReadOnlyTextEnd
    = u"\" is damaged and is kept read-only: its items are shown, but none can be added, "
      u"changed or deleted, and the file is not written.";
// The message shown when the edited item could not be stored (its texts are too long).
inline constexpr const char16_t* kUserItemNotStoredText
    = u"The item could not be stored: a text or the whole item is too long. The edits still "
      u"show what you typed.";

// An item's texts with the six edited fields replaced by `edits` (an empty edit drops its field);
// the fields no edit shows keep their texts. The letters come out in the fields' own order.
PdkUserItemTexts MergeUserFields(
    const PdkUserItemTexts& shown, const std::array<std::u16string, 6>& edits);
// Shows the user dictionary item of list row `row` in "UDEdit" (its extra texts as lines) and
// the field edits; a row without an item empties them.
void ShowUserItem(INT row);
// Shows the lines of the theme of the themes list's row `row` in "ThmEdit"; a row without an
// item empties it.
void ShowThemeItem(INT row);
// Writes the shown item's texts from the edits, renamed to its row's text: always with `force`,
// else only when the edits differ from what was shown. True when nothing had to be written or
// the engine took it.
bool StoreUserItem(bool force);
// Tells the user that the user dictionary item the edits showed could not be stored.
void TellItemNotStored();

} // namespace pdkactions
