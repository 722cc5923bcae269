// The on-screen keyboard over a keyboard-layout file of our own: clicks at the keys' centres,
// Shift, Caps Lock and dead keys, keys mirrored from the real keyboard, the stored active layout,
// and the engine's character tables left as the dictionary set them.
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/SurfaceDc.h"
#include "tests/support/TempDir.h"
#include "tests/toolkit/ComponentFixture.h"
#include "tests/toolkit/InputFixture.h"
#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/core/CKvKeyListener.h"
#include "tools/langfiles/LangFileWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace toolkittest {
namespace {

// The length of each table in the test layouts, so valid positions are 0 to 53. The space bar's
// scan code, 57, lies outside and cannot be mapped by these layouts.
constexpr std::uint16_t kKeys = 54;
constexpr INT kScanQ = 16;
constexpr INT kScanA = 30;
constexpr INT kScanE = 18;
constexpr INT kScanAcute = 13;
constexpr INT kScanQuote = 40;
constexpr INT kScanSpace = 57;
// Negative values cannot be mistaken for a scan code, so one list can mix keys and modifiers;
// KeyRect tells them apart.
constexpr INT kShift = -1; // modifier records in click lists
constexpr INT kCapsLock = -2;

std::vector<char16_t> Keys(std::initializer_list<std::pair<int, char16_t>> set)
{
    // Positions not listed hold 0, which means that the layout has no character there. Each listed
    // position must be below kKeys, because the indexing is not checked.
    std::vector<char16_t> keys(kKeys, 0);
    for (const auto& [position, character] : set)
        keys[std::size_t(position)] = character;
    return keys;
}

// "TEST": q/Q and a/A, an acute dead key, é as a key of its own, the space bar unmapped; "TWO"
// types z where "TEST" types q.
std::vector<std::uint8_t> TestKeyboardFile()
{
    KeyboardLayoutSource test {"TEST", "'", {}};
    // The 1 at kScanAcute is not a character to type. It makes the key a dead key, and the same 1
    // is what GetPendingDeadKey returns after a click on it.
    test.tables.push_back(
        {0, 0, Keys({{kScanQ, u'q'}, {kScanA, u'a'}, {kScanE, u'\u00E9'}, {kScanAcute, 1}})});
    // The table that starts with 1 holds the capitals, which are typed under Shift as well as
    // under Caps Lock.
    test.tables.push_back({1, 0, Keys({{kScanQ, u'Q'}, {kScanA, u'A'}, {kScanE, u'\u00C9'}})});
    KeyboardLayoutSource two {"TWO", "", {}};
    two.tables.push_back({0, 0, Keys({{kScanQ, u'z'}})});
    return BuildKeyboardFile({test, two}, kKeys);
}

class TypedKeys : public CKvKeyListener {
public:
    // The second argument carries the character and the last one the scan code of the key. The
    // other two are ignored.
    void KeyTyped(INT, UINT key, UINT, UINT flags) override
    {
        text += char16_t(key);
        codes.push_back(flags);
    }
    std::u16string text;
    std::vector<UINT> codes;
};

// The new configuration has to be in place first; the two values that depend on it are then reset,
// so that the next use sees the new resolution.
void UseDotsPerInch(int dpi)
{
    SetScreenConfig(ScreenConfig {1024, 768, dpi});
    ResetScreenLogPixelsY();
    CKvKeybPanel::ResetUnit();
}

// Gives each test a panel with a listener attached and a directory of its own with one layout
// file. Clicks are aimed at rectangles that the panel itself reports, so the helpers work at any
// unit.
class KeybPanel : public ToolkitTest {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_bin.File("lang"));
        // The layout file must exist before MakePanel runs, because InitKeyboard loads the layouts
        // there.
        ASSERT_TRUE(WriteWholeFile(m_bin.WideFile("lang/test.kbd"), TestKeyboardFile()));
        UseDotsPerInch(96);
        MakePanel("0");
    }
    void TearDown() override
    {
        // The resolution is global and outlives the panel. One test ends at 192, so it is put back
        // here for whatever runs next.
        UseDotsPerInch(96);
        DocConfigFree();
    }

    void MakePanel(const char* activeKeyboard)
    {
        // The empty row ends the list. The path passed with it lies in the directory that contains
        // lang, which leads the panel to the layout file of this test.
        const ConfigRow rows[] = {{0, "ActKeyb", activeKeyboard}, {}};
        DocConfigCreate(0, rows, m_bin.WidePath() + u"/Pandrik");
        m_frame = MakeFrame(u"frame", 400, 260);
        ASSERT_NE(m_frame, nullptr);
        m_panel = new CKvKeybPanel(7);
        m_panel->SetColor(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        m_panel->SetPaintBackgroundColor(true);
        const INT unit = CKvKeybPanel::Unit();
        ASSERT_TRUE(m_panel->Create(
            RECT {0, 0, 340 * unit, 110 * unit}, m_frame, u"", u"keyboard", WS_CHILD | WS_VISIBLE));
        m_panel->AddKeyListener(&m_typed);
        m_panel->InitKeyboard();
        headless::RunUntilIdle();
    }

    // Modifier record 0 is Shift and record 3 is Caps Lock; other values are looked up as scan
    // codes. A scan code without a key gives an empty rectangle, so a click on it would go to the
    // panel's corner.
    RECT KeyRect(INT which) const
    {
        if (which == kShift || which == kCapsLock)
            return CKvKeybPanel::ScaledRect(m_panel->GetModifierKey(which == kShift ? 0 : 3));
        const CKvKeybPanel::Key* key = m_panel->FindGridKey(which);
        return key ? CKvKeybPanel::ScaledRect(*key) : RECT {};
    }

    static POINT Centre(const RECT& rect)
    {
        return POINT {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // The point is in the panel's client coordinates. It is taken by value because ClientToScreen
    // overwrites it. Running until idle means that the click has been fully handled on return.
    void ClickAt(POINT point)
    {
        ClientToScreen(m_panel->GetSafeHwnd(), &point);
        headless::Click(point);
        headless::RunUntilIdle();
    }

    void ClickKey(INT which) { ClickAt(Centre(KeyRect(which))); }

    // Samples the face of the key near its top left corner, not at its centre. The tests expect
    // this pixel to be inverted by a flash and shaded while a dead key is pending.
    std::uint32_t KeyPixel(INT which) const
    {
        const RECT rect = KeyRect(which);
        return headless::Pixel(
            m_panel->GetSafeHwnd(), POINT {rect.left + 2 * CKvKeybPanel::Unit(), rect.top + 3});
    }

    testsupport::TempDir m_bin;
    TestFrame* m_frame = nullptr;
    CKvKeybPanel* m_panel = nullptr;
    TypedKeys m_typed;
};

TEST_F(KeybPanel, ClicksTypeTheLayoutsCharactersWithShiftCapsLockAndDeadKeys)
{
    struct Case {
        const char* what;
        std::vector<INT> clicks;
        std::u16string typed;
        BYTE modifiers; // afterwards
        INT pendingDeadKey;
    };
    // Shift and a dead key both wait for a letter and do not cancel each other: after the acute
    // and Shift, A uses up both and gives U+00C1. Under Caps Lock, Shift turns the case round for
    // one letter, so Q typed twice gives "qQ".
    const Case cases[] = {
        {"plain letters", {kScanQ, kScanA}, u"qa", 0, 0},
        {"Shift lasts for one letter", {kShift, kScanQ, kScanQ}, u"Qq", 0, 0},
        {"Shift clicked twice is off again", {kShift, kShift, kScanQ}, u"q", 0, 0},
        {"Caps Lock stays on", {kCapsLock, kScanQ, kScanA}, u"QA", CKvKeybPanel::kCapsLockBit, 0},
        {"Caps Lock clicked again", {kCapsLock, kScanQ, kCapsLock, kScanQ}, u"Qq", 0, 0},
        {"Shift under Caps Lock gives the small letter", {kCapsLock, kShift, kScanQ, kScanQ}, u"qQ",
            CKvKeybPanel::kCapsLockBit, 0},
        {"a key of its own for an accented letter", {kScanE, kShift, kScanE}, u"\u00E9\u00C9", 0,
            0},
        {"the dead key sends nothing yet", {kScanAcute}, u"", 0, 1},
        {"the dead key composes the next letter", {kScanAcute, kScanA, kScanA}, u"\u00E1a", 0, 0},
        {"the dead key with Shift", {kScanAcute, kShift, kScanA}, u"\u00C1", 0, 0},
        {"a letter without a composite ends the dead key", {kScanAcute, kScanQ}, u"q", 0, 0},
        {"an unmapped space bar", {kScanSpace}, u" ", 0, 0},
        {"a key of the platform layout only", {kScanQuote}, u"'", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row ends with an accent still pending, so the keyboard is set up again before each
        // row, and the record of typed keys is emptied with it.
        m_panel->InitKeyboard();
        m_typed = {};
        for (const INT click : c.clicks)
            ClickKey(click);
        EXPECT_EQ(m_typed.text, c.typed);
        EXPECT_EQ(m_panel->GetModifierState(), c.modifiers);
        EXPECT_EQ(m_panel->GetPendingDeadKey(), c.pendingDeadKey);
        // The platform's Shift follows the panel's: released once a letter used it.
        EXPECT_EQ(GetAsyncKeyState(INT(VK_SHIFT)) < 0, false);
        // Caps Lock is a toggle that outlasts the row, so a row that leaves it on has to click it
        // off before the next one starts.
        if (m_panel->GetModifierState() & CKvKeybPanel::kCapsLockBit)
            ClickKey(kCapsLock);
    }
    // The character goes to the listeners only: it is not a key typed into the panel itself.
    m_panel->AddAction(MakeAction(u"keyTyped", u"Record", u"keyTyped"));
    m_panel->AddAction(MakeAction(u"lButtonDown", u"Record", u"lButtonDown"));
    m_typed = {};
    m_recorder.calls.clear();
    ClickKey(kScanA);
    // This must stop the test on failure, since the next check reads the first element.
    ASSERT_EQ(m_typed.codes.size(), 1u);
    EXPECT_EQ(m_typed.codes[0], UINT(kScanA)); // the scan code, not from the literal table
    // Had the character been typed into the panel as well, keyTyped would stand in this list
    // beside the mouse event.
    EXPECT_EQ(TagsOf(m_recorder), std::vector<std::u16string> {u"lButtonDown"});
}

TEST_F(KeybPanel, ShiftAndCapsLockReachThePlatformsKeyState)
{
    // Key messages go to the window with the focus, so without this the panel would get none and
    // the log checked below would stay empty.
    SetFocus(m_panel->GetSafeHwnd());
    headless::RunUntilIdle();
    headless::StartMessageLog();
    ClickKey(kShift);
    // The high bit of the returned SHORT marks a key that is down, so a negative value means
    // pressed.
    EXPECT_LT(GetAsyncKeyState(INT(VK_SHIFT)), 0);
    EXPECT_EQ(m_panel->GetModifierKey(0).state, 1);
    ClickKey(kScanQ);
    EXPECT_GE(GetAsyncKeyState(INT(VK_SHIFT)), 0);
    EXPECT_EQ(m_panel->GetModifierKey(0).state, 0);

    std::array<BYTE, 256> keys {};
    ClickKey(kCapsLock);
    ASSERT_TRUE(GetKeyboardState(keys.data()));
    // The low bit is the toggle state, separate from the high bit that tells whether the key is
    // held.
    EXPECT_EQ(keys[VK_CAPITAL] & 1, 1);
    ClickKey(kCapsLock);
    ASSERT_TRUE(GetKeyboardState(keys.data()));
    EXPECT_EQ(keys[VK_CAPITAL] & 1, 0);

    // Each synthetic key reaches our own focus window as key messages.
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const LoggedMessage& logged : headless::MessageLog([](const LoggedMessage& m) {
             return (m.message == WM_KEYDOWN || m.message == WM_KEYUP)
                 && (m.wParam == VK_SHIFT || m.wParam == VK_CAPITAL);
         }))
        seen.emplace_back(logged.message, logged.wParam);
    // Shift goes down with its own click and comes up when the letter uses it, so its two messages
    // belong to different clicks. Each Caps Lock click sends both a down and an up, because the
    // toggle stays on after the key is released.
    const std::vector<std::pair<UINT, WPARAM>> expected {{WM_KEYDOWN, VK_SHIFT},
        {WM_KEYUP, VK_SHIFT}, {WM_KEYDOWN, VK_CAPITAL}, {WM_KEYUP, VK_CAPITAL},
        {WM_KEYDOWN, VK_CAPITAL}, {WM_KEYUP, VK_CAPITAL}};
    EXPECT_EQ(seen, expected);
}

TEST_F(KeybPanel, WithoutLayoutFilesTheKeysTypeThePlatformsCharacters)
{
    std::filesystem::remove(m_bin.File("lang/test.kbd"));
    // InitKeyboard looks for the layout files again, so deleting the file and calling it is enough
    // to get a panel without layouts.
    m_panel->InitKeyboard();
    EXPECT_EQ(m_panel->GetLayoutCount(), 0);
    EXPECT_EQ(m_panel->GetKeyboardSet().active, 0);
    // Without a layout nothing marks the acute key as dead, so it types "=", and E gives a plain
    // "e". Shift is used up by the A, which makes "qA=e" in all.
    for (const INT key : {kScanQ, kShift, kScanA, kScanAcute, kScanE})
        ClickKey(key);
    EXPECT_EQ(m_typed.text, u"qA=e");
    // A click beside every key and modifier does nothing.
    ClickAt(POINT {335, 105});
    EXPECT_EQ(m_typed.text, u"qA=e");
    EXPECT_EQ(m_panel->GetModifierState(), 0);
}

TEST_F(KeybPanel, EachModifierRecordShowsItsOwnBit)
{
    struct Step {
        BYTE bits;
        INT shiftShown;
        INT capsLockShown;
    };
    const Step steps[] = {
        {CKvKeybPanel::kShiftBit, 1, 0},
        {CKvKeybPanel::kShiftBit | CKvKeybPanel::kCapsLockBit, 1, 1},
        {CKvKeybPanel::kShiftBit, 1, 0}, // Caps Lock went off while Shift stays
        {CKvKeybPanel::kCapsLockBit, 0, 1},
        {0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.bits));
        // The argument is the complete set of bits, not a change to the old one: passing just
        // kCapsLockBit in the fourth step also switches Shift off.
        m_panel->SetModifierState(step.bits);
        EXPECT_EQ(m_panel->GetModifierState(), step.bits);
        EXPECT_EQ(m_panel->GetModifierKey(0).state, step.shiftShown);
        EXPECT_EQ(m_panel->GetModifierKey(3).state, step.capsLockShown);
        // Records 1 and 2 belong to neither of the two bits, so they stay released in every step.
        EXPECT_EQ(m_panel->GetModifierKey(1).state, 0);
        EXPECT_EQ(m_panel->GetModifierKey(2).state, 0);
    }
}

TEST_F(KeybPanel, TheStoredActiveLayoutIsUsedOnlyWithinTheSet)
{
    struct Case {
        const char* stored;
        int active;
    };
    // A number followed by anything else is refused like any other bad value.
    const Case cases[] = {{"-1", 0}, {"0", 0}, {"1", 1}, {"2", 0}, {"300", 0}, {"x", 0},
        {"1abc", 0}, {"1 ", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const ConfigRow rows[] = {{0, "ActKeyb", c.stored}, {}};
        DocConfigCreate(0, rows, m_bin.WidePath() + u"/Pandrik");
        // The stored value is read here, so the call has to come after the new configuration is
        // created.
        m_panel->InitKeyboard();
        EXPECT_EQ(m_panel->GetLayoutCount(), 2);
        // With two layouts just 0 and 1 are valid, and any other value falls back to 0. The Q key
        // confirms which layout is really in use: "TEST" types q there and "TWO" types z.
        EXPECT_EQ(m_panel->GetKeyboardSet().active, c.active);
        m_typed = {};
        ClickKey(kScanQ);
        EXPECT_EQ(m_typed.text, c.active ? u"z" : u"q");
    }
}

TEST_F(KeybPanel, KeysAreFoundAtTheirCentresAtEveryResolution)
{
    struct Case {
        int dpi;
        INT unit;
    };
    // The unit is a whole number: 144 / 96 is 1.5, which is cut to 1, and 192 / 96 gives 2.
    for (const Case c : {Case {96, 1}, Case {144, 1}, Case {192, 2}}) {
        SCOPED_TRACE(c.dpi);
        // MakePanel overwrites m_frame and m_panel, so the old window is destroyed while the
        // pointer to it is still at hand.
        m_frame->DestroyWindow();
        UseDotsPerInch(c.dpi);
        MakePanel("0");
        ASSERT_EQ(CKvKeybPanel::Unit(), c.unit);
        const RECT q = KeyRect(kScanQ);
        // A letter key is 20 units wide, which makes 20 pixels at unit 1 and 40 at unit 2.
        EXPECT_EQ(q.right - q.left, 20 * c.unit);
        m_typed = {};
        for (const INT key : {kScanQ, kScanA, kScanSpace})
            ClickKey(key);
        // Between two keys of a row and below the last row nothing is hit.
        ClickAt(POINT {q.right + c.unit, (q.top + q.bottom) / 2});
        ClickAt(POINT {300 * c.unit, 105 * c.unit});
        EXPECT_EQ(m_typed.text, u"qa ");
    }
}

TEST_F(KeybPanel, MirroredKeysFlashForAQuarterSecond)
{
    const std::uint32_t released = KeyPixel(kScanQ);
    // The argument is a scan code, despite the method's name. The result is the character sent to
    // the listeners, or 0 if none was sent.
    EXPECT_EQ(m_panel->PressKeyForChar(kScanQ), INT(u'q'));
    EXPECT_EQ(m_typed.text, u"q");
    const std::uint32_t flashed = KeyPixel(kScanQ);
    // A flash inverts the colour of the key. The mask removes the top byte, which the complement
    // would otherwise fill with ones.
    EXPECT_EQ(flashed, ~released & 0xFFFFFF);
    // One millisecond short of the flash time the key must still be inverted; the single
    // millisecond added below ends the flash.
    headless::Advance(CKvKeybPanel::kFlashMilliseconds - 1);
    headless::RunUntilIdle();
    EXPECT_EQ(KeyPixel(kScanQ), flashed);
    headless::Advance(1);
    headless::RunUntilIdle();
    EXPECT_EQ(KeyPixel(kScanQ), released);

    // A scan code no key has does nothing; a character below '+' flashes but is not sent.
    EXPECT_EQ(m_panel->PressKeyForChar(99), 0);
    EXPECT_EQ(m_panel->PressKeyForChar(kScanQuote), 0);
    // The released colour was read from the Q key; this comparison relies on both keys having the
    // same face colour.
    EXPECT_EQ(KeyPixel(kScanQuote), ~released & 0xFFFFFF);
    // The space, code 32, is below '+', code 43, just as the quote is with 39, yet it is sent: it
    // is the exception to that limit.
    EXPECT_EQ(m_panel->PressKeyForChar(kScanSpace), INT(u' '));
    EXPECT_EQ(m_typed.text, u"q ");
}

TEST_F(KeybPanel, DeadKeysAreShadedUntilTheirLetterComes)
{
    ClickKey(kScanAcute);
    EXPECT_EQ(KeyPixel(kScanAcute), 0xB3CEFFu);
    // The A takes up the pending accent, and with it the reason for the shading goes away.
    ClickKey(kScanA);
    EXPECT_NE(KeyPixel(kScanAcute), 0xB3CEFFu);
}

TEST_F(KeybPanel, PaintingLeavesTheDictionarysCharacterTables)
{
    TextInitCharTables("\xE9\xE8|ee|'`");
    // A copy is needed because the pointer leads to the live table; comparing that table with
    // itself later would always succeed.
    const std::vector<std::uint8_t> before(TextCharTable(), TextCharTable() + kCharTableSize);
    // Shows that the dictionary's string has really set up the tables. With no class for 0xE9 the
    // final comparison could pass without proving anything.
    ASSERT_NE(TextCharClass(0xE9), 0);
    m_panel->InvalidateWindow(false);
    // UpdateWindow paints at once instead of waiting for the message loop, so a full paint falls
    // between the two copies. The clicks that follow add the composing of a letter.
    UpdateWindow(m_panel->GetSafeHwnd());
    ClickKey(kScanAcute);
    ClickKey(kScanA);
    EXPECT_EQ(m_typed.text, u"\u00E1");
    const std::vector<std::uint8_t> after(TextCharTable(), TextCharTable() + kCharTableSize);
    EXPECT_EQ(after, before);
    // The tables belong to the engine and outlive this test, so its own dictionary string is
    // withdrawn again.
    TextInitCharTables(nullptr);
}

} // namespace
} // namespace toolkittest
