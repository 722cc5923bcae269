#pragma once
// The X11 backend's two ways into the window core, kept apart because the core's `Window` class
// and Xlib's `Window` type cannot meet in one translation unit.

#include "platform/win/Backend.h"

// Appends an event to the core's raw input queue.
void X11QueueInput(RawInput event);
// The surface of the top-level a host belongs to (null when none), the backing store an expose
// is answered from.
const Surface* X11SurfaceOfHost(HostId host);
