#pragma once
// The Windows system folder, which programs ask for to find shared system files: on this system
// the folder of the shared libraries, "/usr/lib".

#include "platform/base/WinTypes.h"

// Returns the length without the terminator, or the size needed including it when the buffer is
// too small (nothing written).
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
