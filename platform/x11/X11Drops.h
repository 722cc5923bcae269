#pragma once
// Drops from other programs (the receiving side of XDND, version 5): every managed host is
// drop-aware; a drag offering text becomes the core's drag-over and leave events, a drop fetches
// the text (bounded in time and size) and hands it to the core, and the source is told whether
// it was taken.

#include "platform/win/Backend.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>

class X11Selections;

class X11Drops {
public:
    X11Drops(Display* display, X11Selections& selections);

    void MakeAware(::Window host);
    // Handles the event when it is a drag message (true).
    bool Handle(const XEvent& event);
    // The target's answers: the source's status waits for the first, its finish for the second.
    void DragAnswered(DWORD effect);
    void DropAnswered(bool accepted);

    int dropTimeoutMilliseconds = 2000;

private:
    struct Drag {
        ::Window source = 0;
        ::Window target = 0;
        Atom type = None; // the text type taken, None when the drag offers none
        POINT point {};
        bool statusPending = false; // a position waits for the target's answer
    };
    struct Finish {
        ::Window source = 0;
        ::Window target = 0;
    };

    Atom ChooseType(const XClientMessageEvent& enter);
    void Reply(Atom message, ::Window source, ::Window target, long accepted);
    void Queue(RawInputKind kind, const std::optional<std::string>& text);

    Display* m_display;
    X11Selections& m_selections;
    Atom m_aware;
    Atom m_enter;
    Atom m_position;
    Atom m_status;
    Atom m_leave;
    Atom m_drop;
    Atom m_finished;
    Atom m_typeList;
    Atom m_selection;
    Atom m_actionCopy;
    Atom m_textTypes[3];
    std::optional<Drag> m_drag;
    std::optional<Finish> m_finish; // a drop handed to the core, waiting for its answer
};
