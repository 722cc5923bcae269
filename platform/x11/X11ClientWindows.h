#pragma once
// Top-level windows of other X clients as foreign windows of the core: the window under a point
// (the client window inside a window manager's frame, found through WM_STATE), its class (the
// one declared for its process, platform/x11/ForeignWindowClass.h, else its WM_CLASS class) and
// title. They are only looked at: another client's window is not ours to move, show or send
// messages to. Used on the window thread, which owns the display connection.

#include "platform/win/Backend.h"

#include <X11/Xlib.h>

#include <functional>

class X11ClientWindows final : public RemoteWindows {
public:
    // `isOwn` tells the X windows of this process (its hosts) from other clients'.
    X11ClientWindows(Display* display, ::Window root, std::function<bool(::Window)> isOwn);

    // Whether the foreign handle stands for an X client's window (not one of the channel's).
    static bool Owns(HWND window);
    // The handle of another client's top-level under the point (root coordinates); null over the
    // root, over a window of this process, or over nothing.
    HWND At(POINT screen);

    bool Exists(HWND window) override;
    std::u16string Text(HWND window) override;
    std::u16string ClassName(HWND window) override;
    bool IsVisible(HWND window) override;
    bool Show(HWND, int) override { return false; }
    bool SetForeground(HWND) override { return false; }
    bool SetPosition(HWND, HWND, int, int, int, int, UINT) override { return false; }
    LRESULT Send(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    bool Post(HWND, UINT, WPARAM, LPARAM) override { return false; }
    std::vector<HWND> TopLevels() override { return {}; }

private:
    ::Window ClientOf(::Window frame);
    bool HasState(::Window window);
    // The window's _NET_WM_PID, 0 when it has none.
    unsigned long ProcessOf(::Window window);

    Display* m_display;
    ::Window m_root;
    std::function<bool(::Window)> m_isOwn;
    Atom m_wmState;
    Atom m_netWmPid;
    Atom m_netWmName;
    Atom m_utf8String;
};
