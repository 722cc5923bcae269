#pragma once
// The two option words the skin reads and writes through actions: the view options ("OnTop",
// "HelpList", "Keyboard", "ResNavi", "ResMini", "TipDay") and the automatic options ("AutoPlay",
// "AutoGet" with the clipboard viewer chain, "EasyGet" with the mouse hook).
//
// The state lives in a record the application holds (PdkViewOptionsState); the actions work on
// the record installed with SetViewOptionsRecord.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

struct PdkViewOptionsState {
    bool hookFailureTold = false; // a hook that did not install was told once
};

class CKvFrame;
struct PdkFontDescription;

// What the panels ask of the application object beside them: the mouse hook installed with the
// main object's window (or removed), the main window joined to (or taken out of) the clipboard
// viewer chain, and the mini window's state. Each answers whether it succeeded; a missing one
// does nothing and answers false. The last two ask whether the mini window is the program's
// window now and which font the entries are shown in (nullptr: none known).
struct PdkPanelHost {
    bool (*switchMouseHook)(bool install) = nullptr;
    bool (*isMouseHookInstalled)() = nullptr;
    bool (*watchClipboard)(bool join) = nullptr;
    void (*miniWindowChanged)(CKvFrame* mini, bool active) = nullptr;
    bool (*isMiniMode)() = nullptr;
    const PdkFontDescription* (*currentFont)() = nullptr;
};

namespace pdkactions {

// View option bits.
inline constexpr std::uint32_t kViewOnTop = 0x20;
inline constexpr std::uint32_t kViewResNavi = 0x40;
inline constexpr std::uint32_t kViewResMini = 0x80;
inline constexpr std::uint32_t kViewHelpList = 0x100;
inline constexpr std::uint32_t kViewFullText = 0x200;
// Lookups offer the full-text results beside the entry (the document's bit of that name).
inline constexpr std::uint32_t kViewFullTextResults = 0x08;
inline constexpr std::uint32_t kViewKeyboardFrame = 0x400;
inline constexpr std::uint32_t kViewTipDay = 0x800;
// Automatic option bits.
inline constexpr std::uint32_t kAutoPlay = 0x01;
inline constexpr std::uint32_t kAutoGet = 0x02;
inline constexpr std::uint32_t kAutoEasyGet = 0x04;

// The record the actions use (the application's); nullptr uninstalls.
void SetViewOptionsRecord(PdkViewOptionsState* state);
PdkViewOptionsState* ViewOptionsRecord();

// The application's side (nullptr: none).
void SetPanelHost(const PdkPanelHost* host);
const PdkPanelHost* PanelHost();
// Installs the hook (with the main object's window) or removes it; with tellFailure a failed
// install is told to the user once. Answers whether the hook is installed afterwards.
bool SwitchMouseHook(bool install, bool tellFailure = false);

// "SetOptView", "GetOptView": "OnTop", "HelpList", "Keyboard", "ResNavi", "ResMini", "TipDay"
// (int, -1 each).
WCHAR* SetOptView(CKvMapStringToPtr* params, void* context);
WCHAR* GetOptView(CKvMapStringToPtr* params, void* context);
// "SetOptAuto", "GetOptAuto": "AutoGet", "AutoPlay", "EasyGet" (int, -1 each).
WCHAR* SetOptAuto(CKvMapStringToPtr* params, void* context);
WCHAR* GetOptAuto(CKvMapStringToPtr* params, void* context);

// The main frame's (and the mini window's) top-most state as "OnTop" says.
void ApplyTopMost();

} // namespace pdkactions
