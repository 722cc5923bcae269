/*
 * Turns an X key into a Windows key by trying sources in a fixed order: the US layout at the key's
 * place for letters and digits, the AltGr keysyms, the keysym table, then the US layout again for
 * what is left. The first source that knows the key decides, and a key unknown to them all comes
 * back with virtual key 0.
 */
#include "platform/x11/X11KeyTable.h"

#include "platform/win/UsLayout.h"

#include <X11/keysym.h>

#include <array>

namespace {

// Keycodes of the main block and the keypad: their scan code is the keycode minus 8.
constexpr unsigned kKeycodeOffset = 8;
// Keycode 96 (scan code 0x58, F12) is the last one whose number gives the scan code; from 97 on it
// has to come from kKeysyms.
constexpr unsigned kFirstUnpositionedScanCode = 0x59;

// Rows may differ in the extended flag alone: XK_Home and XK_KP_Home are both VK_HOME with 0x47,
// and the flag tells the cursor block from the keypad.
struct KeysymRow {
    unsigned long keysym;
    UINT vk;
    UINT scanCode; // used where the keycode does not give it (keys beyond the main block)
    bool extended;
};

// The lookup stops at the first matching row, so a second row for the same keysym would have no
// effect. Left and right Shift differ by scan code, while Control and Alt differ by the extended
// flag.
constexpr std::array kKeysyms = {
    KeysymRow {XK_BackSpace, VK_BACK, 0x0E, false},
    KeysymRow {XK_Tab, VK_TAB, 0x0F, false},
    KeysymRow {XK_ISO_Left_Tab, VK_TAB, 0x0F, false},
    KeysymRow {XK_Return, VK_RETURN, 0x1C, false},
    KeysymRow {XK_Escape, VK_ESCAPE, 0x01, false},
    KeysymRow {XK_space, VK_SPACE, 0x39, false},
    KeysymRow {XK_Shift_L, VK_SHIFT, 0x2A, false},
    KeysymRow {XK_Shift_R, VK_SHIFT, 0x36, false},
    KeysymRow {XK_Control_L, VK_CONTROL, 0x1D, false},
    KeysymRow {XK_Control_R, VK_CONTROL, 0x1D, true},
    KeysymRow {XK_Alt_L, VK_MENU, 0x38, false},
    KeysymRow {XK_Meta_L, VK_MENU, 0x38, false},
    KeysymRow {XK_Alt_R, VK_MENU, 0x38, true},
    KeysymRow {XK_Super_L, VK_LWIN, 0x5B, true},
    KeysymRow {XK_Super_R, VK_RWIN, 0x5C, true},
    KeysymRow {XK_Menu, VK_APPS, 0x5D, true},
    KeysymRow {XK_Caps_Lock, VK_CAPITAL, 0x3A, false},
    KeysymRow {XK_Num_Lock, VK_NUMLOCK, 0x45, false},
    KeysymRow {XK_Scroll_Lock, VK_SCROLL, 0x46, false},
    KeysymRow {XK_Pause, VK_PAUSE, 0x45, false},
    KeysymRow {XK_Print, VK_SNAPSHOT, 0x37, true},
    KeysymRow {XK_F1, VK_F1, 0x3B, false},
    KeysymRow {XK_F2, VK_F1 + 1, 0x3C, false},
    KeysymRow {XK_F3, VK_F1 + 2, 0x3D, false},
    KeysymRow {XK_F4, VK_F1 + 3, 0x3E, false},
    KeysymRow {XK_F5, VK_F1 + 4, 0x3F, false},
    KeysymRow {XK_F6, VK_F1 + 5, 0x40, false},
    KeysymRow {XK_F7, VK_F1 + 6, 0x41, false},
    KeysymRow {XK_F8, VK_F1 + 7, 0x42, false},
    KeysymRow {XK_F9, VK_F1 + 8, 0x43, false},
    KeysymRow {XK_F10, VK_F1 + 9, 0x44, false},
    KeysymRow {XK_F11, VK_F1 + 10, 0x57, false},
    KeysymRow {XK_F12, VK_F1 + 11, 0x58, false},
    // The cursor block: extended keys with scan codes of their own.
    KeysymRow {XK_Home, VK_HOME, 0x47, true},
    KeysymRow {XK_Up, VK_UP, 0x48, true},
    KeysymRow {XK_Prior, VK_PRIOR, 0x49, true},
    KeysymRow {XK_Left, VK_LEFT, 0x4B, true},
    KeysymRow {XK_Right, VK_RIGHT, 0x4D, true},
    KeysymRow {XK_End, VK_END, 0x4F, true},
    KeysymRow {XK_Down, VK_DOWN, 0x50, true},
    KeysymRow {XK_Next, VK_NEXT, 0x51, true},
    KeysymRow {XK_Insert, VK_INSERT, 0x52, true},
    KeysymRow {XK_Delete, VK_DELETE, 0x53, true},
    // The keypad: the same keys without the extended flag (Num Lock off), or the number keys.
    KeysymRow {XK_KP_Home, VK_HOME, 0x47, false},
    KeysymRow {XK_KP_Up, VK_UP, 0x48, false},
    KeysymRow {XK_KP_Prior, VK_PRIOR, 0x49, false},
    KeysymRow {XK_KP_Left, VK_LEFT, 0x4B, false},
    KeysymRow {XK_KP_Begin, VK_CLEAR, 0x4C, false},
    KeysymRow {XK_KP_Right, VK_RIGHT, 0x4D, false},
    KeysymRow {XK_KP_End, VK_END, 0x4F, false},
    KeysymRow {XK_KP_Down, VK_DOWN, 0x50, false},
    KeysymRow {XK_KP_Next, VK_NEXT, 0x51, false},
    KeysymRow {XK_KP_Insert, VK_INSERT, 0x52, false},
    KeysymRow {XK_KP_Delete, VK_DELETE, 0x53, false},
    KeysymRow {XK_KP_0, VK_NUMPAD0, 0x52, false},
    KeysymRow {XK_KP_1, VK_NUMPAD0 + 1, 0x4F, false},
    KeysymRow {XK_KP_2, VK_NUMPAD0 + 2, 0x50, false},
    KeysymRow {XK_KP_3, VK_NUMPAD0 + 3, 0x51, false},
    KeysymRow {XK_KP_4, VK_NUMPAD0 + 4, 0x4B, false},
    KeysymRow {XK_KP_5, VK_NUMPAD0 + 5, 0x4C, false},
    KeysymRow {XK_KP_6, VK_NUMPAD0 + 6, 0x4D, false},
    KeysymRow {XK_KP_7, VK_NUMPAD0 + 7, 0x47, false},
    KeysymRow {XK_KP_8, VK_NUMPAD0 + 8, 0x48, false},
    KeysymRow {XK_KP_9, VK_NUMPAD0 + 9, 0x49, false},
    KeysymRow {XK_KP_Decimal, VK_DECIMAL, 0x53, false},
    KeysymRow {XK_KP_Separator, VK_DECIMAL, 0x53, false},
    KeysymRow {XK_KP_Add, VK_ADD, 0x4E, false},
    KeysymRow {XK_KP_Subtract, VK_SUBTRACT, 0x4A, false},
    KeysymRow {XK_KP_Multiply, VK_MULTIPLY, 0x37, false},
    KeysymRow {XK_KP_Divide, VK_DIVIDE, 0x35, true},
    KeysymRow {XK_KP_Enter, VK_RETURN, 0x1C, true},
};

bool IsLetterOrDigit(UINT vk)
{
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
}

} // namespace

