/*
 * Exercises the Win32 keyboard layout calls: loading by eight-digit name, activation, translating
 * scan codes to characters, dead keys and the layout list. The translation tests send single key
 * presses through one helper that folds the call's signed result into a string, so a dead key and
 * a plain character compare alike. The active layout and a pending dead key outlast the call that
 * sets them, so the order of calls within a test matters. The first test also needs a start where
 * no layout has been activated yet.
 */
#include "platform/kbd/KeyboardLayout.h"

#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Scan codes of keys by their position on a PC keyboard.
constexpr UINT kScan2 = 0x03;
constexpr UINT kScanEquals = 0x0D;
constexpr UINT kScanE = 0x12;
constexpr UINT kScanY = 0x15;
constexpr UINT kScanQ = 0x10;

// Holds a key state array as ToUnicodeEx takes it, indexed by virtual key code. Bit 0x80 marks a
// key as held, while bit 1 marks a toggle key as switched on. Down returns the object itself, so
// several held keys can be chained inside a table entry.
struct KeyState {
    BYTE bytes[256] = {};
    KeyState& Down(UINT key)
    {
        bytes[key] = 0x80;
        return *this;
    }
};

// Passes 0 as the virtual key, so the scan code alone picks the key. A negative result means a
// dead key, whose accent is in buffer[0]; otherwise the result is the number of characters, and 0
// gives an empty string. A dead key stays pending for the next call.
std::u16string Type(HKL layout, UINT scan, const KeyState& state = KeyState())
{
    WCHAR buffer[4] = {};
    const int result = ToUnicodeEx(0, scan, state.bytes, buffer, 4, 0, layout);
    if (result < 0)
        return u"dead:" + std::u16string(1, buffer[0]);
    return std::u16string(buffer, static_cast<std::size_t>(result));
}

TEST(KeyboardLayout, LayoutsLoadByNameAndActivateForTheProgramOnly)
{
    WCHAR name[KL_NAMELENGTH];
    ASSERT_TRUE(GetKeyboardLayoutNameW(name));
    EXPECT_EQ(std::u16string(name), u"00000409");

    const HKL german = LoadKeyboardLayoutW(u"00000407", 0);
    ASSERT_NE(german, nullptr);
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000409") << "loading alone activates nothing";
    // The name call already reports the US layout, yet the active handle is still null until
    // something is activated.
    EXPECT_EQ(KeyboardActiveLayout(), nullptr);
    const HKL czech = LoadKeyboardLayoutW(u"00000405", KLF_ACTIVATE);
    ASSERT_NE(czech, nullptr);
    EXPECT_EQ(GetKeyboardLayout(0), czech) << "the program's own layout";
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000405");
    // The return value is the layout that was active before the call, hence Czech here, while the
    // name read next is already the German one.
    EXPECT_EQ(ActivateKeyboardLayout(german, 0), czech);
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00000407");
    const HKL qwerty = LoadKeyboardLayoutW(u"00010405", KLF_ACTIVATE);
    ASSERT_NE(qwerty, nullptr);
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(std::u16string(name), u"00010405");

    // The first three are malformed: too short, a letter that is no hex digit, and nine digits.
    // 00000999 is well formed but names no layout, and it must fail with the same error.
    for (const char16_t* bad : {u"405", u"0000040g", u"000004050", u"00000999", u""}) {
        SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
        EXPECT_EQ(LoadKeyboardLayoutW(bad, KLF_ACTIVATE), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(KeyboardLayout, KeysGiveTheCharactersOfTheirLayout)
{
    const HKL us = LoadKeyboardLayoutW(u"00000409", 0);
    const HKL german = LoadKeyboardLayoutW(u"00000407", 0);
    const HKL czech = LoadKeyboardLayoutW(u"00000405", 0);
    const HKL russian = LoadKeyboardLayoutW(u"00000419", 0);
    ASSERT_TRUE(us && german && czech && russian);
    struct Case {
        HKL layout;
        UINT scan;
        KeyState state;
        std::u16string text;
    };
    KeyState caps;
    // The low bit of the Caps Lock entry means the lock is on without the key being held, so Czech
    // E comes out as a capital.
    caps.bytes[0x14] = 1;
    // German swaps Y and Z, so scan 0x15 gives z there. The @ on German Q is reached both by the
    // right Alt key (0xA5) and by Ctrl with Alt (0x11, 0x12), which must count as the same thing.
    const Case cases[] = {
        {us, kScanY, {}, u"y"},
        {german, kScanY, {}, u"z"},
        {german, kScanY, KeyState().Down(0x10), u"Z"},
        {german, kScanQ, KeyState().Down(0xA5), u"@"},
        {german, kScanQ, KeyState().Down(0x11).Down(0x12), u"@"},
        {czech, kScan2, {}, u"\u011b"},
        {czech, kScanE, caps, u"E"},
        {russian, kScanQ, {}, u"\u0439"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.scan);
        EXPECT_EQ(Type(test.layout, test.scan, test.state), test.text);
    }
}

TEST(KeyboardLayout, DeadKeysComposeAndASecondPressLeavesNothingPending)
{
    const HKL czech = LoadKeyboardLayoutW(u"00000405", 0);
    ASSERT_NE(czech, nullptr);
    EXPECT_EQ(Type(czech, kScanEquals), u"dead:\u00b4");
    // The pending acute joins this e and is used up by it, which is why the same key gives a plain
    // e on the next line.
    EXPECT_EQ(Type(czech, kScanE), u"\u00e9");
    EXPECT_EQ(Type(czech, kScanE), u"e");

    EXPECT_EQ(Type(czech, kScanEquals), u"dead:\u00b4");
    // The length tells the two outcomes apart: a dead key would give "dead:" and the accent, six
    // characters, whereas a delivered accent is one.
    EXPECT_EQ(Type(czech, kScanEquals).size(), 1u) << "the second press gives the accent";
    EXPECT_EQ(Type(czech, kScanE), u"e") << "nothing pending";

    WORD character = 0;
    BYTE state[256] = {};
    EXPECT_EQ(ToAsciiEx(0, kScanE, state, &character, 0, czech), 1);
    EXPECT_EQ(character, u'e');
}

} // namespace

TEST(KeyboardLayout, TheLayoutListHoldsTheLoadedOnesTheActiveFirst)
{
    const HKL german = LoadKeyboardLayoutW(u"00000407", 0);
    const HKL czech = LoadKeyboardLayoutW(u"00000405", KLF_ACTIVATE);
    ASSERT_NE(german, nullptr);
    ASSERT_NE(czech, nullptr);
    const int loaded = GetKeyboardLayoutList(0, nullptr);
    ASSERT_GE(loaded, 2);
    // Two spare slots show that the call returns the number of layouts written, not the size of
    // the buffer. The searches below stop at that number.
    std::vector<HKL> list(static_cast<std::size_t>(loaded) + 2, nullptr);
    EXPECT_EQ(GetKeyboardLayoutList(static_cast<int>(list.size()), list.data()), loaded);
    EXPECT_EQ(list[0], czech);
    EXPECT_NE(std::find(list.begin(), list.begin() + loaded, german), list.begin() + loaded);
    EXPECT_EQ(std::count(list.begin(), list.begin() + loaded, czech), 1) << "the active one once";
    // At most the count asked: the active one.
    HKL one[1] = {};
    EXPECT_EQ(GetKeyboardLayoutList(1, one), 1);
    EXPECT_EQ(one[0], czech);
}
