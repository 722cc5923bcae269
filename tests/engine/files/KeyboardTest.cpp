#include "engine/files/Keyboard.h"

#include "tests/support/TempDir.h"
#include "tools/langfiles/LangFileWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kKeys = 54;

std::vector<char16_t> Keys(std::initializer_list<std::pair<int, char16_t>> set)
{
    std::vector<char16_t> keys(kKeys, 0);
    for (const auto& [position, character] : set)
        keys[static_cast<std::size_t>(position)] = character;
    return keys;
}

// Two layouts: the first with two dead keys (acute, circumflex) and a table for dead key 1, the
// second with a name longer than seven characters.
std::vector<KeyboardLayoutSource> SampleLayouts()
{
    KeyboardLayoutSource german {"Deutsch", "'^", {}};
    german.tables.push_back(
        {0, 0, Keys({{16, u'q'}, {17, u'w'}, {18, u'e'}, {30, u'a'}, {12, 1}})});
    german.tables.push_back({1, 0, Keys({{16, u'Q'}, {17, u'W'}, {18, u'E'}, {30, u'A'}})});
    german.tables.push_back({0, 1, Keys({{18, u'\u00E9'}})});
    KeyboardLayoutSource russian {"Russkij1", "", {}};
    russian.tables.push_back({0, 0, Keys({{16, u'\u0439'}, {17, u'\u0446'}})});
    return {german, russian};
}

KeyboardSet LoadSample()
{
    KeyboardSet set;
    const std::vector<std::uint8_t> file = BuildKeyboardFile(SampleLayouts(), kKeys);
    EXPECT_EQ(LoadKeyboardBytes(set, file), 0);
    return set;
}

TEST(Keyboard, LoadsLayoutsAndNames)
{
    const KeyboardSet set = LoadSample();
    ASSERT_EQ(set.layouts.size(), 2u);
    EXPECT_EQ(set.layouts[0]->name, "Deutsch");
    EXPECT_EQ(set.layouts[0]->deadKeyMarks, "'^");
    EXPECT_EQ(set.layouts[1]->name, "Russkij"); // at most seven characters

    char16_t names[256];
    EXPECT_EQ(TextKbdGetLayoutNames(set, names), 2);
    EXPECT_EQ(std::u16string(names, 17), std::u16string(u"Deutsch\0Russkij\0\0", 17));

    // A buffer too small for the second name keeps the first and closes the list.
    char16_t small[10];
    EXPECT_EQ(TextKbdGetLayoutNames(set, small), 2);
    EXPECT_EQ(std::u16string(small, 9), std::u16string(u"Deutsch\0\0", 9));
}

TEST(Keyboard, LoadsFiles)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("de.kbd"), BuildKeyboardFile(SampleLayouts(), kKeys)));
    KeyboardSet set;
    EXPECT_EQ(LoadKeyboardFile(set, dir.File("de.kbd").c_str()), 0);
    EXPECT_EQ(LoadKeyboardFile(set, dir.File("de.kbd").c_str()), 0); // appended again
    ASSERT_EQ(set.layouts.size(), 4u);
    EXPECT_EQ(set.layouts[2]->name, "Deutsch");

    EXPECT_EQ(LoadKeyboardFile(set, dir.File("missing.kbd").c_str()), -1);
    EXPECT_EQ(LoadKeyboardFile(set, nullptr), -1);

    // A language file is no keyboard file; a data size past the file's end is refused before
    // anything is read.
    std::vector<std::uint8_t> wrongType = BuildKeyboardFile(SampleLayouts(), kKeys);
    WriteDataFileHeader(wrongType.data(), kTypeLanguage, 0x0100, 1);
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("wrong.kbd"), wrongType));
    EXPECT_EQ(LoadKeyboardFile(set, dir.File("wrong.kbd").c_str()), -1);
    std::vector<std::uint8_t> huge = BuildKeyboardFile(SampleLayouts(), kKeys);
    StoreLe32(huge.data() + kKeyboardDataSizeField, 0xFFFFFFF0u);
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("huge.kbd"), huge));
    EXPECT_EQ(LoadKeyboardFile(set, dir.File("huge.kbd").c_str()), -1);
    EXPECT_EQ(set.layouts.size(), 4u);
}

