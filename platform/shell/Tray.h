#pragma once
// Tray icons. Pointer events on an icon post its callback message to its window with
// wParam = the icon's id and lParam = the mouse message.

#include "platform/win/WinUserTypes.h"

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x01;
inline constexpr UINT NIF_ICON = 0x02;
inline constexpr UINT NIF_TIP = 0x04;

// Our own layout: cbSize is only checked for being non-zero (callers put several sizes there).
struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
};

// NIM_ADD fails where no tray host exists.
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);
// A pointer event on a tray icon (the backend's report).
void DeliverTrayEvent(UINT id, UINT mouseMessage);
