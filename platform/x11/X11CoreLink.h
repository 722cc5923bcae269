#pragma once
// The X11 backend's two ways into the window core, kept apart because the core's `Window` class
// and Xlib's `Window` type cannot meet in one translation unit.

#include "platform/win/Backend.h"

#include <array>
#include <cstdint>
#include <optional>

// Appends an event to the core's raw input queue.
void X11QueueInput(RawInput event);
// The surface of the top-level a host belongs to (null when none), the backing store an expose
// is answered from.
const Surface* X11SurfaceOfHost(HostId host);
// After the focus came back: keys the core holds down that are up on the display (released
// while another program had the focus) are released; `down` is indexed by generic virtual key.
// The lock keys' toggles follow the display's indicators.
void X11ResyncKeyState(const std::array<bool, 256>& down, bool capsLock, bool numLock);
// The core's handle for another program's window made from an id, and the id a foreign handle
// was made from (none for any other handle).
HWND X11ForeignHandle(std::uint32_t id);
std::optional<std::uint32_t> X11ForeignId(HWND window);
