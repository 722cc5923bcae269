#include "platform/shell/WinEventHook.h"

#include "platform/base/Clock.h"
#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <vector>

namespace {

struct Hook {
    HWINEVENTHOOK handle;
    WINEVENTPROC procedure;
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

void CallHooks(HWND window)
{
    // A procedure may unhook itself or another one: each is looked up again before its call.
    for (const Hook& hook : std::vector<Hook>(Installed().hooks)) {
        const std::vector<Hook>& live = Installed().hooks;
        if (std::find_if(live.begin(), live.end(),
                [&hook](const Hook& installed) { return installed.handle == hook.handle; })
            == live.end())
            continue;
        hook.procedure(hook.handle, EVENT_OBJECT_LOCATIONCHANGE, window, OBJID_WINDOW, CHILDID_SELF,
            GetCurrentThreadId(), GetTickCount());
    }
}

void Watch(bool on)
{
    WindowCore::Get().locationObserver = on ? &CallHooks : nullptr;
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

HWINEVENTHOOK SetWinEventHook(
    DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC procedure, DWORD, DWORD, DWORD)
{
    if (!procedure || eventMin > EVENT_OBJECT_LOCATIONCHANGE
        || eventMax < EVENT_OBJECT_LOCATIONCHANGE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Hooks& hooks = Installed();
    const auto handle = reinterpret_cast<HWINEVENTHOOK>(hooks.next++);
    hooks.hooks.push_back(Hook {handle, procedure});
    Watch(true);
    return handle;
}

BOOL UnhookWinEvent(HWINEVENTHOOK hook)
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
