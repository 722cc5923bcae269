#pragma once
// The help of the current language pack: the help frame ("HelpFrame") with its contents tree
// ("HelpTree") and the help entry window ("HelpEntry"), opened at a topic, paged through, and the
// tip of the day ("TipOfDay" with "TipEntry"); context help ("SetHelpMode") through the script
// interface's help tracking. A help pack that is missing or damaged shows one clear line instead
// of a page. Every action does nothing without the document; a part the skin lacks is skipped.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>

class CKvBaseEntryWnd;
class CKvFrame;
class CKvContainer;
class CKvTree;

namespace pdkactions {

// What the application keeps of the help frame.
struct HelpState {
    CKvFrame* frame = nullptr; // "HelpFrame", once built
    CKvBaseEntryWnd* entry = nullptr; // "HelpEntry"
    CKvTree* tree = nullptr; // "HelpTree"
    // "HelpAlphaPrev", "HelpAlphaNext", "HelpHistPrev", "HelpHistNext", once bound.
    std::array<CKvContainer*, 4> buttons {};
    bool buttonsBound = false;
    // The contents pane's width when it was hidden last (0 until known), and how far the frame's
    // left edge moved right then.
    INT contentsWidth = 0;
    INT hiddenOffset = 0;
};
void SetHelpState(HelpState* state);
HelpState& Help();

inline constexpr INT kHelpTextCapacity = 30000;
inline constexpr int kContentsTopic = 1;
// DocShowHelpEntry's flag that adds the page to the help history.
inline constexpr unsigned kHelpAddToHistory = 2;

// "MyShowHelp": "prev" (bool), "next" (bool), "index" (int, -1), "tab" (component name).
WCHAR* MyShowHelp(CKvMapStringToPtr* params, void* context);
WCHAR* SetHelpMode(CKvMapStringToPtr* params, void* context);
// "ShowTip": "frame" (frame name).
WCHAR* ShowTip(CKvMapStringToPtr* params, void* context);
WCHAR* ShowNextTip(CKvMapStringToPtr* params, void* context);

// Opens help item `entry` (0: the item of topic `topic`) in the help frame, built on first use,
// and adds it to the help history unless told not to (a step in the history). False when the help
// frame cannot be had.
bool OpenHelpPage(std::uint32_t entry, int topic, bool addToHistory = true);
// The help item the help entry window shows (0: none).
std::uint32_t CurrentHelpPage();
// The first and last help items of the current pack (0 and 0 without help).
std::uint32_t FirstHelpItem();
std::uint32_t LastHelpItem();
// Whether the current pack's help can be read, and the line shown when it cannot.
bool HelpAvailable();
std::u16string HelpUnavailableText();

void ResetHelpWindow();

} // namespace pdkactions
