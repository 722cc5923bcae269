#pragma once
// The window system under its Win32 names: classes, the window tree and z-order, placement,
// messages and the queue, timers, painting, focus, activation, capture and key state. One core
// implements all of it for every backend (platform/win/Backend.h). Every call is made on the
// user-interface thread, except PostMessageW and PostThreadMessageW (any thread) and
// SendMessageW from another thread (queued as an incoming sent message; the sender waits).
// Handles carry a generation: a destroyed window's handle fails every call with
// ERROR_INVALID_WINDOW_HANDLE and never reaches a later window.

#include "platform/win/Cursors.h"
#include "platform/win/Resources.h"
#include "platform/win/WinUserTypes.h"

// ---- Classes ------------------------------------------------------------------------------------
// Class names compare ignoring case.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass);
int GetClassNameW(HWND window, LPWSTR name, int size);
int GetClassNameA(HWND window, LPSTR name, int size);

// ---- Windows ------------------------------------------------------------------------------------
// A negative width or height becomes 0. With WS_CHILD the parent is required.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
// Owned top-levels first, then WM_DESTROY top-down and WM_NCDESTROY bottom-up. Safe on a stale
// handle (FALSE) and inside the window's own procedure.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The window and all its ancestors visible (a minimised window stays visible).
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
// Answers whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL ShowWindow(HWND window, int command);
BOOL ShowOwnedPopups(HWND owner, BOOL show);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(
    HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Applies the batch in the order given.
BOOL EndDeferWindowPos(HDWP batch);
BOOL IsZoomed(HWND window);
BOOL IsIconic(HWND window);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);

LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
// Only the fields that fit 32 bits: GWL_STYLE, GWL_EXSTYLE, GWL_ID and the extra bytes.
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

// For a WS_POPUP window: its owner.
HWND GetParent(HWND window);
HWND SetParent(HWND window, HWND newParent);
HWND GetAncestor(HWND window, UINT flags);
HWND GetWindow(HWND window, UINT command);
HWND GetTopWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM data);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
int GetDlgCtrlID(HWND window);
HWND GetDlgItem(HWND dialog, int id);

// No non-client area: the window rectangle is the client rectangle.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);

BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR text, int size);
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR text, int size);
BOOL SetMenu(HWND window, HMENU menu);

// The caller keeps its region (the window holds a copy); window coordinates.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Copies the window's region into `region`: its kind, or ERROR when the window has none.
int GetWindowRgn(HWND window, HRGN region);

// ---- Messages -----------------------------------------------------------------------------------
// Direct and re-entrant; nesting deeper than 256 answers 0 with ERROR_STACK_OVERFLOW.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
    UINT timeout, DWORD_PTR* result);
BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// From any thread. WM_COPYDATA fails (ERROR_MESSAGE_SYNC_ONLY). HWND_BROADCAST reaches every
// top-level of the process.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// 0 for WM_QUIT, -1 on error (and, headless, when waiting would block forever).
BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last);
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WaitMessage();
LONG GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
BOOL ReplyMessage(LRESULT result);
DWORD GetCurrentThreadId();
// Waits for input or a posted message (no kernel handles are waited on yet: count must be 0).
DWORD MsgWaitForMultipleObjects(
    DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
inline constexpr DWORD MSGFLT_ADD = 1;
inline constexpr DWORD MSGFLT_REMOVE = 2;
BOOL ChangeWindowMessageFilter(UINT message, DWORD action);
BOOL ChangeWindowMessageFilterEx(HWND window, UINT message, DWORD action, void* status);

// ---- Timers -------------------------------------------------------------------------------------
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Painting -----------------------------------------------------------------------------------
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
BOOL UpdateWindow(HWND window);
// A DC on the window's client area, clipped to its visible region. GetDC(NULL): a screen DC
// whose drawing reaches only this program's own windows, when it is released.
HDC GetDC(HWND window);
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);

// ---- Focus, activation, capture -----------------------------------------------------------------
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// TME_LEAVE and TME_CANCEL; TME_HOVER fails.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// ---- System caret -------------------------------------------------------------------------------
// A position record only, one for the program, destroyed with its window: the input method
// composes at it. Nothing draws it (there is no ShowCaret); the owner paints its own caret.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
BOOL DestroyCaret();

// ---- Keys ---------------------------------------------------------------------------------------
// As of the input message being processed (high bit down; GetKeyState's low bit toggled).
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state);
BOOL SetKeyboardState(const BYTE* state);
// Process-local: updates the key state and queues the key for this program's focus window.
void keybd_event(BYTE vk, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo);
UINT MapVirtualKeyExW(UINT code, UINT mapType, HKL layout);
UINT MapVirtualKeyW(UINT code, UINT mapType);
HKL GetKeyboardLayout(DWORD threadId);

// ---- Cursor -------------------------------------------------------------------------------------
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// ---- Screen -------------------------------------------------------------------------------------
// The metrics and the monitors themselves are answered by platform/gdi/SystemMetrics.h.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);

// ---- Message boxes ------------------------------------------------------------------------------
// A captioned window of this core, owned by the owner's top-level, which is disabled while the
// box runs its nested loop. Answers IDOK ... IDNO, or 0 when the box cannot be made.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Popup menus --------------------------------------------------------------------------------
HMENU CreatePopupMenu();
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
int GetMenuItemCount(HMENU menu);
BOOL DestroyMenu(HMENU menu);
// Runs the menu in a nested loop holding the capture and the keyboard grab. Without
// TPM_RETURNCMD a choice posts WM_COMMAND to the owner and the call answers TRUE; with it the
// chosen id (0 for none) is answered and nothing posted. FALSE for an invalid menu or owner, or
// while another menu tracks.
BOOL TrackPopupMenu(
    HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);
