#pragma once
// The drawing operations of the user interface on windows: points, rectangles, regions and
// positions of windows (a null window stands for the desktop, or does nothing), the focused toolkit
// window, a text measured in a window's font. Static, reached as CKvGUIUtils::<operation>
// (CKvGUIUtils.h gathers every subject) or through this struct.

#include "platform/gdi/GdiTypes.h"

class CWnd;

struct KvWindowOps {
    // Window orders of SetWindowPos.
    static constexpr int kAfterWindow = 0;
    static constexpr int kTop = 1;
    static constexpr int kTopmost = 2;
    static constexpr int kNotTopmost = 3;

    static int MapWindowPoints(CWnd* from, CWnd* to, POINT* points, UINT count);
    // All zero without a window.
    static void GetClientRect(CWnd* window, RECT* rect);
    static int SetWindowRgn(CWnd* window, HRGN region, bool redraw);
    // Width and height at least 1; order kTop, kTopmost, kNotTopmost, or kAfterWindow with the
    // window given (nullptr allowed).
    static bool SetWindowPos(
        CWnd* window, int order, CWnd* after, int x, int y, int width, int height, UINT flags);
    // The toolkit window that has the keyboard focus; nullptr for any other window.
    static CWnd* GetFocusedWndSimple();
    // Measured on the window's DC in the window's own font (its component's).
    static void GetWindowTextExtent(CWnd* window, const WCHAR* text, int length, SIZE* size);
};
