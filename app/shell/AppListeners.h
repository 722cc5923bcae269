#pragma once
// The application's direct reactions to its components and windows: the listeners of the bound
// components (recognised by component id or pointer), the clipboard watch of the main frame's
// window ("AutoGet"), the mouse hook's on/off rules on activation and visibility, the message
// hook. The operations are CPdkApp's (app/shell/PdkApp.h); this header holds their constants.

#include "platform/base/WinTypes.h"

// The component ids the listeners react to.
inline constexpr INT kListenWordList = 3232;
inline constexpr INT kListenDictionaryList = 1071;
inline constexpr INT kListenSecondList = 1072;
inline constexpr INT kListenThirdList = 1073;
inline constexpr INT kListenOnScreenKeyboard = 1201;
inline constexpr INT kListenFirstSearchField = 501;
inline constexpr INT kListenLastSearchField = 503;
inline constexpr INT kListenQuitButton = 1023;
// The longest text a listener reads from a list or a field, in UTF-16 units.
inline constexpr INT kListenTextUnits = 256;
// Characters a search field needs before the hint list opens.
inline constexpr INT kWhisperMinChars = 3;
// Bits of the document's behaviour option word.
inline constexpr DWORD kOptionAutoPlay = 1u << 0;
inline constexpr DWORD kOptionAutoGet = 1u << 1;
inline constexpr DWORD kOptionEasyGet = 1u << 2;
inline constexpr DWORD kOptionGrammar = 1u << 7;
// Bits of the display option word.
inline constexpr DWORD kDisplayStayOnTop = 1u << 5;
inline constexpr DWORD kDisplayWhisper = 1u << 8;
// The longest clipboard text looked up, in UTF-16 units (its first line).
inline constexpr INT kClipboardWordMax = 254;
// Points of the named font "edit" in the current face.
inline constexpr INT kCurrentEditPoints = 9;
