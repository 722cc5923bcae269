#pragma once
// The window-event hook stand-in: a procedure called when one of our windows moved or changed
// its size (EVENT_OBJECT_LOCATIONCHANGE, the only event there is), after the change is complete
// and the window has had its WM_WINDOWPOSCHANGED. Calls come from the thread that moved the
// window, at once, as for an in-context hook.

#include "platform/win/WinUserTypes.h"

PDK_DECLARE_HANDLE(HWINEVENTHOOK);

inline constexpr DWORD EVENT_OBJECT_LOCATIONCHANGE = 0x800B;
inline constexpr LONG OBJID_WINDOW = 0;
inline constexpr LONG CHILDID_SELF = 0;
inline constexpr DWORD WINEVENT_OUTOFCONTEXT = 0;

using WINEVENTPROC = void (*)(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId,
    LONG childId, DWORD threadId, DWORD time);

// Null when the range holds no EVENT_OBJECT_LOCATIONCHANGE or the procedure is missing. Module,
// process and thread ids are not looked at: only our own windows exist for it.
HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE module,
    WINEVENTPROC procedure, DWORD processId, DWORD threadId, DWORD flags);
BOOL UnhookWinEvent(HWINEVENTHOOK hook);
