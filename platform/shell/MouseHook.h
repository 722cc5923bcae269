#pragma once
// The mouse hook stand-in: a procedure called from the message loop for pointer moves anywhere
// the backend can see and for button presses and releases on our windows, with the message
// (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...; never a double click) as wParam, the screen point and the
// window the message goes to (null over another program), before that window gets it. Only
// WH_MOUSE exists.

#include "platform/win/WinUserTypes.h"

inline constexpr int WH_MOUSE = 7;
inline constexpr int HC_ACTION = 0;

struct MOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd;
    UINT wHitTestCode;
    ULONG_PTR dwExtraInfo;
};

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// A thread id of our own thread limits the hook to pointer moves over our windows; 0 sees all.
HHOOK SetWindowsHookExW(int type, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
