#include "platform/shell/MouseHook.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <vector>

namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC procedure;
    bool ourWindowsOnly;
};

struct Hooks {
    std::vector<Hook> hooks;
    std::uintptr_t next = 0x100;
};

Hooks& Installed()
{
    static Hooks* hooks = new Hooks;
    return *hooks;
}

void CallHooks(UINT message, POINT point, HWND under)
{
    for (const Hook& hook : std::vector<Hook>(Installed().hooks)) {
        if (hook.ourWindowsOnly && !under)
            continue;
        MOUSEHOOKSTRUCT data {point, under, UINT(under ? HTCLIENT : HTNOWHERE), 0};
        hook.procedure(HC_ACTION, message, reinterpret_cast<LPARAM>(&data));
    }
}

void Watch(bool on)
{
    WindowCore& core = WindowCore::Get();
    core.pointerObserver = on ? &CallHooks : nullptr;
    if (core.Backend())
        core.Backend()->WatchPointer(on);
}

void ResetHooks()
{
    Installed().hooks.clear();
    Watch(false);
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
    Hooks& hooks = Installed();
    const auto handle = reinterpret_cast<HHOOK>(hooks.next++);
    hooks.hooks.push_back(Hook {handle, procedure, threadId != 0});
    Watch(true);
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    Hooks& hooks = Installed();
    if (std::erase_if(
            hooks.hooks, [hook](const Hook& installed) { return installed.handle == hook; })
        == 0)
        return FALSE;
    if (hooks.hooks.empty())
        Watch(false);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM)
{
    return 0; // our hooks are called one after the other by the loop, not chained
}
