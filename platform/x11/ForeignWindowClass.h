#pragma once
// The class other programs' windows report under X11. A window of another client has no class of
// ours; it reports the class part of its WM_CLASS, unless this process declared a class for the
// process that owns it (its _NET_WM_PID): then GetClassNameA and GetClassNameW answer that class,
// so a test written for a program's window class holds for that process's windows.

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

// From now on the top-level windows whose _NET_WM_PID is `processId` report `className`; an
// empty name takes the declaration back.
void AssignForeignWindowClass(DWORD processId, std::u16string_view className);
// The class declared for the process's windows; empty when none was.
std::u16string AssignedForeignWindowClass(DWORD processId);
