#pragma once
// The find frame ("EntrFind": a word searched in the shown entry) and the advanced-find frame
// ("EntrFindAdv": full-text, wildcard and anagram pages with their histories). Each is bound
// once, the first time it is asked for (the application's start binds both, hidden): its edits
// limited, its combo boxes given list models and the advanced pages' histories read. A frame or
// component the skin lacks makes its step a no-op.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

class CKvBaseEdit;
class CKvCheckBoxGroup;
class CKvComboBox;
class CKvFrame;

namespace pdkactions {

inline constexpr INT kFindEditMax = 128;

// What the application keeps of the two frames once bound (borrowed from the skin's frames).
struct FindFrameParts {
    CKvFrame* find = nullptr; // "EntrFind"
    CKvBaseEdit* findEdit = nullptr; // "FindEdit"
    CKvComboBox* findCombo = nullptr; // "FindCombo"
    CKvFrame* advanced = nullptr; // "EntrFindAdv"
    CKvBaseEdit* ftxEdit = nullptr; // "EFAFTXComboEdit"
    CKvBaseEdit* wildEdit = nullptr; // "EFAWildComboEdit"
    CKvBaseEdit* anagEdit = nullptr; // "EFAAnagComboEdit"
    CKvBaseEdit* item1 = nullptr; // "FoItm1"
    CKvBaseEdit* item2 = nullptr; // "FoItm2"
    CKvComboBox* ftxCombo = nullptr; // "EFAFTXCombo"
    CKvComboBox* wildCombo = nullptr; // "EFAWildCombo"
    CKvComboBox* anagCombo = nullptr; // "EFAAnagCombo"
    CKvCheckBoxGroup* group = nullptr; // "EFAGroup"
    bool findBound = false;
    bool advancedBound = false;
    // How many times the advanced pages' histories were read (once per binding).
    INT historiesRead = 0;
};

// The record the actions work on: the application's (SetFindFrameRecord), else one of their own.
FindFrameParts& FindFrameComponents();
// The application hands over its record (nullptr: back to the actions' own, emptied).
void SetFindFrameRecord(FindFrameParts* record);

// Binds the frames (the first call only; later calls change nothing). True when bound.
bool BindFindFrame();
bool BindAdvancedFindFrame();
// Binds, then shows (brought forward when visible; else centred, shown, and run modally when
// the skin makes it a dialog) or hides the frame.
void ShowFindFrame(bool show);
void ShowAdvancedFindFrame(bool show);

// "ShowEntrFind", "ShowEntrFindAdv": no parameters.
WCHAR* ShowEntrFind(CKvMapStringToPtr* params, void* context);
WCHAR* ShowEntrFindAdv(CKvMapStringToPtr* params, void* context);

// The advanced pages' histories into "HistXfull", "HistXwild" and "HistXanag" (at close).
void SaveFindHistories();
// Forgets the bound frames (a new skin, or a test's reset).
void ResetFindFrames();

} // namespace pdkactions
