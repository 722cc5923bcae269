#pragma once
// Chooses and installs the program's window backend at start: X11 when a display can be opened,
// the headless one when PANDRIK_BACKEND is "headless".

#include <string>

// False with a message ("cannot open display ...") when no backend could be installed; a program
// that needs a display then stops with that message.
bool InstallDisplayBackend(std::string* error);
