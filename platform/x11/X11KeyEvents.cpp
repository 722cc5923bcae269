#include "platform/x11/X11KeyEvents.h"

#include "platform/x11/X11KeyTable.h"

#include <X11/keysym.h>

namespace {

bool IsKeypadNumber(unsigned long keysym)
{
    return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal
        || keysym == XK_KP_Separator;
}

bool IsModifier(const X11Key& key)
{
    return key.altGr || key.vk == VK_SHIFT || key.vk == VK_CONTROL || key.vk == VK_MENU
        || key.vk == VK_CAPITAL || key.vk == VK_NUMLOCK;
}

// Text a composition ends with: printable, so a key that only leaves it (Esc) is no commit.
bool IsText(const std::u16string& characters)
{
    if (characters.empty())
        return false;
    for (const char16_t unit : characters) {
        if (unit < 0x20 || unit == 0x7F)
            return false;
    }
    return true;
}

RawInput KeyEvent(const X11KeyFacts& facts)
{
    RawInput input;
    input.kind = RawInputKind::Key;
    input.down = facts.press;
    input.point = facts.point;
    return input;
}

// AltGr is right Alt with a synthetic left Ctrl around it, as the Win32 layouts with AltGr do.
RawInput SyntheticLeftControl(const X11KeyFacts& facts)
{
    RawInput input = KeyEvent(facts);
    input.vk = VK_CONTROL;
    input.scanCode = 0x1D;
    return input;
}

} // namespace

std::vector<RawInput> X11KeyEventToRaw(const X11KeyFacts& facts, X11ComposeState& compose)
{
    if (facts.keycode == 0) {
        if (!facts.press || facts.characters.empty())
            return {};
        compose.composing = false;
        RawInput commit = KeyEvent(facts);
        commit.inputMethod = true;
        commit.characters = facts.characters;
        return {commit};
    }
    // Under Num Lock the keypad gives its digits (Shift turns it back into the cursor keys).
    const unsigned long keysym = facts.numLock && !facts.shift && IsKeypadNumber(facts.keypadKeysym)
        ? facts.keypadKeysym
        : facts.keysym;
    const X11Key key = TranslateX11Key(facts.keycode, keysym);
    if (key.vk == 0 && !(facts.press && facts.filtered))
        return {};

    RawInput input = KeyEvent(facts);
    input.vk = key.vk;
    input.scanCode = key.scanCode;
    input.extended = key.extended;
    if (facts.press) {
        if (facts.filtered) {
            compose.composing = true;
            input.inputMethod = true;
        } else if (compose.composing && IsText(facts.characters)) {
            // The key that ends a composition brings its result.
            compose.composing = false;
            input.inputMethod = true;
            input.characters = facts.characters;
        } else {
            if (!IsModifier(key))
                compose.composing = false;
            input.characters = facts.characters;
        }
    }
    std::vector<RawInput> events;
    if (key.altGr && facts.press)
        events.push_back(SyntheticLeftControl(facts));
    events.push_back(input);
    if (key.altGr && !facts.press)
        events.push_back(SyntheticLeftControl(facts));
    return events;
}
