#pragma once
// Modifier keys, key translation and keyboard layouts for the toolkit and the script operations
// ("SystemSetKeyboardLayout").

#include "platform/base/WinTypes.h"
#include "platform/win/WinUserTypes.h"

// As of the input message being processed.
bool IsCtrlDownWithoutAlt();
bool IsShiftDown();
// True while Caps Lock is toggled on, and also while the key is held.
bool IsCapsLockSet();

// Activates the layout "%08x" of (device << 16) | (sublanguage << 10) | language, unless it is the
// active one already. Returns whether that layout is active afterwards.
bool ActivateKeyboardLayoutFor(INT language, INT sublanguage, INT device);

// One pair of the fallback table: the character a virtual key gives when the layout gives none.
struct KvKeyChar {
    UINT virtualKey; // 0 ends the table
    WCHAR character;
};

// Sets the fallback table (borrowed, ended by key 0; nullptr: none, as at start).
void SetKeyCharFallbackTable(const KvKeyChar* table);

// The character a virtual key gives in a layout with the current key state, into out (two units,
// zeroed by the caller): the layout's character (no terminator written); when the layout gives
// none, the fallback table's; nothing otherwise. A dead key is translated once more, so that
// nothing stays pending for the next key.
void TranslateKeyToChar(UINT virtualKey, HKL layout, WCHAR* out);