TEST(Keyboard, MapsKeys)
{
    KeyboardSet set = LoadSample();
    struct Case {
        const char* what;
        int deadKey;
        int key;
        int shift;
        char16_t typed;
        char16_t expected;
    };
    const Case cases[] = {
        {"plain table", 0, 16, 0, u'x', u'q'},
        {"shift table", 0, 16, 1, u'x', u'Q'},
        {"a dead-key code", 0, 12, 0, 0, 1},
        {"empty position gives the typed character", 0, 20, 0, u'r', u'r'},
        {"no table for the shift state", 0, 16, 2, u'x', u'x'},
        {"dead-key table", 1, 18, 0, u'e', u'\u00E9'},
        {"acute composed with the typed letter", 1, 30, 0, u'a', u'\u00E1'},
        {"circumflex composed", 2, 18, 0, u'e', u'\u00EA'},
        {"capital composed", 1, 30, 1, u'A', u'\u00C1'},
        {"typed character beyond ASCII: the key's own letter", 1, 30, 0, u'\u0430', u'\u00E1'},
        {"no composite: the typed character", 1, 16, 0, u'q', u'q'},
        {"dead key without a mark", 5, 30, 0, u'a', u'a'},
        {"space bar with nothing typed", 0, 57, 0, 0, u' '},
        {"space bar with a typed character", 0, 57, 0, u'x', u'x'},
        {"beyond the table with nothing typed", 0, 60, 0, 0, 0},
        {"negative key", 0, -1, 0, u'x', u'x'},
        {"shift state out of range", 0, 16, 9, u'x', u'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextKbdMapKey(set, c.deadKey, c.key, c.shift, c.typed), c.expected);
    }

    set.active = 1;
    EXPECT_EQ(TextKbdMapKey(set, 0, 16, 0, u'x'), u'\u0439');
    set.active = 2; // no such layout
    EXPECT_EQ(TextKbdMapKey(set, 0, 16, 0, u'x'), u'x');
    EXPECT_EQ(TextKbdMapKey(set, 0, 57, 0, 0), u' ');
    EXPECT_EQ(TextKbdMapKey(set, 0, 16, 0, 0), 0);

    TextKbdFree(set);
    EXPECT_TRUE(set.layouts.empty());
    EXPECT_EQ(set.active, 0);
    EXPECT_EQ(TextKbdMapKey(set, 0, 57, 0, 0), u' ');
}

TEST(Keyboard, DeadKeyAccents)
{
    // The nine marks of dead keys and their combining accents, in two layouts of seven marks.
    KeyboardSet set;
    const std::vector<std::uint8_t> file
        = BuildKeyboardFile({{"one", "\"'+,-:^", {}}, {"two", "`~.", {}}}, kKeys);
    ASSERT_EQ(LoadKeyboardBytes(set, file), 0);
    const char16_t first[]
        = {u'\u030C', u'\u0301', u'\u0306', u'\u0327', u'\u0304', u'\u0308', u'\u0302'};
    for (int deadKey = 1; deadKey <= 7; ++deadKey) {
        SCOPED_TRACE(deadKey);
        EXPECT_EQ(TextKbdDeadKeyAccent(set, deadKey), first[deadKey - 1]);
    }
    EXPECT_EQ(TextKbdDeadKeyAccent(set, 0), 0);
    EXPECT_EQ(TextKbdDeadKeyAccent(set, 8), 0);
    set.active = 1;
    EXPECT_EQ(TextKbdDeadKeyAccent(set, 1), u'\u0300');
    EXPECT_EQ(TextKbdDeadKeyAccent(set, 2), u'\u0303');
    EXPECT_EQ(TextKbdDeadKeyAccent(set, 3), 0); // a full stop is no dead-key accent
    EXPECT_EQ(TextKbdDeadKeyAccent(set, 4), 0);

    // An escape among the marks is no accent and does not move the marks after it.
    KeyboardSet escaped;
    ASSERT_EQ(
        LoadKeyboardBytes(escaped, BuildKeyboardFile({{"esc", "\\u0416'\\\\^", {}}}, kKeys)), 0);
    EXPECT_EQ(TextKbdDeadKeyAccent(escaped, 1), 0);
    EXPECT_EQ(TextKbdDeadKeyAccent(escaped, 2), u'\u0301');
    EXPECT_EQ(TextKbdDeadKeyAccent(escaped, 3), 0);
    EXPECT_EQ(TextKbdDeadKeyAccent(escaped, 4), u'\u0302');
    EXPECT_EQ(TextKbdMapKey(escaped, 4, 18, 0, u'e'), u'\u00EA');
}

TEST(Keyboard, KeepsWithinCapacity)
{
    // Seventeen layouts: sixteen are kept.
    std::vector<KeyboardLayoutSource> many(17, KeyboardLayoutSource {"L", "", {}});
    KeyboardSet set;
    ASSERT_EQ(LoadKeyboardBytes(set, BuildKeyboardFile(many, kKeys)), 0);
    EXPECT_EQ(set.layouts.size(), 16u);
    // A full set takes no more.
    ASSERT_EQ(LoadKeyboardBytes(set, BuildKeyboardFile(SampleLayouts(), kKeys)), 0);
    EXPECT_EQ(set.layouts.size(), 16u);

    // Sixty keys per table: the first 54 are kept and the next layout is still read in place.
    std::vector<KeyboardLayoutSource> wide = SampleLayouts();
    wide[0].tables[0].keys[53] = u'y';
    wide[0].tables[0].keys.resize(60, u'z');
    KeyboardSet wideSet;
    ASSERT_EQ(LoadKeyboardBytes(wideSet, BuildKeyboardFile(wide, 60)), 0);
    ASSERT_EQ(wideSet.layouts.size(), 2u);
    EXPECT_EQ(wideSet.layouts[1]->name, "Russkij");
    EXPECT_EQ(TextKbdMapKey(wideSet, 0, 53, 0, 0), u'y');

    // Tables whose shift state or dead key the set cannot hold are skipped, their keys consumed.
    std::vector<KeyboardLayoutSource> odd = SampleLayouts();
    odd[0].tables.insert(odd[0].tables.begin(), {5, 0, Keys({{16, u'!'}})});
    odd[0].tables.insert(odd[0].tables.begin(), {0, 8, Keys({{16, u'!'}})});
    odd[0].tables.insert(odd[0].tables.begin(), {15, 15, Keys({{16, u'!'}})});
    KeyboardSet oddSet;
    ASSERT_EQ(LoadKeyboardBytes(oddSet, BuildKeyboardFile(odd, kKeys)), 0);
    ASSERT_EQ(oddSet.layouts.size(), 2u);
    EXPECT_EQ(TextKbdMapKey(oddSet, 0, 16, 0, 0), u'q');
    EXPECT_EQ(oddSet.layouts[1]->name, "Russkij");
}

TEST(Keyboard, RejectsDamagedFiles)
{
    const std::vector<std::uint8_t> good = BuildKeyboardFile(SampleLayouts(), kKeys);
    // The first layout's table count is the last byte of a file with its name and marks alone.
    const std::size_t tableCountAt = BuildKeyboardFile({{"Deutsch", "'^", {}}}, kKeys).size() - 1;
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    const Damage damages[] = {
        {"data size past the end of the file", kKeyboardDataSizeField + 3, 0x7F},
        {"data size one byte too large", kKeyboardDataSizeField,
            static_cast<std::uint8_t>(good[kKeyboardDataSizeField] + 1)},
        {"layout count past the data", kKeyboardLayoutCountField, 3},
        {"key count past the data", kKeyboardKeyCountField + 1, 0xFF},
        {"table count past the data", tableCountAt, 0xFF},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<std::uint8_t> bytes = good;
        bytes[d.at] = d.value;
        KeyboardSet set;
        EXPECT_EQ(LoadKeyboardBytes(set, bytes), -1);
        EXPECT_TRUE(set.layouts.empty());
    }
    // Cut at every length: each is read safely; all but the whole file are rejected, since the
    // data size then points past the end.
    for (std::size_t size = 0; size < good.size(); ++size) {
        KeyboardSet set;
        EXPECT_EQ(LoadKeyboardBytes(set, std::span(good).first(size)), -1) << "cut to " << size;
    }
    // The data size cut to every length inside a whole file.
    for (std::uint32_t dataSize = 0; dataSize + 256 < good.size(); ++dataSize) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[kKeyboardDataSizeField + static_cast<std::size_t>(i)]
                = static_cast<std::uint8_t>(dataSize >> (8 * i));
        KeyboardSet set;
        EXPECT_EQ(LoadKeyboardBytes(set, bytes), -1) << "data size " << dataSize;
        EXPECT_TRUE(set.layouts.empty());
    }
}

