#pragma once
// The help frame's navigation: the contents pane shown and hidden with the frame resized so that
// the help page keeps its place, stepping through the contents tree leaf by leaf in tree order,
// the help history of the current language pack, and the four navigation buttons.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

class CKvTree;

namespace pdkactions {

// The resize weight of the contents pane while it is shown, in percent.
inline constexpr INT kContentsResizeWeight = 30;

// "HideHelpTree": "show" (bool, false).
WCHAR* HideHelpTree(CKvMapStringToPtr* params, void* context);
// "StepTree": "tree" (component name), "next" (bool, false), "prev" (bool, false).
WCHAR* StepTree(CKvMapStringToPtr* params, void* context);
// "HelpHistory": "next" (bool, false), "prev" (bool, false).
WCHAR* HelpHistory(CKvMapStringToPtr* params, void* context);

// Shows or hides the contents pane; nothing when it already is as asked.
void ShowHelpContents(bool show);
// The leaf before or after the tree's current item in tree order (nullptr when there is none).
void StepTreeLeaf(CKvTree* tree, bool next);
// Enables the four navigation buttons by the tree's current item and the help history.
void UpdateHelpButtons();

} // namespace pdkactions
