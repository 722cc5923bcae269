#pragma once
// The keyboard layout handle, shared by the layouts (platform/kbd) and the window system's key
// calls (platform/win), which stand on the layouts.

#include "platform/base/WinTypes.h"

PDK_DECLARE_HANDLE(HKL);