// Every byte of the counts and the data block set to each extreme: the file is read safely or
// rejected, and what is read stays within the set's capacity and answers every question.
TEST(Keyboard, ReadsEveryDamagedByteSafely)
{
    const std::vector<std::uint8_t> good = BuildKeyboardFile(SampleLayouts(), kKeys);
    for (std::size_t at = kKeyboardLayoutCountField; at < good.size(); ++at) {
        if (at == kKeyboardKeyCountField + 2)
            at = kDataFileHeaderSize;
        for (const std::uint8_t value : {0x00, 0x07, 0x80, 0xFF}) {
            SCOPED_TRACE(std::to_string(at) + " = " + std::to_string(value));
            std::vector<std::uint8_t> bytes = good;
            bytes[at] = value;
            KeyboardSet set;
            if (LoadKeyboardBytes(set, bytes) != 0) {
                EXPECT_TRUE(set.layouts.empty());
                continue;
            }
            ASSERT_LE(set.layouts.size(), 16u);
            char16_t names[256];
            TextKbdGetLayoutNames(set, names);
            for (std::size_t layout = 0; layout < set.layouts.size(); ++layout) {
                set.active = static_cast<std::uint8_t>(layout);
                for (int deadKey = 0; deadKey < 8; ++deadKey) {
                    TextKbdDeadKeyAccent(set, deadKey);
                    for (int shift = 0; shift < 4; ++shift)
                        TextKbdMapKey(set, deadKey, 30, shift, u'\u0430');
                }
            }
        }
    }
}

} // namespace
