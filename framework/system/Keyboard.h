#pragma once
// Keyboard layouts for the script operation "SystemSetKeyboardLayout".

#include "platform/base/WinTypes.h"

// Activates the layout "%08x" of (device << 16) | (sublanguage << 10) | language, unless it is the
// active one already. Returns whether that layout is active afterwards.
bool ActivateKeyboardLayoutFor(INT language, INT sublanguage, INT device);
