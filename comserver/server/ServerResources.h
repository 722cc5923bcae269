#pragma once
// The server library's own images, registered under its module handle at its start: the hand
// cursor over active items and the icons of the entry window.

#include "platform/win/WinUserTypes.h"

inline constexpr UINT kResourceHandCursor = 130;
inline constexpr UINT kResourcePronunciationWide = 131;
inline constexpr UINT kResourcePronunciationNarrow = 132;
inline constexpr UINT kResourceMorphology = 148;

// The module handle of the code that holds the server (the library, or the program that links
// it in); null when it cannot be told.
HINSTANCE ServerModuleHandle();
// Registers the four images under `module`, once per module; the bytes stay with the library.
void RegisterServerResources(HINSTANCE module);
