/*
 * Checks how an X keycode and keysym together become a Windows virtual key, a set-1 scan code, an
 * extended flag and an AltGr mark. One table covers ordinary keys, and the cursor block is
 * compared with the US layout functions as a second source. The last tests cover AltGr and keys
 * that have no Windows counterpart. The translation is called directly, so no display is needed.
 */
#include "platform/x11/X11KeyTable.h"

#include "platform/win/UsLayout.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

// X keycodes are the evdev codes plus 8. For the A key, 38 - 8 = 30, which is 0x1E, also its set-1
// code; the cursor block has no such match.
struct KeyCase {
    const char* name;
    unsigned keycode; // evdev numbering
    unsigned long keysym;
    UINT vk;
    UINT scanCode;
    bool extended;
};

// Neither input is enough alone. Keycode 54 gives 'C' even when the keysym is Cyrillic or Greek,
// while Left and keypad Left share scan code 0x4B and differ in the extended flag.
TEST(X11KeyTable, KeysGiveTheWindowsKeyScanCodeAndExtendedFlag)
{
    const KeyCase cases[] = {
        {"a", 38, XK_a, 'A', 0x1E, false},
        {"digit 1", 10, XK_1, '1', 0x02, false},
        {"Escape", 9, XK_Escape, VK_ESCAPE, 0x01, false},
        {"Return", 36, XK_Return, VK_RETURN, 0x1C, false},
        {"BackSpace", 22, XK_BackSpace, VK_BACK, 0x0E, false},
        {"minus", 20, XK_minus, VK_OEM_MINUS, 0x0C, false},
        {"left Shift", 50, XK_Shift_L, VK_SHIFT, 0x2A, false},
        {"right Shift", 62, XK_Shift_R, VK_SHIFT, 0x36, false},
        {"left Ctrl", 37, XK_Control_L, VK_CONTROL, 0x1D, false},
        {"right Ctrl", 105, XK_Control_R, VK_CONTROL, 0x1D, true},
        {"right Alt", 108, XK_Alt_R, VK_MENU, 0x38, true},
        {"F12", 96, XK_F12, VK_F1 + 11, 0x58, false},
        // The cursor block: evdev codes above the main block, set-1 codes with the extended flag.
        {"Home", 110, XK_Home, VK_HOME, 0x47, true},
        {"Up", 111, XK_Up, VK_UP, 0x48, true},
        {"Page Up", 112, XK_Prior, VK_PRIOR, 0x49, true},
        {"Left", 113, XK_Left, VK_LEFT, 0x4B, true},
        {"Right", 114, XK_Right, VK_RIGHT, 0x4D, true},
        {"End", 115, XK_End, VK_END, 0x4F, true},
        {"Down", 116, XK_Down, VK_DOWN, 0x50, true},
        {"Page Down", 117, XK_Next, VK_NEXT, 0x51, true},
        {"Insert", 118, XK_Insert, VK_INSERT, 0x52, true},
        {"Delete", 119, XK_Delete, VK_DELETE, 0x53, true},
        // The keypad with Num Lock off: the same keys, not extended.
        {"keypad Left", 83, XK_KP_Left, VK_LEFT, 0x4B, false},
        {"keypad Delete", 91, XK_KP_Delete, VK_DELETE, 0x53, false},
        {"keypad 7", 79, XK_KP_7, VK_NUMPAD0 + 7, 0x47, false},
        {"keypad Enter", 104, XK_KP_Enter, VK_RETURN, 0x1C, true},
        {"keypad divide", 106, XK_KP_Divide, VK_DIVIDE, 0x35, true},
        // Letters follow the place under another script: Ctrl+C stays Ctrl+C.
        {"Cyrillic es on the C key", 54, XK_Cyrillic_es, 'C', 0x2E, false},
        {"Greek psi on the C key", 54, XK_Greek_psi, 'C', 0x2E, false},
        // Punctuation of another layout: the key at that place.
        {"Cyrillic ha on the [ key", 34, XK_Cyrillic_ha, VK_OEM_4, 0x1A, false},
    };
    for (const KeyCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const X11Key key = TranslateX11Key(entry.keycode, entry.keysym);
        EXPECT_EQ(key.vk, entry.vk);
        EXPECT_EQ(key.scanCode, entry.scanCode);
        EXPECT_EQ(key.extended, entry.extended);
        // This holds for right Alt as well: it shares keycode 108 with AltGr, and the keysym tells
        // them apart.
        EXPECT_FALSE(key.altGr);
    }
}

TEST(X11KeyTable, CursorBlockScanCodesAreTheHeadlessBackendsOnes)
{
    const struct {
        unsigned keycode;
        unsigned long keysym;
    } keys[] = {{110, XK_Home}, {111, XK_Up}, {112, XK_Prior}, {113, XK_Left}, {114, XK_Right},
        {115, XK_End}, {116, XK_Down}, {117, XK_Next}, {118, XK_Insert}, {119, XK_Delete}};
    for (const auto& entry : keys) {
        SCOPED_TRACE(entry.keycode);
        const X11Key key = TranslateX11Key(entry.keycode, entry.keysym);
        EXPECT_EQ(key.scanCode, UsScanCodeOfKey(key.vk));
        EXPECT_EQ(key.extended, UsIsExtendedKey(key.vk));
        // Home shows the difference: 110 - 8 = 102, but its set-1 code is 0x47, or 71. Letters
        // could not reveal this mistake, since their two codes agree.
        EXPECT_NE(key.scanCode, entry.keycode - 8) << "never the raw evdev code";
    }
}

TEST(X11KeyTable, AltGrIsRightAltWithASyntheticCtrl)
{
    const X11Key key = TranslateX11Key(108, XK_ISO_Level3_Shift);
    EXPECT_EQ(key.vk, UINT(VK_MENU));
    EXPECT_EQ(key.scanCode, 0x38u);
    EXPECT_TRUE(key.extended);
    EXPECT_TRUE(key.altGr);
}

// A virtual key of 0 is the sign for no key, and callers have to test for it.
TEST(X11KeyTable, KeysWithoutAWindowsKeyAreIgnored)
{
    EXPECT_EQ(TranslateX11Key(200, 0x1008FF12).vk, 0u);
    // Keycode 3 lies below the offset of 8, where an unguarded unsigned subtraction would wrap to
    // a huge index.
    EXPECT_EQ(TranslateX11Key(3, 0).vk, 0u);
}

} // namespace
