/*
 * Answers questions about the US keyboard from one constant table that ties each virtual key to
 * its scan code and its two characters. Lookups by key go through RowOfKey; lookups by scan code
 * or character walk the table themselves and stop at the first match, so the order of the rows is
 * part of the result. Some rows share a scan code, such as the cursor keys and the keypad digits,
 * and the extended-key test helps to tell those apart. No function keeps state between calls.
 */
#include "platform/win/UsLayout.h"

#include <array>

namespace {

// A 0 in plain and shifted marks a key that types no character; the lookups below test for it.
struct KeyRow {
    UINT vk;
    UINT scanCode;
    char16_t plain;
    char16_t shifted;
};

// Scan codes of set 1, as the PC keyboard sends them.
constexpr std::array kKeys = {
    KeyRow {VK_ESCAPE, 0x01, 0, 0},
    KeyRow {'1', 0x02, u'1', u'!'},
    KeyRow {'2', 0x03, u'2', u'@'},
    KeyRow {'3', 0x04, u'3', u'#'},
    KeyRow {'4', 0x05, u'4', u'$'},
    KeyRow {'5', 0x06, u'5', u'%'},
    KeyRow {'6', 0x07, u'6', u'^'},
    KeyRow {'7', 0x08, u'7', u'&'},
    KeyRow {'8', 0x09, u'8', u'*'},
    KeyRow {'9', 0x0A, u'9', u'('},
    KeyRow {'0', 0x0B, u'0', u')'},
    KeyRow {VK_OEM_MINUS, 0x0C, u'-', u'_'},
    KeyRow {VK_OEM_PLUS, 0x0D, u'=', u'+'},
    KeyRow {VK_BACK, 0x0E, 0, 0},
    KeyRow {VK_TAB, 0x0F, 0, 0},
    KeyRow {'Q', 0x10, u'q', u'Q'},
    KeyRow {'W', 0x11, u'w', u'W'},
    KeyRow {'E', 0x12, u'e', u'E'},
    KeyRow {'R', 0x13, u'r', u'R'},
    KeyRow {'T', 0x14, u't', u'T'},
    KeyRow {'Y', 0x15, u'y', u'Y'},
    KeyRow {'U', 0x16, u'u', u'U'},
    KeyRow {'I', 0x17, u'i', u'I'},
    KeyRow {'O', 0x18, u'o', u'O'},
    KeyRow {'P', 0x19, u'p', u'P'},
    KeyRow {VK_OEM_4, 0x1A, u'[', u'{'},
    KeyRow {VK_OEM_6, 0x1B, u']', u'}'},
    KeyRow {VK_RETURN, 0x1C, 0, 0},
    KeyRow {VK_CONTROL, 0x1D, 0, 0},
    KeyRow {'A', 0x1E, u'a', u'A'},
    KeyRow {'S', 0x1F, u's', u'S'},
    KeyRow {'D', 0x20, u'd', u'D'},
    KeyRow {'F', 0x21, u'f', u'F'},
    KeyRow {'G', 0x22, u'g', u'G'},
    KeyRow {'H', 0x23, u'h', u'H'},
    KeyRow {'J', 0x24, u'j', u'J'},
    KeyRow {'K', 0x25, u'k', u'K'},
    KeyRow {'L', 0x26, u'l', u'L'},
    KeyRow {VK_OEM_1, 0x27, u';', u':'},
    KeyRow {VK_OEM_7, 0x28, u'\'', u'"'},
    KeyRow {VK_OEM_3, 0x29, u'`', u'~'},
    KeyRow {VK_SHIFT, 0x2A, 0, 0},
    KeyRow {VK_OEM_5, 0x2B, u'\\', u'|'},
    KeyRow {'Z', 0x2C, u'z', u'Z'},
    KeyRow {'X', 0x2D, u'x', u'X'},
    KeyRow {'C', 0x2E, u'c', u'C'},
    KeyRow {'V', 0x2F, u'v', u'V'},
    KeyRow {'B', 0x30, u'b', u'B'},
    KeyRow {'N', 0x31, u'n', u'N'},
    KeyRow {'M', 0x32, u'm', u'M'},
    KeyRow {VK_OEM_COMMA, 0x33, u',', u'<'},
    KeyRow {VK_OEM_PERIOD, 0x34, u'.', u'>'},
    KeyRow {VK_OEM_2, 0x35, u'/', u'?'},
    KeyRow {VK_RSHIFT, 0x36, 0, 0},
    KeyRow {VK_MULTIPLY, 0x37, u'*', u'*'},
    KeyRow {VK_MENU, 0x38, 0, 0},
    KeyRow {VK_SPACE, 0x39, u' ', u' '},
    KeyRow {VK_CAPITAL, 0x3A, 0, 0},
    KeyRow {VK_F1, 0x3B, 0, 0},
    KeyRow {VK_F1 + 1, 0x3C, 0, 0},
    KeyRow {VK_F1 + 2, 0x3D, 0, 0},
    KeyRow {VK_F1 + 3, 0x3E, 0, 0},
    KeyRow {VK_F1 + 4, 0x3F, 0, 0},
    KeyRow {VK_F1 + 5, 0x40, 0, 0},
    KeyRow {VK_F1 + 6, 0x41, 0, 0},
    KeyRow {VK_F1 + 7, 0x42, 0, 0},
    KeyRow {VK_F1 + 8, 0x43, 0, 0},
    KeyRow {VK_F10, 0x44, 0, 0},
    KeyRow {VK_NUMLOCK, 0x45, 0, 0},
    KeyRow {VK_SCROLL, 0x46, 0, 0},
    KeyRow {VK_HOME, 0x47, 0, 0},
    KeyRow {VK_UP, 0x48, 0, 0},
    KeyRow {VK_PRIOR, 0x49, 0, 0},
    KeyRow {VK_SUBTRACT, 0x4A, u'-', u'-'},
    KeyRow {VK_LEFT, 0x4B, 0, 0},
    KeyRow {VK_CLEAR, 0x4C, 0, 0},
    KeyRow {VK_RIGHT, 0x4D, 0, 0},
    KeyRow {VK_ADD, 0x4E, u'+', u'+'},
    KeyRow {VK_END, 0x4F, 0, 0},
    KeyRow {VK_DOWN, 0x50, 0, 0},
    KeyRow {VK_NEXT, 0x51, 0, 0},
    KeyRow {VK_INSERT, 0x52, 0, 0},
    KeyRow {VK_DELETE, 0x53, 0, 0},
    KeyRow {VK_F1 + 10, 0x57, 0, 0},
    KeyRow {VK_F12, 0x58, 0, 0},
    KeyRow {VK_DIVIDE, 0x35, u'/', u'/'},
    KeyRow {VK_LWIN, 0x5B, 0, 0},
    KeyRow {VK_RWIN, 0x5C, 0, 0},
    KeyRow {VK_APPS, 0x5D, 0, 0},
    KeyRow {VK_NUMPAD0, 0x52, u'0', u'0'},
    KeyRow {VK_NUMPAD0 + 1, 0x4F, u'1', u'1'},
    KeyRow {VK_NUMPAD0 + 2, 0x50, u'2', u'2'},
    KeyRow {VK_NUMPAD0 + 3, 0x51, u'3', u'3'},
    KeyRow {VK_NUMPAD0 + 4, 0x4B, u'4', u'4'},
    KeyRow {VK_NUMPAD0 + 5, 0x4C, u'5', u'5'},
    KeyRow {VK_NUMPAD0 + 6, 0x4D, u'6', u'6'},
    KeyRow {VK_NUMPAD0 + 7, 0x47, u'7', u'7'},
    KeyRow {VK_NUMPAD0 + 8, 0x48, u'8', u'8'},
    KeyRow {VK_NUMPAD9, 0x49, u'9', u'9'},
    KeyRow {VK_DECIMAL, 0x53, u'.', u'.'},
    KeyRow {VK_LSHIFT, 0x2A, 0, 0},
    KeyRow {VK_LCONTROL, 0x1D, 0, 0},
    KeyRow {VK_RCONTROL, 0x1D, 0, 0},
    KeyRow {VK_LMENU, 0x38, 0, 0},
    KeyRow {VK_RMENU, 0x38, 0, 0},
};

// Linear search; each key has one row, so the order does not matter here. Null for a key without a
// row, such as VK_PAUSE, which the callers turn into 0 or an empty string.
const KeyRow* RowOfKey(UINT vk)
{
    for (const KeyRow& row : kKeys) {
        if (row.vk == vk)
            return &row;
    }
    return nullptr;
}

} // namespace

