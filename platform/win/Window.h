#pragma once
// One window of the core's tree: a plain record that the window core links and unlinks. Child
// windows exist only here; a top-level window also owns the surface its whole tree paints into
// and a host window of the backend.

#include "platform/gdi/PixelRegion.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Backend.h"
#include "platform/win/WinUserTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WindowClass;

// Window coordinates and sizes are kept within what GDI's 16-bit coordinate space holds, so
// no caller (a script asking for a width of 99999999999, say) makes right = left + width, or the
// layouts' arithmetic on it, overflow.
inline constexpr int kWindowCoordinateLimit = 32767;

// The rectangle a window placed at (x, y) with that size gets: the corner within
// +-kWindowCoordinateLimit, the size within 0..kWindowCoordinateLimit.
RECT BoundedWindowRect(int x, int y, int width, int height);

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<std::uint8_t> extraBytes;

    // Tree. A child's parent is its parent window; a top-level has none but may have an owner.
    Window* parent = nullptr;
    Window* owner = nullptr;
    // Z-order: the front is the top; new children join at the back, so the list is creation order.
    std::vector<Window*> children;

    // The window's rectangle (its client area) in the parent's client coordinates, or on the
    // screen for a top-level.
    RECT rect {};
    std::optional<PixelRegion> region; // window coordinates
    std::u16string text;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;

    // Painting.
    PixelRegion update; // client coordinates
    bool erase = false;
    bool redrawDisabled = false;

    // State.
    bool maximized = false;
    bool minimized = false;
    RECT normalRect {};
    bool trackingLeave = false;
    bool destroying = false;
    bool created = false; // WM_NCCREATE was answered: destruction sends WM_DESTROY
    // Inside CreateWindowExW, whose WM_GETMINMAXINFO already told the backend the size limits.
    bool limitsFresh = false;

    // Top-levels only.
    std::unique_ptr<Surface> surface;
    HostId host = 0;

    bool IsChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
    bool IsVisibleFlag() const { return (style & WS_VISIBLE) != 0; }
    bool IsDisabledFlag() const { return (style & WS_DISABLED) != 0; }
    bool IsTopmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
    LONG Width() const { return rect.right - rect.left; }
    LONG Height() const { return rect.bottom - rect.top; }
    RECT ClientRect() const { return RECT {0, 0, Width(), Height()}; }
};

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int windowExtraBytes = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
};
