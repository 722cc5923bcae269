/*
 * Loads keyboard layouts into a set and answers key lookups against the active one.
 * LoadKeyboardFile passes the file's bytes to LoadKeyboardBytes, which has ReadLayout parse each
 * layout from one shared cursor and appends them only after all have parsed. TextKbdMapKey first
 * consults the layout's tables and then tries to compose an accented letter; it and
 * TextKbdDeadKeyAccent both find the accent through DeadKeyMark. An active number beyond the
 * loaded layouts counts as having no layout.
 */
#include "engine/files/Keyboard.h"

#include "engine/files/PackedFileCursor.h"
#include "engine/text/AccentTable.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kSpaceBarKey = 57;
constexpr char16_t kBlank = u' ';
// 127 itself is excluded too, so a base letter for composing lies in 1-126.
constexpr char16_t kFirstNonAscii = 127;

// A packed text unpacks to at most a few bytes per code; names and marks are cut afterwards.
constexpr std::size_t kShortTextBuffer = 256;

struct DeadKeyAccent {
    char mark;
    char16_t accent;
};
// Engine marks to combining accents; note that the double quote stands for the caron (U+030C) and
// the colon for the diaeresis (U+0308).
constexpr DeadKeyAccent kDeadKeyAccents[] = {
    {'"', u'\u030C'},
    {'\'', u'\u0301'},
    {'+', u'\u0306'},
    {',', u'\u0327'},
    {'-', u'\u0304'},
    {':', u'\u0308'},
    {'^', u'\u0302'},
    {'`', u'\u0300'},
    {'~', u'\u0303'},
};

// Reads one packed text and keeps at most `maxChars` characters of it.
void ReadShortText(PackedFileCursor& cursor, std::size_t maxChars, std::string& text)
{
    char buffer[kShortTextBuffer];
    cursor.UnpackText(buffer, buffer + sizeof buffer);
    // The cut is made by characters, not bytes, so an escape of several bytes is kept whole or
    // dropped whole.
    const char* end = buffer;
    for (std::size_t chars = 0; chars < maxChars && *end != '\0'; ++chars)
        end = TextNextChar(end);
    text.assign(buffer, static_cast<std::size_t>(end - buffer));
}

bool ReadLayout(PackedFileCursor& cursor, std::size_t keyCount, KeyboardLayout& layout)
{
    ReadShortText(cursor, kKeyboardNameChars, layout.name);
    ReadShortText(cursor, kKeyboardMaxMarks, layout.deadKeyMarks);
    std::uint8_t tableCount = 0;
    if (!cursor.ReadU8(tableCount))
        return false;
    // Only storage is limited to 54 keys. ReadArray below must still take the file's full
    // keyCount, or the cursor would not reach the next table's selector; with fewer keys the
    // remaining positions stay 0.
    const std::size_t keptKeys = std::min<std::size_t>(keyCount, kKeyboardMaxKeys);
    for (int table = 0; table < tableCount; ++table) {
        std::uint8_t selector = 0;
        std::span<const std::uint8_t> keys;
        if (!cursor.ReadU8(selector) || !cursor.ReadArray(keyCount, 2, keys))
            return false;
        // Selector 0x23 means shift state 2 and dead key 3, stored in slot 2 * 8 + 3 = 19.
        const unsigned shift = selector >> kKeyboardShiftShift;
        const unsigned deadKey = selector & kKeyboardDeadKeyMask;
        if (shift >= kKeyboardShiftStates || deadKey >= kKeyboardDeadKeys)
            continue; // a table the set has no place for: its keys are consumed, not kept
        auto loaded = std::make_unique<KeyboardTable>();
        for (std::size_t key = 0; key < keptKeys; ++key)
            loaded->keys[key] = static_cast<char16_t>(LoadLe16(keys.data() + 2 * key));
        // If a selector occurs twice in a layout, the later table replaces the earlier one.
        layout.tables[shift * kKeyboardDeadKeys + deadKey] = std::move(loaded);
    }
    return true;
}

const KeyboardLayout* ActiveLayout(const KeyboardSet& set)
{
    return set.active < set.layouts.size() ? set.layouts[set.active].get() : nullptr;
}

const KeyboardTable* Table(const KeyboardLayout& layout, int shift, int deadKey)
{
    if (shift < 0 || shift >= kKeyboardShiftStates || deadKey < 0 || deadKey >= kKeyboardDeadKeys)
        return nullptr;
    return layout.tables[static_cast<std::size_t>(shift * kKeyboardDeadKeys + deadKey)].get();
}

// The mark of dead key i is the i-th character of the marks; an escape there is no accent mark,
// and it must not shift the marks that follow it.
char DeadKeyMark(const KeyboardLayout& layout, int deadKey)
{
    if (deadKey < 1)
        return 0;
    const char* mark = layout.deadKeyMarks.c_str();
    for (int place = 1; place < deadKey && *mark != '\0'; ++place)
        mark = TextNextChar(mark);
    // A step of more than one byte means an escape, which gives 0. Marks that run out before the
    // wanted place give 0 as well, because mark then points at the terminator.
    return TextNextChar(mark) == mark + 1 ? *mark : 0;
}

} // namespace

