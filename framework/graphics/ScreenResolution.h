#pragma once
// The screen's vertical dots per inch, read once from a screen DC and shared by fonts, images and
// the GUI utilities, and the integer factor by which image sizes and drawing scale with it.

#include "platform/base/WinTypes.h"

INT GetScreenLogPixelsY();
// Screen dots per inch / 96 (integer division): 1 from 96 to 191, 2 from 192; never below 1.
INT GetScreenScale();
// Forgets the value, so the next use reads the screen again (between tests).
void ResetScreenLogPixelsY();
// n * dpi / 72 rounded half away from zero: points to pixels, and back with the roles swapped.
INT RoundedScale(double value);
