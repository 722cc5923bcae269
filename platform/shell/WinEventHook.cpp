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

Hooks& Installed()
{
    static Hooks* hooks = new Hooks;
    return *hooks;
}

void CallHooks(HWND window)
{
    Installed().ForEachLive([window](const Hook& hook) {
        hook.procedure(hook.handle, EVENT_OBJECT_LOCATIONCHANGE, window, OBJID_WINDOW, CHILDID_SELF,
            GetCurrentThreadId(), GetTickCount());
    });
}

void Watch(bool on)
{
    WindowCore::Get().locationObserver = on ? &CallHooks : nullptr;
}

void ResetHooks()
{
    Installed().Clear();
    Watch(false);
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetHooks);
    return true;
}();

} // namespace

HWINEVENTHOOK SetWinEventHook(
    DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC procedure, DWORD, DWORD, DWORD)
{
    if (!procedure || eventMin > EVENT_OBJECT_LOCATIONCHANGE
        || eventMax < EVENT_OBJECT_LOCATIONCHANGE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HWINEVENTHOOK handle = Installed().Add(Hook {nullptr, procedure});
    Watch(true);
    return handle;
}

BOOL UnhookWinEvent(HWINEVENTHOOK hook)
{
    if (!Installed().Remove(hook))
        return FALSE;
    if (Installed().Empty())
        Watch(false);
    return TRUE;
}
