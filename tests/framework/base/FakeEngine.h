#pragma once
// A small stand-in for the engine's text services, enough to test the framework's use of them:
// engine text keeps ASCII as it is, writes a backslash as two and every other unit as "\uXXXX";
// capitals are the ASCII ones; the sort key is the text without the ignored characters and '.'
// (a character the key skips but the ignore set does not hold), weighed letter by letter with
// case ignored at level 1 and capitals one heavier at level 2.

#include "framework/base/EngineHooks.h"

namespace fakeengine {

EngineHooks Hooks();

} // namespace fakeengine
