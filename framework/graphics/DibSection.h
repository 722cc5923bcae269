#pragma once
// A DIB section of the kind the back buffer and the scratch DC draw into: bottom-up, one plane,
// uncompressed, 24 or 32 bits per pixel.

#include "platform/gdi/GdiTypes.h"

// The depth for a device of that many bits per pixel: 24 from 25 bits on (and for 24), else 32.
int DibDepthFor(int deviceBitsPerPixel);
// Null when it cannot be made.
HBITMAP CreateDibSection(HDC reference, int width, int height, int bitsPerPixel);
