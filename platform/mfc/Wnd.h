#pragma once
// The window object of the MFC subset. There are no message maps: a subclass overrides
// WindowProc and switches on the message; what it does not handle goes to DefWindowProc (the
// procedure subclassed away, else DefWindowProcW). The object is attached to its window before
// WM_NCCREATE, so every message of creation reaches it; after WM_NCDESTROY m_hWnd is null and
// PostNcDestroy runs (a subclass may delete itself there).

#include "platform/win/WinUser.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
        CWnd* parent, UINT id, LPVOID parameter = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
        int y, int width, int height, HWND parent, HMENU idOrMenu, LPVOID parameter = nullptr);
    // ActiveX controls are not available.
    BOOL CreateControl(
        LPCWSTR classId, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL PreCreateWindow(CREATESTRUCTW& create);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message being handled, passed to DefWindowProc.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* message);
    virtual void PostNcDestroy();

    BOOL Attach(HWND window);
    HWND Detach();
    // Routes the window's messages through this object (its old procedure becomes the default).
    BOOL SubclassWindow(HWND window);
    HWND UnsubclassWindow();

    // The permanent object of a window, or a temporary wrapper the handle map owns and deletes
    // when the outermost loop next goes idle.
    static CWnd* FromHandle(HWND window);
    // Null for windows not made or attached through CWnd.
    static CWnd* FromHandlePermanent(HWND window);

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* GetParent() const;
    void SetOwner(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwner() const;
    // A child centres in its parent; a top-level over its owner when that is visible and not
    // minimised, else over the work area of the nearest monitor; clamped into that work area.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
        UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL ShowWindow(int command);
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL SetMenu(HMENU menu);
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR text, int size) const;
    int GetWindowTextLength() const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure);
    BOOL KillTimer(UINT_PTR id);
    CWnd* SetCapture();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual BOOL DestroyWindow();
    HICON SetIcon(HICON icon, BOOL big);
    // The wait cursor: a process-wide count; while above 0 the shown cursor is IDC_WAIT.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    HWND m_hWnd = nullptr;

protected:
    WNDPROC m_pfnSuper = nullptr;

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    CWnd* m_owner = nullptr;
    MSG m_current {};
};

// The procedure of every window a CWnd handles.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A class made from its arguments ("Afx:" and their values in hexadecimal), registered once.
LPCWSTR AfxRegisterWndClass(
    UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);
// Frees the temporary wrappers FromHandle made (the idle time of the outermost loop).
void AfxDeleteTemporaryObjects();
