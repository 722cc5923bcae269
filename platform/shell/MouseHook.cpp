/*
 * Passes pointer events from the window core to the installed mouse hooks, one after the other.
 * The hook list calls Watch as hooks come and go, and Watch connects or disconnects both the
 * core's observer and the backend's pointer reports. A platform reset removes all the hooks.
 */
#include "platform/shell/MouseHook.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/shell/HookList.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"


namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC procedure;
    bool ourWindowsOnly;
};

using Hooks = HookList<HHOOK, Hook>;

// Declared early because the functions form a circle: CallHooks needs the list, the list needs
// Watch, and Watch needs CallHooks.
Hooks& Installed();

void CallHooks(UINT message, POINT point, HWND under)
{
    Installed().ForEachLive([&](const Hook& hook) {
        if (hook.ourWindowsOnly && !under)
            return;
        MOUSEHOOKSTRUCT data {point, under, UINT(under ? HTCLIENT : HTNOWHERE), 0};
        // The procedure's result is dropped, so a hook cannot hold back the event; data lives only
        // for this call.
        hook.procedure(HC_ACTION, message, reinterpret_cast<LPARAM>(&data));
    });
}

void Watch(bool on)
{
    WindowCore& core = WindowCore::Get();
    core.SetPointerObserver(on ? &CallHooks : nullptr);
    if (core.Backend())
        core.Backend()->WatchPointer(on);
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

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetHooks);
    return true;
}();

} // namespace

HHOOK SetWindowsHookExW(int type, HOOKPROC procedure, HINSTANCE, DWORD threadId)
{
    if (type != WH_MOUSE) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!procedure) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Add fills in the handle, so null is only a placeholder here.
    return Installed().Add(Hook {nullptr, procedure, threadId != 0});
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    return Installed().Remove(hook) ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM)
{
    return 0; // our hooks are called one after the other by the loop, not chained
}
