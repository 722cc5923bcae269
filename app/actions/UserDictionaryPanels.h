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

#include <array>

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
};

struct PdkUserPanelsState {
    PdkUserPanel dictionary; // "UsrDict"
    PdkUserPanel themes; // "UsrThm"
    // The field edits of the user dictionary panel, in the order of kUserFieldEdits.
    std::array<CKvBaseEdit*, 6> fields {};
    CKvCheckBox* advancedHide = nullptr; // "UsrAdvHide"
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

} // namespace pdkactions
