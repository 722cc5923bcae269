#include "platform/proc/Privileges.h"

#include "platform/proc/Process.h"

#include <memory>
#include <string_view>

namespace {

constexpr DWORD kNoSuchPrivilege = 1313;

// The one kind of object a token handle stands for.
class TokenObject : public KernelObject { };

} // namespace

BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token)
{
    if (!token || process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *token = HandleTableInsert(std::make_shared<TokenObject>());
    return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR, LPCWSTR name, LUID* luid)
{
    if (!name || !*name || !luid) {
        SetLastError(kNoSuchPrivilege);
        return FALSE;
    }
    // A stable id from the name, so two lookups of one privilege agree.
    DWORD hash = 2166136261u;
    for (const char16_t c : std::u16string_view(name))
        hash = (hash ^ (c >= u'A' && c <= u'Z' ? c + 32 : c)) * 16777619u;
    *luid = LUID {hash, 0};
    return TRUE;
}

BOOL AdjustTokenPrivileges(
    HANDLE token, BOOL, TOKEN_PRIVILEGES*, DWORD, TOKEN_PRIVILEGES*, LPDWORD returnLength)
{
    if (!HandleTableLookupAs<TokenObject>(token))
        return FALSE;
    if (returnLength)
        *returnLength = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
