#pragma once
// Keyboard layouts under their Windows names. A layout is named by its KLID ("%08x" of
// device << 16 | language, e.g. "00000405" Czech) and backed by an XKB layout and variant, whose
// keymap libxkbcommon compiles from the installed keyboard data. A key is given by its scan code
// (the evdev key code minus 8), so one table of scan codes serves every layout. Dead keys go
// through the compose table of the locale: a dead key is kept pending until the next key, and
// pressing it twice gives its accent and clears it.
//
// Activating a layout never changes the desktop's layout: it sets the program's own active
// layout, which GetKeyboardLayoutNameW reports and key translation for our windows uses.

#include "platform/base/WinTypes.h"
#include "platform/kbd/KeyboardTypes.h"

#include <string_view>

inline constexpr UINT KLF_ACTIVATE = 0x00000001;
inline constexpr int KL_NAMELENGTH = 9;

// The layout of a KLID ("00000405"); with KLF_ACTIVATE it becomes the active one. Null
// (ERROR_INVALID_PARAMETER) for a name that is not a KLID of a known layout, or
// (ERROR_NOT_SUPPORTED) when the keyboard data lacks it.
HKL LoadKeyboardLayoutW(LPCWSTR klid, UINT flags);

// Makes a loaded layout the active one; the one active before (null when none was).
HKL ActivateKeyboardLayout(HKL layout, UINT flags);

// The layout the program activated, null when none was (GetKeyboardLayout then answers the
// desktop's).
HKL KeyboardActiveLayout();

// The layouts the program has loaded, the active one first, into list (at most count of them);
// with count 0 (or no list) only the number loaded. Returns the number written (or loaded).
int GetKeyboardLayoutList(int count, HKL* list);

// The KLID of the active layout, "00000409" when none was activated (buffer of KL_NAMELENGTH).
BOOL GetKeyboardLayoutNameW(LPWSTR name);

// The character a key gives in a layout with the key state (256 bytes: the high bit of an entry
// is "down", the low bit of VK_CAPITAL "toggled"): Shift, Caps Lock, Ctrl and AltGr (Ctrl with
// Alt, or the right Alt) choose the level. Returns the count of UTF-16 units written (at most
// size), 0 when the key gives none, or -1 for a dead key (its accent is written and stays
// pending for the next key).
int ToUnicodeEx(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int size,
    UINT flags, HKL layout);

// The same as one 16-bit character in *character.
int ToAsciiEx(
    UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* character, UINT flags, HKL layout);
