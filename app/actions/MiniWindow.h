#pragma once
// The mini window and the quick view: switching between the main frame and the small window
// "PdkEasy" with its own search field, entry window and combo box ("Switch2Easy"), the quick
// view "QuickViewFrm" that shows the current entry beside the mouse pointer ("ViewMini"), and
// the rectangles of both windows kept in the settings "WinStnd" and "WinMini".
//
// The state lives in a record the application holds (PdkMiniWindowState); the actions work on the
// record installed with SetMiniWindowRecord and do nothing without one.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

#include <optional>
#include <string>
#include <string_view>

class CKvBaseEdit;
class CKvBaseEntryWnd;
class CKvComboBox;
class CKvContainer;
class CKvFrame;

struct PdkMiniWindowState {
    bool mini = false; // the mini window is the active one
    bool miniPrepared = false; // "PdkEasy" was looked up (built) once
    CKvFrame* miniFrame = nullptr;
    CKvBaseEdit* easyEdit = nullptr;
    CKvBaseEntryWnd* easyEntry = nullptr;
    CKvComboBox* easyCombo = nullptr;
    CKvContainer* indexList = nullptr;
    bool quickPrepared = false;
    CKvFrame* quickFrame = nullptr;
    CKvBaseEntryWnd* quickEntry = nullptr;
};

namespace pdkactions {

// The text capacity of the mini window's and the quick view's entry windows (characters).
inline constexpr INT kMiniEntryCapacity = 60000;
// The mini window's search field limit.
inline constexpr INT kMiniEditLimit = 128;
// The largest coordinate a stored rectangle may have, and the corner of its top edge that must
// lie on a monitor's work area.
inline constexpr LONG kStoredRectMax = 32767;
inline constexpr LONG kVisibleCorner = 32;

// The record the actions use (the application's); nullptr uninstalls.
void SetMiniWindowRecord(PdkMiniWindowState* state);
PdkMiniWindowState* MiniWindowRecord();
// Whether the mini window is the active one.
bool IsMiniWindowActive();

// The top-left corner a frame of that size takes near `corner` so that it lies whole on the work
// area of the monitor nearest to it (moved left and up as far as needed, never past the area's
// left or top edge).
POINT KeptOnMonitor(POINT corner, SIZE size);
// Hides the dictionary sets' list and the appendix list and releases the buttons they drop down
// under, in both frames ("Dicts", "EasyDicts", "Appe", "EasyAppe"); builds nothing.
void ClosePopupLists();
// "Switch2Easy": "easy" (bool, false).
WCHAR* Switch2Easy(CKvMapStringToPtr* params, void* context);
// "ViewMini": no parameters.
WCHAR* ViewMini(CKvMapStringToPtr* params, void* context);
// The quick view for a word (Alt and the left button over the main entry window): the entry of
// the word's first result beside the pointer. False, and nothing opened, when the word finds
// nothing or the skin has no quick view.
bool ViewMiniForWord(const std::u16string& word);

// A stored rectangle "left,top,right,bottom": used only when all four numbers parse and nothing
// follows, left and top are not negative, right is greater than left and bottom greater than
// top, no value exceeds kStoredRectMax, and a kVisibleCorner square of its top-left corner lies
// on a monitor's work area.
std::optional<RECT> StoredWindowRect(const char* text);
// How much the mini window's stored right and bottom are smaller than its window rectangle.
INT MiniWindowBorderAdjustment();
// The rectangle text of a frame ("%d,%d,%d,%d"): its window rectangle, or its normal place while
// minimised or maximised; the mini window's right and bottom reduced by the border adjustment.
// Empty without a window.
std::string FrameRectText(CKvFrame* frame, bool mini);
// Puts a frame at its stored rectangle (the mini window's grown back by the adjustment, so save
// and restore are an exact round trip), or centres it when the value is empty or unusable.
// Answers whether the stored rectangle was used.
bool RestoreFrameRect(CKvFrame* frame, const char* key, bool mini);
// Writes "WinStnd" (main frame) and, once the mini window exists, "WinMini".
void SaveWindowRects();

// The quick view's size for an entry's mark-up: lines (each line-break code ends one, every 50
// characters of a line count one more) and the longest line; width longest * 12 / 2, 200 below
// 175 and 380 above 350; height lines * 12, 150 below 100 and 350 above 300.
SIZE QuickViewSize(std::u16string_view markup);

// The mini window built and prepared on first use; nullptr when the skin has none.
CKvFrame* MiniWindowFrame();

} // namespace pdkactions
