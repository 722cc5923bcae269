// The X key event to raw key events step, without a display.
#include "platform/x11/X11KeyEvents.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

// One raw event as the test compares it. The kind is not listed because every event must be a Key.
struct Expected {
    UINT vk;
    bool down;
    bool extended;
    bool inputMethod;
    std::u16string characters;
};

// One X event with the composition state before and after it. An empty expected list means the
// event is swallowed, yet the state is still checked.
struct EventCase {
    const char* what;
    bool composingBefore;
    X11KeyFacts facts;
    std::vector<Expected> expected;
    bool composingAfter;
};

// Facts not set here keep their defaults; the helpers below start from this one and change what
// differs.
X11KeyFacts Press(unsigned keycode, unsigned long keysym, std::u16string characters = {})
{
    X11KeyFacts facts;
    facts.press = true;
    facts.keycode = keycode;
    facts.keysym = keysym;
    facts.characters = std::move(characters);
    return facts;
}

// A release carries no characters, as the default argument of Press leaves them empty.
X11KeyFacts Release(unsigned keycode, unsigned long keysym)
{
    X11KeyFacts facts = Press(keycode, keysym);
    facts.press = false;
    return facts;
}

// Marks the event as consumed by the input method. The text is cleared because a filtered key
// brings none itself; it comes with a later event.
X11KeyFacts Filtered(X11KeyFacts facts)
{
    facts.filtered = true;
    facts.characters.clear();
    return facts;
}

// A keypad key has two keysyms: the cursor one in keysym and the digit in keypadKeysym. With
// keycode 83, Num Lock on and Shift up give VK_NUMPAD0 + 4; Num Lock off, or Shift held with it
// on, gives VK_LEFT.
X11KeyFacts Keypad(unsigned keycode, unsigned long keysym, unsigned long digit, bool numLock,
    bool shift, std::u16string characters)
{
    X11KeyFacts facts = Press(keycode, keysym, std::move(characters));
    facts.keypadKeysym = digit;
    facts.numLock = numLock;
    facts.shift = shift;
    return facts;
}

// The rows fix how composition and text interact. A filtered press starts composing, committed
// text or Esc ends it, while Shift or an empty keycode 0 event leaves it going. The inputMethod
// flag marks a press the input method took or whose text it supplied, so Esc and Shift come
// without it. AltGr is the one key here that yields two events.
TEST(X11KeyEvents, KeyEventsBecomeTheRawEventsOfTheWin32KeyPath)
{
    const EventCase cases[] = {
        {"a plain letter", false, Press(38, XK_a, u"a"), {{'A', true, false, false, u"a"}}, false},
        {"a filtered dead key: the key, taken by the input method, no text", false,
            Filtered(Press(48, XK_dead_acute)), {{VK_OEM_7, true, false, true, u""}}, true},
        {"the release of a filtered key is the key itself", true,
            Filtered(Release(48, XK_dead_acute)), {{VK_OEM_7, false, false, false, u""}}, true},
        {"keycode 0: the input method commits", true, Press(0, 0, u"日本"),
            {{0, true, false, true, u"日本"}}, false},
        {"keycode 0 without text is nothing", true, Press(0, 0), {}, true},
        {"the key that ends a composition brings its result", true, Press(26, XK_e, u"é"),
            {{'E', true, false, true, u"é"}}, false},
        {"Shift during a composition leaves it going", true, Press(50, XK_Shift_L),
            {{VK_SHIFT, true, false, false, u""}}, true},
        {"Esc leaving a composition is a plain Esc", true, Press(9, XK_Escape, u"\x1B"),
            {{VK_ESCAPE, true, false, false, u"\x1B"}}, false},
        {"AltGr: a synthetic left Ctrl, then right Alt", false, Press(108, XK_ISO_Level3_Shift),
            {{VK_CONTROL, true, false, false, u""}, {VK_MENU, true, true, false, u""}}, false},
        {"AltGr released: right Alt, then the left Ctrl", false, Release(108, XK_ISO_Level3_Shift),
            {{VK_MENU, false, true, false, u""}, {VK_CONTROL, false, false, false, u""}}, false},
        {"AltGr+e gives its character", false, Press(26, XK_e, u"€"),
            {{'E', true, false, false, u"€"}}, false},
        {"plain Alt is left Alt alone", false, Press(64, XK_Alt_L),
            {{VK_MENU, true, false, false, u""}}, false},
        {"Delete is extended (its 0x7F is the core's to drop)", false,
            Press(119, XK_Delete, u"\x7F"), {{VK_DELETE, true, true, false, u"\x7F"}}, false},
        {"keypad 4 without Num Lock is a Left that is not extended", false,
            Keypad(83, XK_KP_Left, XK_KP_4, false, false, u""),
            {{VK_LEFT, true, false, false, u""}}, false},
        {"keypad 4 under Num Lock is the digit", false,
            Keypad(83, XK_KP_Left, XK_KP_4, true, false, u"4"),
            {{VK_NUMPAD0 + 4, true, false, false, u"4"}}, false},
        {"Shift turns the keypad back into cursor keys", false,
            Keypad(83, XK_KP_Left, XK_KP_4, true, true, u""), {{VK_LEFT, true, false, false, u""}},
            false},
        {"keypad divide is extended and types '/'", false, Press(106, XK_KP_Divide, u"/"),
            {{VK_DIVIDE, true, true, false, u"/"}}, false},
        {"a key without a virtual key is dropped", false, Press(200, XK_VoidSymbol), {}, false},
    };
    for (const EventCase& test : cases) {
        SCOPED_TRACE(test.what);
        // The translation reads this state and updates it. A fresh one for each row keeps the rows
        // independent of their order.
        X11ComposeState compose {test.composingBefore};
        const std::vector<RawInput> events = X11KeyEventToRaw(test.facts, compose);
        // Has to stop the test on a mismatch, since the loop indexes the expected list by the
        // position in events.
        ASSERT_EQ(events.size(), test.expected.size());
        for (std::size_t index = 0; index < events.size(); ++index) {
            const RawInput& event = events[index];
            // Compared by position, so order counts: AltGr gives Ctrl before Alt when pressed and
            // Alt before Ctrl when released, which keeps the two properly nested.
            const Expected& expected = test.expected[index];
            EXPECT_EQ(event.kind, RawInputKind::Key);
            EXPECT_EQ(event.vk, expected.vk) << index;
            EXPECT_EQ(event.down, expected.down) << index;
            EXPECT_EQ(event.extended, expected.extended) << index;
            EXPECT_EQ(event.inputMethod, expected.inputMethod) << index;
            EXPECT_EQ(event.characters, expected.characters) << index;
        }
        // Checked outside the loop so that rows without events count too: keycode 0 without text
        // must leave composing true.
        EXPECT_EQ(compose.composing, test.composingAfter);
    }
}

} // namespace
