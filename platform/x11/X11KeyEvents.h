#pragma once
// One X key event as the window core's raw key events. Kept apart from Xlib's event structure so
// the whole step (input method, AltGr, keypad under Num Lock) is a pure function.

#include "platform/win/Backend.h"

#include <string>
#include <vector>

// What the backend learned of one X key event.
struct X11KeyFacts {
    bool press = false;
    unsigned keycode = 0; // 0 on a press: text the input method committed
    unsigned long keysym = 0; // the key's symbol at level 0 of the current group
    unsigned long keypadKeysym = 0; // level 1: the keypad's digits under Num Lock
    bool numLock = false;
    bool shift = false;
    bool filtered = false; // the input method took the event
    std::u16string characters; // what the lookup gave (not asked for a filtered event)
    POINT point {}; // the pointer, screen coordinates
};

// Whether the input method is composing: from a key it took until it produces text.
struct X11ComposeState {
    bool composing = false;
};

std::vector<RawInput> X11KeyEventToRaw(const X11KeyFacts& facts, X11ComposeState& compose);
