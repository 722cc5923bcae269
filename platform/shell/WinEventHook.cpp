/*
 * Reports location changes of windows to the installed procedures. The first install connects
 * CallHooks to the window core as location observer, and removing the last hook disconnects it. A
 * platform reset removes all the hooks.
 */
#include "platform/shell/WinEventHook.h"

#include "platform/base/Clock.h"
#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/shell/HookList.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"


namespace {

struct Hook {
    HWINEVENTHOOK handle;
    WINEVENTPROC procedure;
};

using Hooks = HookList<HWINEVENTHOOK, Hook>;

Hooks& Installed();

void CallHooks(HWND window)
{
    Installed().ForEachLive([window](const Hook& hook) {
        hook.procedure(hook.handle, EVENT_OBJECT_LOCATIONCHANGE, window, OBJID_WINDOW, CHILDID_SELF,
            GetCurrentThreadId(), GetTickCount());
    });
}

// Called at every install, so it may set the same observer again, which changes nothing.
void Watch(bool on)
{
    WindowCore::Get().SetLocationObserver(on ? &CallHooks : nullptr);
}

Hooks& Installed()
{
    static Hooks* hooks = new Hooks(&Watch);
    return *hooks;
}

void ResetHooks()
{
    Installed().Clear();
}

// Registered during static initialisation, so a reset clears the hooks even if nobody unhooked
// them.
const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetHooks);
    return true;
}();

} // namespace

HWINEVENTHOOK SetWinEventHook(
    DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC procedure, DWORD, DWORD, DWORD)
{
    // The range must include the one event: 0x800B to 0x800B is accepted, 0x8000 to 0x800A is
    // refused.
    if (!procedure || eventMin > EVENT_OBJECT_LOCATIONCHANGE
        || eventMax < EVENT_OBJECT_LOCATIONCHANGE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Installed().Add(Hook {nullptr, procedure});
}

BOOL UnhookWinEvent(HWINEVENTHOOK hook)
{
    return Installed().Remove(hook) ? TRUE : FALSE;
}