int LoadKeyboardBytes(KeyboardSet& set, std::span<const std::uint8_t> file)
{
    if (file.size() < kDataFileHeaderSize)
        return -1;
    const std::uint32_t dataSize = LoadLe32(file.data() + kKeyboardDataSizeField);
    const std::uint16_t layoutCount = LoadLe16(file.data() + kKeyboardLayoutCountField);
    const std::uint16_t keyCount = LoadLe16(file.data() + kKeyboardKeyCountField);
    // The size check above keeps this subtraction from wrapping.
    if (dataSize > file.size() - kDataFileHeaderSize)
        return -1;
    PackedFileCursor cursor(file.subspan(kDataFileHeaderSize, dataSize));

    // The inner minimum keeps the room at 0, rather than wrapping, should the set already hold
    // more than 16 layouts.
    const std::size_t room
        = kKeyboardMaxLayouts - std::min<std::size_t>(set.layouts.size(), kKeyboardMaxLayouts);
    // Layouts beyond the room are not parsed at all: with 14 in the set and 5 in the file, two are
    // read, and damage in the other three goes unnoticed.
    const std::size_t kept = std::min<std::size_t>(layoutCount, room);
    // Layouts are gathered here first, so a failure halfway leaves the set as it was.
    std::vector<std::unique_ptr<KeyboardLayout>> loaded;
    for (std::size_t layout = 0; layout < kept; ++layout) {
        auto read = std::make_unique<KeyboardLayout>();
        if (!ReadLayout(cursor, keyCount, *read))
            return -1;
        loaded.push_back(std::move(read));
    }
    for (auto& layout : loaded)
        set.layouts.push_back(std::move(layout));
    return 0;
}

int LoadKeyboardFile(KeyboardSet& set, const char* name)
{
    const auto file = ReadSmallDataFile(name, kTypeKeyboard, kKeyboardDataSizeField, SIZE_MAX);
    if (!file)
        return -1;
    return LoadKeyboardBytes(set, *file);
}

void TextKbdFree(KeyboardSet& set)
{
    set.layouts.clear();
    // With the number back at 0, the first layout loaded afterwards is the active one.
    set.active = 0;
}

int TextKbdGetLayoutNames(const KeyboardSet& set, std::span<char16_t> out)
{
    constexpr std::size_t kMaxChars = 255;
    const std::size_t capacity = std::min(out.size(), kMaxChars + 1);
    std::size_t used = 0;
    for (const auto& layout : set.layouts) {
        char16_t wide[kShortTextBuffer];
        const char16_t* end
            = TextToWide(layout->name.c_str(), wide, wide + std::size(wide), kTextToWideReturnEnd);
        const std::size_t length = static_cast<std::size_t>(end - wide);
        // Each accepted name leaves at least one free place for the closing zero. "Eng" in an
        // empty list needs 5 places and moves used to 4. The first name that does not fit ends the
        // list, even if a later one is shorter.
        if (used + length + 2 > capacity) // the name's zero and the list's closing zero
            break;
        std::copy(wide, wide + length, out.begin() + static_cast<std::ptrdiff_t>(used));
        used += length;
        out[used++] = 0;
    }
    if (used < capacity)
        out[used] = 0;
    // Counts all layouts, including those whose names were left out.
    return static_cast<int>(set.layouts.size());
}

char16_t TextKbdMapKey(const KeyboardSet& set, int deadKey, int key, int shift, char16_t typed)
{
    const KeyboardLayout* layout = ActiveLayout(set);
    // The space bar's 57 lies beyond the 54 table positions, so it always takes this path and
    // yields a blank when the platform produced nothing.
    if (!layout || key < 0 || key >= kKeyboardMaxKeys)
        return typed != 0 ? typed : (key == kSpaceBarKey ? kBlank : 0);
    const auto position = static_cast<std::size_t>(key);
    // A zero in the table means the position is unassigned, and the search goes on.
    if (const KeyboardTable* table = Table(*layout, shift, deadKey); table && table->keys[position])
        return table->keys[position];
    if (deadKey == 0)
        return typed;

    char16_t base = typed;
    // A typed character outside ASCII, say from a Cyrillic system layout, cannot serve as a base
    // letter, so the key's own character without a dead key replaces it.
    if (base >= kFirstNonAscii) {
        const KeyboardTable* plain = Table(*layout, shift, 0);
        base = plain ? plain->keys[position] : 0;
    }
    const int accent = TextAccentCode(DeadKeyMark(*layout, deadKey));
    const int letter
        = base > 0 && base < kFirstNonAscii ? TextLetterCode(static_cast<char>(base)) : 0;
    // Composing needs both codes: "e" with the acute mark can combine, whereas a digit or an
    // unknown mark falls back to the typed character.
    if (accent == 0 || letter == 0)
        return typed;
    const char16_t composite = TextRepertoireChar(letter, accent);
    return composite != 0 ? composite : typed;
}

char16_t TextKbdDeadKeyAccent(const KeyboardSet& set, int deadKey)
{
    const KeyboardLayout* layout = ActiveLayout(set);
    if (!layout)
        return 0;
    // A mark of 0, for no dead key or an escape, matches no entry and so ends in 0.
    const char mark = DeadKeyMark(*layout, deadKey);
    for (const DeadKeyAccent& entry : kDeadKeyAccents) {
        if (entry.mark == mark)
            return entry.accent;
    }
    return 0;
}
