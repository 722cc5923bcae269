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
    HWND nextClipboardViewer = nullptr; // the next viewer while "AutoGet" is on
    bool clipboardJoined = false;
    bool hookInstalled = false;
    bool hookFailureTold = false;
};

namespace pdkactions {

// View option bits.
inline constexpr std::uint32_t kViewOnTop = 0x20;
inline constexpr std::uint32_t kViewResNavi = 0x40;
inline constexpr std::uint32_t kViewResMini = 0x80;
inline constexpr std::uint32_t kViewHelpList = 0x100;
inline constexpr std::uint32_t kViewFullText = 0x200;
inline constexpr std::uint32_t kViewKeyboardFrame = 0x400;
inline constexpr std::uint32_t kViewTipDay = 0x800;
// Automatic option bits.
inline constexpr std::uint32_t kAutoPlay = 0x01;
inline constexpr std::uint32_t kAutoGet = 0x02;
inline constexpr std::uint32_t kAutoEasyGet = 0x04;

// The record the actions use (the application's); nullptr uninstalls.
void SetViewOptionsRecord(PdkViewOptionsState* state);
PdkViewOptionsState* ViewOptionsRecord();

// How the mouse hook is installed (with a window) and removed (nullptr); answers whether it
// succeeded. The application's integrations give it; without one the hook is never installed.
using PdkMouseHookSwitch = bool (*)(HWND window);
void SetMouseHookSwitch(PdkMouseHookSwitch hookSwitch);
// Installs the hook with the main object's window, or removes it; the flag follows success, and
// a failure is told to the user once.
bool SwitchMouseHook(bool install);

// "SetOptView", "GetOptView": "OnTop", "HelpList", "Keyboard", "ResNavi", "ResMini", "TipDay"
// (int, -1 each).
WCHAR* SetOptView(CKvMapStringToPtr* params, void* context);
WCHAR* GetOptView(CKvMapStringToPtr* params, void* context);
// "SetOptAuto", "GetOptAuto": "AutoGet", "AutoPlay", "EasyGet" (int, -1 each).
WCHAR* SetOptAuto(CKvMapStringToPtr* params, void* context);
WCHAR* GetOptAuto(CKvMapStringToPtr* params, void* context);

// The main frame's (and the mini window's) top-most state as "OnTop" says.
void ApplyTopMost();
// Takes the main window out of the clipboard viewer chain when "AutoGet" put it there (the
// application's exit).
void LeaveClipboardChain();

} // namespace pdkactions
