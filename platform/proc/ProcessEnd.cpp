#include "platform/proc/ProcessEnd.h"

#include "platform/base/WinError.h"
#include "platform/proc/Process.h"

#include <cerrno>
#include <csignal>

BOOL TerminateProcess(HANDLE process, UINT)
{
    const DWORD pid = GetProcessId(process);
    if (pid == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
        return TRUE;
    // A child that has not been collected keeps its id, so the signal cannot reach another
    // process.
    if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0 && errno != ESRCH) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    WaitForSingleObject(process, 5000);
    return TRUE;
}