X11Key TranslateX11Key(unsigned keycode, unsigned long keysym)
{
    // Keycodes 8 to 96 count as positioned; the lower bound keeps the unsigned subtraction from
    // wrapping for keycode 0.
    const bool positioned
        = keycode >= kKeycodeOffset && keycode - kKeycodeOffset < kFirstUnpositionedScanCode;
    const UINT positionScan = positioned ? keycode - kKeycodeOffset : 0;
    // Letters and digits follow the key's place, so Ctrl+C is the same key under any layout.
    if (positioned) {
        // On a French layout keycode 10 has the keysym of an ampersand, yet its scan code 2 makes
        // it the virtual key '1'.
        const UINT vk = UsKeyOfScanCode(positionScan);
        if (IsLetterOrDigit(vk))
            return X11Key {vk, positionScan, false, false};
    }
    // These keysyms have no table row, so they must be caught here; a plain XK_Alt_R goes on to
    // the table and is reported without altGr.
    if (keysym == XK_ISO_Level3_Shift || keysym == XK_Mode_switch)
        return X11Key {VK_MENU, 0x38, true, true};
    for (const KeysymRow& row : kKeysyms) {
        if (row.keysym != keysym)
            continue;
        // A remapped key keeps its physical scan code: Caps Lock (keycode 66) mapped to Escape
        // gives VK_ESCAPE with 0x3A, not 0x01. Extended rows use their own code, since the flag
        // beside another key's scan code would name a different key.
        const UINT scan = positioned && !row.extended ? positionScan : row.scanCode;
        return X11Key {row.vk, scan, row.extended, false};
    }
    // Punctuation and the keys of other scripts: the US layout's key at this place.
    if (positioned) {
        const UINT vk = UsKeyOfScanCode(positionScan);
        if (vk != 0)
            return X11Key {vk, positionScan, UsIsExtendedKey(vk), false};
    }
    return X11Key {};
}
