#pragma once
// The application as the skin builder's listener: when the skin's configuration ends the settings
// table is made, the document's settings are read and the interface language and fonts are
// applied (applyLocalization); when the main frame is built its named components are bound into
// the block the document and the actions share (PdkMainParts), the document starts on them and
// the saved window state is restored (bindMainFrame). Both are operations of CPdkApp; this header
// holds what they read from the settings, each bounded against hostile values, and what the
// application's exit takes back.

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinUserTypes.h"

#include <optional>
#include <string>

struct PdkMainParts;

// The message shown (and written to standard error) when the skin builds no main frame.
inline constexpr char16_t kNoMainFrameMessage[] = u"Main frame not found. (Skin not found?)";
// The component id of the word list.
inline constexpr INT kWordListId = 3232;
// "WinSplit": a stored position above this is used, anything else gives kDefaultSplit.
inline constexpr INT kMinStoredSplit = 135;
inline constexpr INT kDefaultSplit = 200;
// The entry window's text buffer, in characters.
inline constexpr INT kEntryTextCapacity = 80000;
// The longest face name a font description holds (LOGFONTW's 32 units with the terminator).
inline constexpr std::size_t kFaceNameMax = 31;
// The environment variable that gives the start show command: "normal", "maximized",
// "minimized", "minnoactive", or the numbers 1, 3, 2 and 7 they stand for.
inline constexpr char kStartShowVariable[] = "PANDRIK_SHOW";

// The saved font of the setting "ActFont" ("face:points:charset:weight:italic:").
struct PdkSavedFont {
    std::u16string face;
    INT points = 0;
    BYTE charset = 0;
    LONG weight = 0;
    BYTE italic = 0;
};
// Reads an "ActFont" text (engine text): the face is cut to kFaceNameMax units (never inside a
// surrogate pair); a field that is missing, empty or out of its range (points 1-999, character
// set 0-255, weight 0-1000) keeps the default's value; italic is 0 or 1. Nullopt for an empty
// text or an empty face with no default face.
std::optional<PdkSavedFont> ParseSavedFont(const char* text, const PdkSavedFont& defaults);

// The split position of "WinSplit" (engine text, may be null): a number above kMinStoredSplit
// is used, anything else gives kDefaultSplit; then it is clamped to the frame's extent along the
// split (ignored when below 1), so the divider stays inside the frame with kMinStoredSplit
// pixels on its right where the frame has room for them.
INT SplitPositionFromSetting(const char* text, INT frameExtent);

// The rectangle of "WinStnd" ("left,top,right,bottom"); nullopt unless all four numbers are
// there, left and top are not negative, right is greater than left, bottom greater than top and
// every value is below 100,000.
std::optional<RECT> ParseWindowRect(const char* text);

// The start show command of the environment's value (null: none): SW_SHOWMAXIMIZED,
// SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE or SW_SHOWNORMAL.
INT StartShowCommand(const char* value);

// The text "left,top,right,bottom" of the frame's rectangle for "WinStnd": its window
// rectangle, or its normal place while it is minimised or maximised; empty without a window.
std::string WindowPlacementText(HWND frame);
// What the close keeps of the bound main frame: the find field's history of the active set
// ("Hist" at the set's index) and the standard window's placement ("WinStnd").
void SaveBoundMainFrame();

// The block the binding filled (every pointer null before a main frame was bound).
PdkMainParts& PdkBoundParts();
// Whether a keyboard layout loaded when the main frame was bound (the on-screen keyboard).
bool PdkOnScreenKeyboardAvailable();
// What the application's exit takes back: the block is emptied and uninstalled, the program
// icon destroyed.
void UnbindMainFrame();
