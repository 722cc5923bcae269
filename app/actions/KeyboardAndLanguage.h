#pragma once
// The on-screen keyboard, its layouts and the interface language: the actions that list the
// keyboard layouts in a combo box and choose one ("FillKeybs", "SetActKeyb"), showing and hiding
// the keyboard frame "KeybFrm" without ever taking the activation, the interface language combo
// box "LangCombo" filled once the skin is loaded, and the switch of the interface language at run
// time ("ChangeLocalize").
//
// The state lives in a record the application holds (PdkKeyboardState); the actions work on the
// record installed with SetKeyboardRecord and do nothing without one. A component the skin lacks
// makes its step a no-op.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <string>

class CKvComboBox;
class CKvContainer;
class CKvFrame;
class CKvKeybPanel;
class CKvTree;

// What the application keeps of the keyboard frame and the interface language.
struct PdkKeyboardState {
    CKvFrame* frame = nullptr; // "KeybFrm", once built
    CKvKeybPanel* panel = nullptr; // "KeybPanel" of the frame
    bool prepared = false; // the frame was looked up (built) once
    bool placed = false; // the frame was moved beside the entry window once
    INT shows = 0; // how many times a hidden frame was shown (for the tests' eyes)
};

namespace pdkactions {

// The most rows the language combo box shows at once.
inline constexpr INT kLanguageRowsMax = 5;
// Room for the keyboard layouts' names (UTF-16 units, the list's terminator included).
inline constexpr INT kLayoutNamesUnits = 256;
// The longest remembered text of the result tree's selection in the grammar mode.
inline constexpr INT kRememberedItemUnits = 256;

// The record the actions use (the application's); nullptr uninstalls.
void SetKeyboardRecord(PdkKeyboardState* state);
PdkKeyboardState* KeyboardRecord();

// "FillKeybs": "combo" (component name).
WCHAR* FillKeybs(CKvMapStringToPtr* params, void* context);
// "SetActKeyb": "combo" (component name).
WCHAR* SetActKeyb(CKvMapStringToPtr* params, void* context);
// "ChangeLocalize": "combo" (component name).
WCHAR* ChangeLocalize(CKvMapStringToPtr* params, void* context);

// The keyboard panel of the keyboard frame, the frame built and prepared on first use; nullptr
// when the skin has none.
CKvKeybPanel* KeyboardPanel();
// Shows or hides the keyboard frame (the view option "Keyboard" follows); a frame shown from
// hidden is placed beside the full-text entry window the first time only, and never activated.
void ShowKeyboard(bool show);
// Fills the frame's "LangCombo" (nullptr: the main frame's) with the installed languages (at most
// kLanguageRowsMax rows visible) and selects and switches to "ActLang" (empty: the engine's
// default language). Returns the number of languages listed. The name is looked up inside the
// frame: the main frame and the settings frame each have a combo box of that name.
INT FillLanguageCombo(CKvContainer* frame = nullptr);
// The "LangCombo" among the frame's components; nullptr when it has none.
CKvComboBox* LanguageComboIn(CKvContainer* frame);
// Selects the first item of the tree (in display order) whose text, cut to
// kRememberedItemUnits, is `text`, its parents expanded and the item scrolled into view; false
// when none is.
bool SelectTreeItemByText(CKvTree* tree, const std::u16string& text);

} // namespace pdkactions
