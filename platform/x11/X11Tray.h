#pragma once
// Tray icons through the system tray protocol: an icon window per icon, docked into the tray
// host that owns _NET_SYSTEM_TRAY_S<screen> (and again when a host appears later), painted from
// the icon scaled to the window, its pointer events turned into the icon's callback messages.
// Where the host asks for a 32-bit ARGB visual the icon is drawn with its own alpha; otherwise the
// tray shows through the icon's transparent pixels.

#include "platform/win/Backend.h"

#include <X11/Xlib.h>

struct IconImage;

#include <cstdint>
#include <vector>

class X11Tray {
public:
    X11Tray(Display* display, int screen, ::Window root);
    ~X11Tray();
    X11Tray(const X11Tray&) = delete;
    X11Tray& operator=(const X11Tray&) = delete;

    // False when no tray host runs.
    bool Add(const TrayIconDescription& icon);
    void Modify(const TrayIconDescription& icon);
    void Remove(HWND window, UINT id);
    // Handles the event when it concerns the tray (true).
    bool Handle(const XEvent& event);

private:
    struct Icon {
        TrayIconDescription description;
        ::Window window = 0;
        std::uint64_t lastPress = 0;
        int lastButton = -1;
        Colormap colormap = 0; // of an ARGB icon window
    };

    ::Window Manager() const;
    // The host's 32-bit ARGB visual (_NET_SYSTEM_TRAY_VISUAL), null when it names none.
    Visual* ArgbVisual(::Window manager) const;
    void PaintArgb(const Icon& icon, const IconImage& image, Visual* visual, int width, int height);
    // Puts width x height 32-bit words on the icon window, only where `clip` is set (None: all).
    void PutPixels(const Icon& icon, Visual* visual, unsigned depth,
        std::vector<std::uint32_t>& pixels, int width, int height, Pixmap clip);
    void DestroyWindowOf(const Icon& icon);
    void Dock(const Icon& icon, ::Window manager);
    void SetTip(const Icon& icon);
    void Paint(const Icon& icon);
    Icon* Find(::Window window);

    Display* m_display;
    int m_screen;
    ::Window m_root;
    Atom m_selection;
    Atom m_opcode;
    Atom m_manager;
    Atom m_xembedInfo;
    Atom m_netWmName;
    Atom m_utf8;
    Atom m_visual;
    std::vector<Icon> m_icons;
};
