#pragma once
// A drag of this program's data: a nested message loop that holds the mouse capture and moves the
// data over drop targets until the left button goes up (drop), Esc is pressed or the capture is
// lost (cancel). Over our own windows it drives their registered drop sinks; elsewhere the
// backend carries it to other programs. The capture goes to the window that holds it, else the
// window under the pointer, else the active window.

#include "platform/shell/DropTargets.h"

// The effect the target took (within `allowed`), DROPEFFECT_NONE when nothing was dropped.
DROPEFFECT RunDragSource(const FormatSet& data, DROPEFFECT allowed);
