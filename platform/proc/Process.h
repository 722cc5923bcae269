#pragma once
// Starting programs and waiting for them, under the Windows names. A program is started with
// posix_spawn: the command line is split by the Windows rules (platform/proc/CommandLine.h), the
// program and the working folder are mapped like every path (platform/fs/NativePath.h), and the
// child inherits standard input, output and error only. A process handle holds a pidfd, so its
// end can be waited for together with other descriptors (ProcessWaitDescriptor). A child whose
// handle is closed before it ended is still reaped when it ends: no zombie is left behind.

#include "platform/base/Handle.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinUserTypes.h" // INFINITE and the WAIT_ results

#include <string>
#include <string_view>

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD STILL_ACTIVE = 259;

// OpenProcess access rights.
inline constexpr DWORD PROCESS_VM_READ = 0x0010;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;

// Starts a program. The program is `applicationName` when given, else the first argument of
// `commandLine`; the arguments are those of `commandLine` (its first one is the child's argv[0]).
// A program name without a folder is looked up in the program aliases, then in PATH. Creation
// flags, inheritance and the show state have no meaning here and are accepted; `environment` must
// be null (the child gets ours). FALSE with ERROR_FILE_NOT_FOUND for a missing program,
// ERROR_ACCESS_DENIED for one that may not be run, ERROR_BAD_FORMAT for one that is no program,
// ERROR_DIRECTORY for a working folder that is not a folder. The caller closes both handles.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
    LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);

// The exit status of an ended child (128 + the signal for a killed one), STILL_ACTIVE while it
// runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Waits until the process has ended or the time (milliseconds, INFINITE) has passed:
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED (ERROR_INVALID_HANDLE for a handle that is no
// process).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// A descriptor that becomes readable when the process ends (for a wait that also watches other
// descriptors), or -1 when the handle is no process or this system has no pidfd. After it became
// readable, WaitForSingleObject(process, 0) collects the end.
int ProcessWaitDescriptor(HANDLE process);

DWORD GetCurrentProcessId();
// The pseudo handle that stands for this process in the module and token calls.
HANDLE GetCurrentProcess();
// The id of a process handle (also of GetCurrentProcess); 0 for a handle that is no process.
DWORD GetProcessId(HANDLE process);

// A handle for querying a running process (its module list, platform/proc/Psapi.h); null with
// ERROR_INVALID_PARAMETER when there is no such process.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);

// The native program a Windows program name stands for ("regsvr32.exe" for our registration
// program), compared ignoring ASCII case; an empty path removes the alias. The test reset
// restores the default aliases: "regsvr32.exe" is "pdkregsvr" in the running program's folder. An
// alias whose file is missing is looked for in the syst/ folder beside it.
void ProcessSetProgramAlias(std::u16string_view name, std::string nativePath);
