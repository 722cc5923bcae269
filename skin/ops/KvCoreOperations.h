#pragma once
// The script engine's own operations: variables, results, firing events from scripts,
// expressions, starting programs, lookup and entry display, component texts, engine settings,
// sound volume, mouse position and texts loaded from the skin or a URL. They are the first names
// of the action registry; the library's groups follow them.

#include "platform/base/WinTypes.h"

#include <cstddef>

class CKvAppSI;

// Registers the thirty-three core operations in their fixed order.
void RegisterCoreOperations(CKvAppSI& script);

// Bytes of engine text a setting name or value holds, terminator included; longer texts are cut
// on a whole character.
inline constexpr std::size_t kConfigTextBytes = 510;
// Bytes of a skin file that "LoadFromSkin" converts at most.
inline constexpr INT kSkinTextBytes = 20000;
