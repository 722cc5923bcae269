#pragma once
// How a key of the X server becomes a Windows key: virtual key, PC set-1 scan code and the
// extended flag. One table for the display backend and the keyboard-layout code, so a key gives
// the same scan code on X11 as on the headless backend and in MapVirtualKeyExW.

#include "platform/win/WinUserTypes.h"

struct X11Key {
    UINT vk = 0; // 0: a key Windows has no virtual key for (ignored)
    UINT scanCode = 0;
    bool extended = false;
    // AltGr (ISO_Level3_Shift): reported as right Alt with a synthetic left Ctrl, as on Windows.
    bool altGr = false;
};

// `keycode` is the X keycode (evdev numbering, 8 above the kernel's), `keysym` the key's symbol
// in the current group without modifiers.
X11Key TranslateX11Key(unsigned keycode, unsigned long keysym);
