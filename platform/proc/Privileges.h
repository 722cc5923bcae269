#pragma once
// Access tokens and privileges. A process here has no privileges to adjust: the token calls
// succeed and change nothing, so code written to enable a privilege before it lists other
// processes runs unchanged (what it may read is what the user may read).

#include "platform/base/Handle.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};

struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};

struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};

// A token of this process (GetCurrentProcess); the caller closes it with CloseHandle.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);

// A locally unique id for a privilege name ("SeDebugPrivilege", ...); ERROR_NO_SUCH_PRIVILEGE
// (1313) for an empty name.
BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, LUID* luid);

// Accepts the change and sets the last error to ERROR_SUCCESS.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState,
    DWORD bufferLength, TOKEN_PRIVILEGES* previousState, LPDWORD returnLength);
