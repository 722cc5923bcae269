#pragma once
// Ending a started program that does not end by itself (a helper that hangs past its bound).

#include "platform/base/WinTypes.h"

// Kills the process at once (SIGKILL) and collects its end; its exit code then reads as a killed
// process's (128 + 9), not `exitCode`. FALSE with ERROR_INVALID_HANDLE for a handle that is no
// process, ERROR_ACCESS_DENIED when the signal is refused. A process that has ended already
// answers TRUE.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
