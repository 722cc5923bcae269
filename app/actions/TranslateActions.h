#pragma once
// The actions that drive the main lookup: a word put into the search field and translated, the
// result and section tabs switched, the entry view chosen, the word histories of the search
// combo boxes, the entry menu and its selected word, a pasted word, and the rows of the index
// panel. The application's action registry points its rows at these handlers; each reads its
// parameters through the action library's readers and works on the main frame's bound parts
// (PdkMainPartsBlock()) and the application document. A missing part makes its step a no-op.
//
// Beside the handlers: the rules of the view and history buttons after a lookup, the hint list
// "Whisper" and the focus rules of the search field, which the application's listeners call.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

class CKvBaseEdit;
class CKvBaseEntryWnd;
class CKvContainer;
class CKvListWnd;

namespace pdkactions {

// "SelectTab": "tab" (int, 0), "tabPanel" (int, 0).
WCHAR* SelectTab(CKvMapStringToPtr* params, void* context);
// "MyTranslate": "word", "combo" (component name), "update" (bool, false).
WCHAR* MyTranslate(CKvMapStringToPtr* params, void* context);
// "MySetView": "entryWnd" (component name), "view" (int, -1).
WCHAR* MySetView(CKvMapStringToPtr* params, void* context);
// "MakeFtxSamp": "entryWnd" (component name).
WCHAR* MakeFtxSamp(CKvMapStringToPtr* params, void* context);
// "HistoryAdd": "comboBox" (component name), "word".
WCHAR* HistoryAdd(CKvMapStringToPtr* params, void* context);
// "ShowEntryMenu": "entryWnd" (component name), "show" (bool, true).
WCHAR* ShowEntryMenu(CKvMapStringToPtr* params, void* context);
// "GetSelWord": the selected text of the menu's entry window (or the active one), or none.
WCHAR* GetSelWord(CKvMapStringToPtr* params, void* context);
// "MyPaste": "word".
WCHAR* MyPaste(CKvMapStringToPtr* params, void* context);
// "MyDrawEntry": "id" (int, 1).
WCHAR* MyDrawEntry(CKvMapStringToPtr* params, void* context);
// "ShowItem": "next" (bool, false).
WCHAR* ShowItem(CKvMapStringToPtr* params, void* context);

// The longest word "MyPaste" looks up, in UTF-16 units (its first line, cut there).
inline constexpr INT kPastedWordMax = 254;
// The most rows the hint list shows at once.
inline constexpr INT kWhisperRowsMax = 20;
// The component ids of the focus rules.
inline constexpr INT kFocusHintField = 5;
inline constexpr INT kFocusDictionaryField = 6;
inline constexpr INT kFocusSearchField = 501;

// The active search field: the first visible of "DictEdit" and "DictEdit2"; nullptr when none.
CKvBaseEdit* ActiveSearchEdit();
// The active entry window: the first visible of "DictEntry" and "FtxEntryWnd", else the
// document's default one; nullptr when none.
CKvBaseEntryWnd* ActiveEntryWindow();
// The entry window the entry menu was opened for last; nullptr after it closed.
CKvBaseEntryWnd* MenuEntryWindow();

// The view buttons after a lookup: enabled by the defined views of the current entry's
// dictionary (bit 1, 2 and 6 of DocPosInfo 38), selected when that dictionary's last chosen view
// is theirs; every change without events.
void UpdateViewButtons();
// The history and alphabetical step buttons by what the document can step to.
void UpdateHistoryButtons();

// The hint list: found in the main frame on first use, hidden and made non-activating.
CKvListWnd* Whisper();
// Fills the hint list with the headwords nearest to the prefix and shows it at the screen point
// without taking the activation (at most kWhisperRowsMax rows visible); hidden when it has no
// row. Returns the number of rows.
INT ShowWhisper(INT x, INT y, const WCHAR* prefix);
void HideWhisper();
// The focus rules: the component with `id` lost the focus to `gaining` (nullptr when none).
void FocusLost(INT id, CKvContainer* gaining);

// Forgets the hint list and the menu's entry window (a new skin, or a test's reset).
void ResetTranslateActions();

} // namespace pdkactions
