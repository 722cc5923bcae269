#pragma once
// Chooses and installs the program's window backend at start: X11 when a display can be opened,
// the headless one when PANDRIK_BACKEND is "headless".

#include <string>

// False with a message ("cannot open display ...") when no backend could be installed; a program
// that needs a display then stops with that message.
bool InstallDisplayBackend(std::string* error);

// Run once when the connection to the display is lost, before the process ends (status 1): the
// program's last chance to write what it must keep. nullptr removes it. Runs on the thread that
// found the loss; it must not use the window system.
using DisplayLostCallback = void (*)();
void SetDisplayLostCallback(DisplayLostCallback callback);
