#pragma once
// The dictionary sets editor of the settings: the list of sets "DictList", the language combo
// boxes "SourceCombo" and "TargetCombo", the buttons "DictsNew", "DictsRename", "DictsDelete",
// "FromDict" and "ToDict", and the trees of the dictionaries in use ("DictListSel", in lookup
// order) and switched off ("DictListDis") for one direction of the selected set. The actions
// load the sets from the "Dict" settings rows, add, delete, reorder and edit them, and save them.
//
// A "Dict" row the engine cannot read is kept as its text and written back unchanged after the
// edited sets, so an edit never loses a row the user wrote by hand. The state lives in a record
// the application holds (PdkDictionarySetsState), installed with SetDictionarySetsRecord.

#include "engine/dict/SetSpec.h"
#include "engine/doc/DocDictionaries.h"
#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CKvComboBox;
class CKvContainer;
class CKvListExt;
class CKvTree;

struct PdkDictionarySetsState {
    // The set records by set index (at most kMaxDictionarySets); an index no item uses is free.
    std::vector<std::unique_ptr<SetSpec>> sets;
    // The rows that could not be read, written back after the sets.
    std::vector<DictUnreadableRow> unreadable;
    // The language codes the installed dictionaries offer.
    std::vector<std::string> languages;
    // The components, looked up once.
    bool bound = false;
    CKvListExt* list = nullptr;
    CKvComboBox* source = nullptr;
    CKvComboBox* target = nullptr;
    CKvContainer* newButton = nullptr;
    CKvContainer* renameButton = nullptr;
    CKvContainer* deleteButton = nullptr;
    CKvContainer* fromButton = nullptr;
    CKvContainer* toButton = nullptr;
    CKvTree* inUse = nullptr;
    CKvTree* switchedOff = nullptr;
    INT way = 0; // the direction "InitDictOrd" chose
    // What the panel told the user last (empty: nothing).
    std::u16string notice;
};

namespace pdkactions {

inline constexpr INT kMaxDictionarySets = 64;
// The language string of a new set's name.
inline constexpr INT kNewSetString = 61700;
// The longest language code taken from a combo box (engine text, without the terminator).
inline constexpr std::size_t kLanguageCodeBytes = kSetSpecLanguageSize - 1;

// The record the actions use (the application's); nullptr uninstalls.
void SetDictionarySetsRecord(PdkDictionarySetsState* state);
PdkDictionarySetsState* DictionarySetsRecord();

// "InitDictSet", "AddNewDictSet", "DeleteDictSet": no parameters.
WCHAR* InitDictSet(CKvMapStringToPtr* params, void* context);
WCHAR* AddNewDictSet(CKvMapStringToPtr* params, void* context);
WCHAR* DeleteDictSet(CKvMapStringToPtr* params, void* context);
// "InitDictOrd": "way" (int, -1).
WCHAR* InitDictOrd(CKvMapStringToPtr* params, void* context);
// "ListItemUp", "ListItemDown": "list", "tree" (component names).
WCHAR* ListItemUp(CKvMapStringToPtr* params, void* context);
WCHAR* ListItemDown(CKvMapStringToPtr* params, void* context);
// "ListItemLeft", "ListItemRight": no parameters.
WCHAR* ListItemLeft(CKvMapStringToPtr* params, void* context);
WCHAR* ListItemRight(CKvMapStringToPtr* params, void* context);
// "ApplyDictOrd", "ApplyDictSet": no parameters.
WCHAR* ApplyDictOrd(CKvMapStringToPtr* params, void* context);
WCHAR* ApplyDictSet(CKvMapStringToPtr* params, void* context);

// The set index of a "DictList" item (-1 for none).
INT SetIndexOfItem(CKvListExt* list, INT item);
// The names of a NUL-separated list ended by an empty name (bounded by `size` bytes).
std::vector<std::string> NamesOfList(const char* list, std::size_t size);
// Brings the buttons in line with the selected set.
void UpdateDictSetButtons();
// Labels the dictionaries of the set editor's two trees again, in the interface language.
void RelabelDictionarySetTrees();

} // namespace pdkactions
