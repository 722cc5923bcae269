#pragma once
// The US PC keyboard layout (0x04090409): scan codes of the virtual keys and the characters of
// the keys, which the headless backend reports and typing injection uses.

#include "platform/win/WinUserTypes.h"

#include <string>

inline constexpr DWORD kUsLayout = 0x04090409;

UINT UsScanCodeOfKey(UINT vk);
UINT UsKeyOfScanCode(UINT scanCode);
// The character a key gives without modifiers (MapVirtualKey type 2: letters in capitals), or 0.
char16_t UsUnshiftedCharacter(UINT vk);

// How to type a character on the US layout: its key and whether Shift is needed. False for a
// character the layout has no key for.
struct UsKeystroke {
    UINT vk = 0;
    bool shift = false;
};
bool UsKeystrokeOf(char16_t character, UsKeystroke* keystroke);
// What a key produces with or without Shift and Caps Lock (empty when it produces nothing).
std::u16string UsCharactersOf(UINT vk, bool shift, bool capsLock);
// Insert, Delete, Home, End, Page Up, Page Down and the arrows (they type no character).
bool IsCursorBlockKey(UINT vk);
// Whether a key lies in the cursor block, right-hand modifiers or keypad Enter/'/' (extended).
bool UsIsExtendedKey(UINT vk);
