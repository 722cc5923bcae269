/*
 * Checks that a keyboard layout is switched by language numbers and that a refused request leaves
 * the active layout in place.
 */
#include "framework/system/Keyboard.h"

#include "platform/kbd/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Keyboard, LayoutsAreAskedForByLanguage)
{
    EXPECT_TRUE(ActivateKeyboardLayoutFor(0x05, 1, 0)) << "Czech";
    WCHAR name[9];
    GetKeyboardLayoutNameW(name);
    // Primary language 0x05 and sublanguage 1 combine to (1 << 10) | 0x05 = 0x0405, shown as eight
    // hex digits.
    EXPECT_EQ(std::u16string(name), u"00000405");
    EXPECT_TRUE(ActivateKeyboardLayoutFor(0x05, 1, 0)) << "already active";
    EXPECT_TRUE(ActivateKeyboardLayoutFor(0x07, 1, 0));
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000407");
    EXPECT_FALSE(ActivateKeyboardLayoutFor(0x7F, 0, 0)) << "no such layout";
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000407");
}

} // namespace
