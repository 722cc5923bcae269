// The edit's keys and typing: one table of (text, selection, key) -> (text, selection, events,
// clipboard).
#include "tests/toolkit/EditFixture.h"

#include <functional>

namespace toolkittest {
namespace {

using EditKeys = EditTest;

// The anchor is the end that stays put and the other end moves with the caret, so 3, 0 is a
// selection made leftwards from 3. The fields from clipboard on have defaults, and a row names
// them only when it needs another value.
struct KeyCase {
    const char* what;
    std::u16string text;
    INT anchor;
    INT end; // also the caret
    // Held as a function so that building the table presses nothing; the keys go out when the row
    // runs.
    std::function<void()> press;
    std::u16string expectedText;
    INT expectedAnchor;
    INT expectedEnd;
    std::vector<std::string> events;
    // Each row starts with "keep" on the clipboard, so the default also demands that the keys
    // leave the clipboard alone.
    std::u16string clipboard = u"keep";
    bool editable = true;
    bool selectAllAllowed = true;
    bool password = false;
};

// Takes a single UTF-16 unit. A surrogate pair needs two and goes to headless::Type as a whole
// string.
void Type(char16_t character)
{
    headless::Type(std::u16string(1, character));
}

// Sends the key marked as taken by an input method. The edit must then treat it neither as a
// command nor as a character.
void TakenByInputMethod(UINT vk)
{
    headless::KeyOptions options;
    options.inputMethod = true;
    headless::Tap(vk, options);
}

TEST_F(EditKeys, KeysChangeTextSelectionEventsAndClipboard)
{
    // Returns a closure with its own copy of the key code, because it runs long after this call
    // has returned.
    const auto tap = [](UINT vk) { return [vk] { EditTest::Tap(vk); }; };
    const auto chord = [](std::initializer_list<UINT> modifiers, UINT vk) {
        // The array behind an initializer_list lives only as long as the call that passes it, so
        // the keys are copied into a vector that the closure can keep.
        const std::vector<UINT> held(modifiers);
        return [held, vk] {
            for (const UINT modifier : held)
                headless::Key(modifier, true);
            // The modifiers are down before the key and released after it. One left down would
            // turn the keys of the following rows into chords.
            EditTest::Tap(vk);
            for (const UINT modifier : held)
                headless::Key(modifier, false);
        };
    };
    // One character in two UTF-16 units, 0xD83D and 0xDE00, which appear as 55357 and 56832 in the
    // keyTyped events.
    const std::u16string pair = u"\U0001F600";
    // The pair fills positions 1 to 3 and b follows, so position 2 would lie inside the pair.
    // Cursor keys have to jump between 1 and 3, and deleting has to take both units.
    const std::u16string withPair = u"a" + pair + u"b";
    // A keyTyped event carries the character's code in decimal: Ctrl with a letter gives the
    // letter's place in the alphabet, so Ctrl+X is 24, and Ctrl+Backspace gives 127. Delete,
    // Insert and the cursor keys produce no character and so no keyTyped. Where both events occur
    // for a character, textChanged comes first. Left with selection 1, 4 collapses to 1, but with
    // 4, 1 the caret is already at the left end and moves on to 0; Right mirrors this.
    const KeyCase cases[] = {
        {"Home", u"abcdef", 3, 3, tap(VK_HOME), u"abcdef", 0, 0, {}},
        {"End", u"abcdef", 3, 3, tap(VK_END), u"abcdef", 6, 6, {}},
        {"Shift+Home selects to the start", u"abcdef", 3, 3, chord({VK_SHIFT}, VK_HOME), u"abcdef",
            3, 0, {}},
        {"Shift+End selects to the end", u"abcdef", 2, 2, chord({VK_SHIFT}, VK_END), u"abcdef", 2,
            6, {}},
        {"Left", u"abcdef", 3, 3, tap(VK_LEFT), u"abcdef", 2, 2, {}},
        {"Right", u"abcdef", 3, 3, tap(VK_RIGHT), u"abcdef", 4, 4, {}},
        {"Shift+Left extends", u"abcdef", 3, 3, chord({VK_SHIFT}, VK_LEFT), u"abcdef", 3, 2, {}},
        {"Right at the end stays", u"abcdef", 6, 6, tap(VK_RIGHT), u"abcdef", 6, 6, {}},
        {"Left with a selection collapses to its left end", u"abcdef", 1, 4, tap(VK_LEFT),
            u"abcdef", 1, 1, {}},
        {"Left with the caret at the left end moves one further", u"abcdef", 4, 1, tap(VK_LEFT),
            u"abcdef", 0, 0, {}},
        {"Right with the caret at the right end moves one further", u"abcdef", 1, 4, tap(VK_RIGHT),
            u"abcdef", 5, 5, {}},
        {"Right with a selection collapses to its right end", u"abcdef", 4, 1, tap(VK_RIGHT),
            u"abcdef", 4, 4, {}},
        {"Backspace at the start removes nothing but tells", u"abc", 0, 0, tap(VK_BACK), u"abc", 0,
            0, {"textChanged", "keyTyped 8"}},
        {"Backspace", u"abc", 2, 2, tap(VK_BACK), u"ac", 1, 1, {"textChanged", "keyTyped 8"}},
        {"Delete at the end", u"abc", 3, 3, tap(VK_DELETE), u"abc", 3, 3, {"textChanged"}},
        {"Delete types no character", u"abc", 0, 0, tap(VK_DELETE), u"bc", 0, 0, {"textChanged"}},
        {"Delete removes the selection", u"abcd", 3, 1, tap(VK_DELETE), u"ad", 1, 1,
            {"textChanged"}},
        {"Ctrl+A selects all", u"abc", 1, 1, chord({VK_CONTROL}, 'A'), u"abc", 0, 3,
            {"keyTyped 1"}},
        {"Ctrl+A not allowed", u"abc", 1, 1, chord({VK_CONTROL}, 'A'), u"abc", 1, 1, {"keyTyped 1"},
            u"keep", true, false},
        {"Ctrl+C without a selection copies everything", u"abc", 1, 1, chord({VK_CONTROL}, 'C'),
            u"abc", 1, 1, {"keyTyped 3"}, u"abc"},
        {"Ctrl+Insert without a selection copies everything", u"abc", 2, 2,
            chord({VK_CONTROL}, VK_INSERT), u"abc", 2, 2, {}, u"abc"},
        {"Ctrl+Insert copies the selection", u"abc", 1, 2, chord({VK_CONTROL}, VK_INSERT), u"abc",
            1, 2, {}, u"b"},
        {"Ctrl+X", u"abcd", 1, 3, chord({VK_CONTROL}, 'X'), u"ad", 1, 1,
            {"textChanged", "keyTyped 24"}, u"bc"},
        {"Ctrl+X in password mode cuts nothing", u"abcd", 1, 3, chord({VK_CONTROL}, 'X'), u"abcd",
            1, 3, {"keyTyped 24"}, u"keep", true, true, true},
        {"Ctrl+V", u"ad", 1, 1, chord({VK_CONTROL}, 'V'), u"akeepd", 5, 5,
            {"textChanged", "keyTyped 22"}},
        {"Shift+Insert pastes over the selection", u"abcd", 1, 3, chord({VK_SHIFT}, VK_INSERT),
            u"akeepd", 5, 5, {"textChanged"}},
        {"Ctrl+V into a read-only edit", u"ad", 1, 1, chord({VK_CONTROL}, 'V'), u"ad", 1, 1,
            {"keyTyped 22"}, u"keep", false},
        {"Alt+C copies nothing", u"abc", 0, 3, chord({VK_MENU}, 'C'), u"abc", 0, 3, {}},
        {"AltGr+e types the euro sign", u"ab", 2, 2, [] { EditTest::AltGr('E', u"€"); }, u"ab€", 3,
            3, {"textChanged", "keyTyped 8364"}},
        {"AltGr+C copies nothing", u"abc", 0, 3, [] { EditTest::AltGr('C', u""); }, u"abc", 0, 3,
            {}},
        {"keypad Left without Num Lock is not a cursor key", u"abc", 2, 2,
            [] { EditTest::Tap(VK_LEFT, false); }, u"abc", 2, 2, {}},
        {"the keypad's / types /", u"ab", 2, 2,
            [] {
                // The character is stated along with the key, and the edit must insert it like any
                // typed one: "/" has code 47.
                headless::KeyOptions options;
                options.characters = u"/";
                headless::Tap(VK_DIVIDE, options);
            },
            u"ab/", 3, 3, {"textChanged", "keyTyped 47"}},
        {"Ctrl+Backspace deletes and inserts no DEL", u"abc", 3, 3, chord({VK_CONTROL}, VK_BACK),
            u"ab", 2, 2, {"textChanged", "keyTyped 127"}},
        {"typing into a read-only edit", u"abc", 1, 1, [] { Type(u'x'); }, u"abc", 1, 1,
            {"keyTyped 120"}, u"keep", false},
        {"Backspace in a read-only edit", u"abc", 2, 2, tap(VK_BACK), u"abc", 2, 2, {"keyTyped 8"},
            u"keep", false},
        {"navigation in a read-only edit", u"abc", 2, 2, chord({VK_SHIFT}, VK_HOME), u"abc", 2, 0,
            {}, u"keep", false},
        {"copy from a read-only edit", u"abc", 0, 2, chord({VK_CONTROL}, 'C'), u"abc", 0, 2,
            {"keyTyped 3"}, u"ab", false},
        {"typing replaces the selection", u"abcd", 3, 1, [] { Type(u'x'); }, u"axd", 2, 2,
            {"textChanged", "keyTyped 120"}},
        {"Left steps over a surrogate pair", withPair, 3, 3, tap(VK_LEFT), withPair, 1, 1, {}},
        {"Right steps over a surrogate pair", withPair, 1, 1, tap(VK_RIGHT), withPair, 3, 3, {}},
        {"Backspace removes a whole pair", withPair, 3, 3, tap(VK_BACK), u"ab", 1, 1,
            {"textChanged", "keyTyped 8"}},
        {"Delete removes a whole pair", withPair, 1, 1, tap(VK_DELETE), u"ab", 1, 1,
            {"textChanged"}},
        {"a pair typed as two characters goes in once", u"ab", 1, 1,
            [pair] { headless::Type(pair); }, u"a" + pair + u"b", 3, 3,
            {"keyTyped 55357", "textChanged", "keyTyped 56832"}},
        {"an input method commit", u"ab", 2, 2, [] { headless::CommitInputMethod(u"日本"); },
            u"ab日本", 4, 4, {"textChanged", "keyTyped 26085", "textChanged", "keyTyped 26412"}},
        {"Enter confirming a composition is no Return", u"ab", 2, 2,
            [] { TakenByInputMethod(VK_RETURN); }, u"ab", 2, 2, {}},
        {"a dead key types nothing", u"ab", 2, 2, [] { TakenByInputMethod(VK_OEM_7); }, u"ab", 2, 2,
            {}},
    };
    Focus();
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.what);
        // These three settings stay on the shared edit, so each row sets them all again, even
        // those it leaves at their defaults.
        m_edit->SetEditable(test.editable);
        m_edit->SetSelectAllAllowed(test.selectAllAllowed);
        m_edit->SetPassword(test.password);
        // Earlier rows copy and cut, so the clipboard is filled again each time. The paste rows
        // insert this same "keep".
        SetClipboardText(nullptr, u"keep", -1);
        Prepare(test.text, test.anchor, test.end);
        test.press();
        headless::RunUntilIdle();
        EXPECT_EQ(EditText(), test.expectedText);
        // Neither end can be -1 in a correct answer, so a GetSelection that fills in nothing is
        // noticed.
        INT anchor = -1;
        INT end = -1;
        m_edit->GetSelection(&anchor, &end);
        EXPECT_EQ(anchor, test.expectedAnchor);
        EXPECT_EQ(end, test.expectedEnd);
        // The caret is checked against the moving end in each row, which keeps the two from
        // drifting apart.
        EXPECT_EQ(m_edit->GetCaretPosition(), test.expectedEnd);
        EXPECT_EQ(Events(), test.events);
        EXPECT_EQ(Clipboard(), test.clipboard);
    }
}

} // namespace
} // namespace toolkittest
