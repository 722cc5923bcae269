#pragma once
// Presenting through MIT-SHM: one shared segment per host window, as large as its surface. A
// segment is written again only after the server reported that it finished reading it; while it
// is still being read the caller presents another way, so a present never waits and never shows
// half-written pixels.

#include "platform/gdi/Surface.h"
#include "platform/win/WinUserTypes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <map>
#include <memory>

class X11SharedPresenter {
public:
    // Null when the connection cannot share memory with the server (a remote display, a
    // container without shared memory, a server without the extension).
    static std::unique_ptr<X11SharedPresenter> Create(Display* display, Visual* visual);
    ~X11SharedPresenter();
    X11SharedPresenter(const X11SharedPresenter&) = delete;
    X11SharedPresenter& operator=(const X11SharedPresenter&) = delete;

    // Puts the area of the surface on the window; false when its segment is still being read or
    // cannot be made, and the caller presents otherwise.
    bool Put(::Window window, const Surface& surface, const RECT& area);
    // The host window is gone.
    void Forget(::Window window);
    // Handles the server's completion report (true).
    bool Handle(const XEvent& event);

private:
    struct Segment {
        XShmSegmentInfo info {};
        XImage* image = nullptr;
        bool busy = false;
    };

    X11SharedPresenter(Display* display, Visual* visual, int completionEvent);
    Segment* SegmentFor(::Window window, int width, int height);
    void Release(Segment& segment);

    Display* m_display;
    Visual* m_visual;
    int m_completionEvent;
    bool m_checked = false; // a segment was attached and the server took it
    std::map<::Window, Segment> m_segments;
};
