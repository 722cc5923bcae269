// The keyboard layouts' plain sources: a "keys" line lists the characters of the on-screen
// keyboard's keys row by row, and each is kept at its key's scan code, the index the engine and
// the keyboard panel map by.

#include "tools/langpack/LangPackSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LangPackSource, KeysLineCharactersLandOnTheirKeysScanCodes)
{
    const auto layouts = ParseKeyboardLayouts(
        "layout US\n"
        "keys 0 0 `1234567890-=qwertyuiop[]asdfghjkl;'\\zxcvbnm,./\n"
        "keys 1 0 ~!\n");
    ASSERT_TRUE(layouts) << layouts.error();
    ASSERT_EQ(layouts->size(), 1u);
    ASSERT_EQ((*layouts)[0].tables.size(), 2u);
    const std::vector<char16_t>& plain = (*layouts)[0].tables[0].keys;
    struct Key {
        std::size_t scanCode;
        char16_t character;
    };
    for (const Key& key : {Key {41, u'`'}, Key {2, u'1'}, Key {13, u'='}, Key {16, u'q'},
             Key {27, u']'}, Key {30, u'a'}, Key {40, u'\''}, Key {43, u'\\'}, Key {44, u'z'},
             Key {53, u'/'}}) {
        SCOPED_TRACE(key.scanCode);
        ASSERT_LT(key.scanCode, plain.size());
        EXPECT_EQ(plain[key.scanCode], key.character);
    }
    // Scan codes without a key of the grid hold nothing.
    for (std::size_t none : {0u, 1u, 14u, 15u, 28u, 29u, 42u})
        EXPECT_EQ(plain[none], 0) << none;
    // A shorter line fills the first keys only.
    const std::vector<char16_t>& shifted = (*layouts)[0].tables[1].keys;
    EXPECT_EQ(shifted[41], u'~');
    EXPECT_EQ(shifted[2], u'!');
    EXPECT_EQ(shifted[3], 0);
}

TEST(LangPackSource, KeysLineWithMoreCharactersThanKeysIsRefused)
{
    const std::string keys(48, 'x');
    const auto layouts = ParseKeyboardLayouts("layout X\nkeys 0 0 " + keys + "\n");
    EXPECT_FALSE(layouts);
}

} // namespace
