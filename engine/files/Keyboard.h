#pragma once
// On-screen keyboard layouts for typing words of a language, loaded from keyboard-layout files
// ("LK", engine/files/KeyboardFormat.h), and the mapping of a key position to a character.

#include "engine/files/KeyboardFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct KeyboardTable {
    std::array<char16_t, kKeyboardMaxKeys> keys {}; // positions the file does not fill are 0
};

struct KeyboardLayout {
    std::string name; // engine text, at most 7 characters
    std::string deadKeyMarks; // engine text: the accent mark of dead key i is its i-th character
    // Indexed by shift state * kKeyboardDeadKeys + dead key; absent tables are null.
    std::array<std::unique_ptr<KeyboardTable>, kKeyboardShiftStates * kKeyboardDeadKeys> tables;
};

struct KeyboardSet {
    std::vector<std::unique_ptr<KeyboardLayout>> layouts; // at most kKeyboardMaxLayouts
    std::uint8_t active = 0; // the active layout's number
};

// Appends the layouts of the keyboard-layout file `name` (engine text) to `set`, as far as the
// set has room. Returns 0, or -1 when the file does not open or its data are damaged (then
// nothing is appended).
int LoadKeyboardFile(KeyboardSet& set, const char* name);

// Appends the layouts of a keyboard-layout file, given as the bytes of the whole file whose header
// was already checked, to `set`, as far as the set has room. Returns 0, or -1 when the data are
// damaged (then nothing is appended).
int LoadKeyboardBytes(KeyboardSet& set, std::span<const std::uint8_t> file);

// Frees every layout and table and clears the set.
void TextKbdFree(KeyboardSet& set);

// The layout names as a UTF-16 multi-string (each name ended by 0, the list by a further 0), at
// most 255 characters and never more than `out` holds; names that do not fit are left out.
// Returns the number of layouts.
int TextKbdGetLayoutNames(const KeyboardSet& set, std::span<char16_t> out);

// The character that key position `key` (0-53) gives in the active layout under `shift` (0-3)
// and the pending dead key (0 for none, 1-7); `typed` is the character the platform produced.
char16_t TextKbdMapKey(const KeyboardSet& set, int deadKey, int key, int shift, char16_t typed);

// The combining accent (U+0300 family) of a dead key's mark in the active layout, 0 for other
// marks.
char16_t TextKbdDeadKeyAccent(const KeyboardSet& set, int deadKey);