// 0 means no row, as no key in the table has scan code 0. Left and right keys can answer alike:
// VK_LCONTROL and VK_RCONTROL both give 0x1D.
UINT UsScanCodeOfKey(UINT vk)
{
    const KeyRow* row = RowOfKey(vk);
    return row ? row->scanCode : 0;
}

// So 0x35 gives VK_OEM_2, not VK_DIVIDE, and 0x47 gives VK_HOME, not the keypad 7. Moving rows of
// kKeys can change these answers.
UINT UsKeyOfScanCode(UINT scanCode)
{
    // The first row of a scan code is the main block's key (keypad rows come later).
    for (const KeyRow& row : kKeys) {
        if (row.scanCode == scanCode)
            return row.vk;
    }
    return 0;
}

char16_t UsUnshiftedCharacter(UINT vk)
{
    // A letter key's value is the capital's ASCII code, so the key is its own answer; the table
    // would give the small letter.
    if (vk >= 'A' && vk <= 'Z')
        return char16_t(vk);
    const KeyRow* row = RowOfKey(vk);
    return row ? row->plain : 0;
}

// When it answers false, *keystroke is left as it was.
bool UsKeystrokeOf(char16_t character, UsKeystroke* keystroke)
{
    // Enter and Tab come first because their rows hold no character and the loop could not find
    // them.
    if (character == u'\r' || character == u'\n') {
        *keystroke = UsKeystroke {VK_RETURN, false};
        return true;
    }
    if (character == u'\t') {
        *keystroke = UsKeystroke {VK_TAB, false};
        return true;
    }
    for (const KeyRow& row : kKeys) {
        // The range is 0x60 to 0x6F, keypad digits and operators, so '*' becomes Shift+8 wherever
        // the keypad rows stand.
        if (row.vk >= VK_NUMPAD0 && row.vk <= VK_DIVIDE)
            continue; // typed text uses the main block
        // The test against 0 keeps a null character from matching the first key that types
        // nothing, VK_ESCAPE.
        if (row.plain == character && character != 0) {
            *keystroke = UsKeystroke {row.vk, false};
            return true;
        }
        if (row.shifted == character && character != 0) {
            *keystroke = UsKeystroke {row.vk, true};
            return true;
        }
    }
    return false;
}

std::u16string UsCharactersOf(UINT vk, bool shift, bool capsLock)
{
    const KeyRow* row = RowOfKey(vk);
    // Enter, Tab and Backspace have rows without a character, so they give an empty string, not a
    // control character.
    if (!row || row->plain == 0)
        return {};
    const bool isLetter = vk >= 'A' && vk <= 'Z';
    // Caps Lock affects letters alone, and Shift undoes it: with both on, 'A' gives "a" while '1'
    // gives "!".
    const bool upper = isLetter ? shift != capsLock : shift;
    return std::u16string(1, upper ? row->shifted : row->plain);
}

bool IsCursorBlockKey(UINT vk)
{
    switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

bool UsIsExtendedKey(UINT vk)
{
    // These keys share a scan code with another key: VK_LEFT and keypad 4 are both 0x4B, VK_DIVIDE
    // and VK_OEM_2 both 0x35.
    return IsCursorBlockKey(vk) || vk == VK_RCONTROL || vk == VK_RMENU || vk == VK_DIVIDE;
}
