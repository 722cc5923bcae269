// String tables and accelerator tables kept as C++ tables.

#include "platform/base/CodePage.h"
#include "platform/win/ResourceTables.h"
#include "tests/platform/win/WinTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using wintest::WindowTest;

// Registers a string table and an accelerator table from constant arrays, then reads both back
// through the Win32 load calls, with a null module throughout. The string test checks the returned
// lengths and what lands in the buffer. The accelerator test presses headless keys, runs its own
// message loop and compares the WM_COMMAND messages that reach a window with the id expected for
// each key combination.
constexpr StringTableEntry kStrings[] = {{108, u"Update center"}, {109, u"Check now"}};

TEST(StringTables, LoadCutsToTheBufferAndTellsAMissingId)
{
    RegisterStringTable(nullptr, kStrings);
    WCHAR buffer[64];
    EXPECT_EQ(LoadStringW(nullptr, 108, buffer, 64), 13);
    EXPECT_EQ(std::u16string(buffer), u"Update center");
    // Seven units hold six characters and the terminator, so "Update center" is cut to "Update".
    // The result 6 leaves the terminator out.
    WCHAR small[7];
    EXPECT_EQ(LoadStringW(nullptr, 108, small, 7), 6);
    EXPECT_EQ(std::u16string(small), u"Update");
    // The 'x' shows that a missing id empties the buffer instead of leaving the old text in it.
    buffer[0] = u'x';
    EXPECT_EQ(LoadStringW(nullptr, 999, buffer, 64), 0);
    EXPECT_EQ(buffer[0], u'\0');
    char narrow[6];
    EXPECT_EQ(LoadStringA(nullptr, 109, narrow, 6), 5);
    EXPECT_EQ(std::string(narrow), "Check");
    const char16_t* readOnly = nullptr;
    // A length of 0 makes LoadStringW store a pointer to the string itself instead of copying,
    // hence the cast of the pointer's address. The returned count bounds the text, which need not
    // be terminated.
    EXPECT_EQ(LoadStringW(nullptr, 109, reinterpret_cast<LPWSTR>(&readOnly), 0), 9);
    EXPECT_EQ(std::u16string(readOnly, 9), u"Check now");
}

constexpr ACCEL kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'O', 201},
    {FVIRTKEY | FCONTROL | FSHIFT, 'O', 202},
    {FVIRTKEY, VK_F1, 203},
    {FVIRTKEY | FALT, VK_RETURN, 204},
};

using Accelerators = WindowTest;

TEST_F(Accelerators, KeysThatMatchSendTheirCommand)
{
    std::vector<WPARAM> commands;
    const HWND window = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100}, nullptr,
        [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_COMMAND)
                commands.push_back(wParam);
            return std::nullopt;
        });
    SetFocus(window);
    RegisterAcceleratorTable(nullptr, 109, kAccelerators);
    const HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(109));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(110)), nullptr);
    const struct {
        const char* what;
        std::vector<UINT> modifiers;
        UINT key;
        int expected; // 0: no command
    } cases[] = {
        {"Ctrl+O", {VK_CONTROL}, 'O', 201},
        {"Ctrl+Shift+O", {VK_CONTROL, VK_SHIFT}, 'O', 202},
        {"O alone", {}, 'O', 0},
        {"F1", {}, VK_F1, 203},
        {"Shift+F1", {VK_SHIFT}, VK_F1, 0},
        {"Alt+Enter", {VK_MENU}, VK_RETURN, 204},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        commands.clear();
        for (const UINT modifier : entry.modifiers)
            headless::Key(modifier, true);
        headless::Key(entry.key, true);
        MSG message;
        int translated = 0;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A translated message must not be dispatched as well. Modifier presses pass through
            // this loop too and must not count as translations.
            if (TranslateAcceleratorW(window, table, &message)) {
                ++translated;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The keys are released and the queue drained so that the next case starts with no
        // modifier down and no leftover key message.
        headless::Key(entry.key, false);
        for (const UINT modifier : entry.modifiers)
            headless::Key(modifier, false);
        headless::RunUntilIdle();
        if (entry.expected == 0) {
            EXPECT_EQ(translated, 0);
            EXPECT_TRUE(commands.empty());
        } else {
            EXPECT_EQ(translated, 1);
            // The high word 1 marks a command from an accelerator: Ctrl+O gives 65536 + 201 =
            // 65737.
            EXPECT_EQ(commands, (std::vector<WPARAM> {MAKEWPARAM(entry.expected, 1)}));
        }
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

} // namespace
