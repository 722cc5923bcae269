#pragma once
// Our drags over other programs' windows: the source side of XDND (version 5). The drag owns
// XdndSelection with a server timestamp and offers its text as UTF8_STRING,
// text/plain;charset=utf-8 and text/plain; the XdndAware window under the pointer (found by
// walking down from the root through the window manager's frames) hears enter, a position on
// each move (unless its last status asked for none inside a rectangle), leave and drop; the drop
// serves the selection request and waits at most `finishTimeoutMilliseconds` for XdndFinished.

#include "platform/win/Backend.h"

#include <X11/Xlib.h>

#include <functional>
#include <string>

class X11Selections;

class X11DragSource {
public:
    // `isOurs` tells a host of this program, which the core's own drop targets serve.
    X11DragSource(Display* display, ::Window utility, X11Selections& selections,
        std::function<bool(::Window)> isOurs);

    DWORD Step(OutgoingDragStep step, POINT point, const std::vector<FormatData>& data,
        DWORD allowed);
    // Handles the event when it is the target's answer to our drag (true).
    bool Handle(const XEvent& event);

    int finishTimeoutMilliseconds = 2000;

private:
    ::Window AwareWindowAt(POINT point) const;
    void Send(::Window target, Atom message, long l1, long l2, long l3, long l4);
    void Leave();
    bool Offer(const std::vector<FormatData>& data);

    Display* m_display;
    ::Window m_utility;
    X11Selections& m_selections;
    std::function<bool(::Window)> m_isOurs;
    Atom m_aware;
    Atom m_enter;
    Atom m_position;
    Atom m_status;
    Atom m_leave;
    Atom m_drop;
    Atom m_finished;
    Atom m_selection;
    Atom m_actionCopy;
    Atom m_types[3];
    bool m_offered = false;
    Time m_time = CurrentTime;
    ::Window m_target = 0;
    bool m_accepted = false;
    bool m_finishedSeen = false;
    bool m_finishedAccepted = false;
    // The rectangle (root coordinates) inside which the target wants no further positions.
    RECT m_quiet {};
};
