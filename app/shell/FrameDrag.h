#pragma once
// Moving frames by dragging their background with the left button, for the application's mouse
// listener. A press on the background of the active frame (the frame itself, a plain or tabbed
// panel, a label, a progress bar) takes the window core's capture on the pressed window and the
// frame follows the pointer until the button goes up; over such a background the pointer shows
// the moving cursor. Components that use the button themselves never start a move: push and
// toggle buttons, check boxes, and also edits, lists, trees, combo boxes, entry views, slide and
// scroll bars, split dividers and the on-screen keyboard, whose selections, rows and drags would
// otherwise be taken away from the user. A frame the skin marks fixed (the frame element's
// "fixed" attribute, kept by the frame factory) or a maximised one does not move.

#include "platform/win/WinUser.h"

class CKvContainer;
class CKvFrame;
class CWnd;

class PdkFrameDrag {
public:
    // The frame a press or a hover on this component would move: its own frame when that is
    // the application's active frame, visible, neither fixed nor maximised, the component is
    // background and the point is not on one of the frame's resize handles; else nullptr.
    static CKvFrame* MovableFrameOf(CWnd* window, POINT screenPoint);
    // Whether a press on the component leaves the button to the frame (see above).
    static bool IsBackground(CKvContainer* component);
    // Whether the frame is marked fixed by its skin element.
    static bool IsFixed(CKvFrame* frame);

    // The left button went down on the window: the move starts when the frame is movable.
    // Answers whether it started.
    bool Pressed(CWnd* window, POINT screenPoint);
    // The pointer moved: the frame follows while a move runs; otherwise the moving cursor shows
    // over a movable frame's background.
    void Moved(CWnd* window, UINT keyFlags, POINT screenPoint);
    // The left button went up: a running move takes the last position and ends, the capture
    // released.
    void Released();
    // Ends a running move where the frame is (the capture released when still ours).
    void Cancel();

    bool IsMoving() const { return m_frame != nullptr; }
    HWND MovingFrame() const { return m_frame; }

private:
    // Places the frame by the pointer's distance from where it went down.
    void Follow();

    HWND m_frame = nullptr; // the frame being moved; nullptr: none
    HWND m_capture = nullptr; // the pressed window, which holds the capture
    POINT m_startCursor {};
    POINT m_startOrigin {};
};
