#pragma once
// Starting programs for the script operations ("SystemRunCommand", ...).

#include "platform/base/WinTypes.h"

// Starts executable (a path) with the command line: the path in double quotes, then a space and
// arguments when there are any. The working folder is `folder`, or, when none or empty, the
// executable's folder (a trailing separator removed). With wait, returns once the program has
// ended and stores its exit code in exitCode when given. True when the program was started.
bool RunProcessAndWait(const WCHAR* folder, const WCHAR* arguments, const WCHAR* executable,
    bool show, bool wait, DWORD* exitCode = nullptr);
